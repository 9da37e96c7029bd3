#pragma once

#include "platform/runtime/NSObject.h"

#include <string>

// One aspect ratio, kept as its long and short side so it can be turned between landscape and portrait.
class QVRatio : public NSObject {
    QV_OBJECT(QVRatio, NSObject)
public:
    QVRatio() = default;
    // Keeps the absolute values; non-finite values count as 0, which makes the ratio free.
    QVRatio(double value1, double value2);

    double longSide() const { return m_longSide; }
    double shortSide() const { return m_shortSide; }
    bool isLandscape() const { return m_isLandscape; }
    void setIsLandscape(bool landscape) { m_isLandscape = landscape; }
    const std::string& titleFormat() const { return m_titleFormat; }
    void setTitleFormat(std::string format) { m_titleFormat = std::move(format); }

    // Height over width; 0 for the free ratio (either side 0).
    double ratio() const;
    // The title, width first ("4 : 3" landscape, "3 : 4" portrait). The format comes from outside, so only "%g"
    // placeholders (at most two) and "%%" are interpreted; any other sequence is shown as it stands.
    std::string description() const override;

    static constexpr const char* kDefaultTitleFormat = "%g : %g";

private:
    double m_longSide { 0 };
    double m_shortSide { 0 };
    bool m_isLandscape { false };
    std::string m_titleFormat;
};
