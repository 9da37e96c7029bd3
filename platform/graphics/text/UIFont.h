#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {
struct FontFace;
}

// A font face at a point size. Immutable; fonts are made by the class methods, which answer nullptr for a name that
// no installed or registered face carries.
class UIFont : public NSObject {
    QV_OBJECT(UIFont, NSObject)
public:
    // The face by its exact PostScript name ("DejaVuSans-Bold"); no fallback to a similar face.
    static std::shared_ptr<UIFont> fontWithName(const std::string& fontName, CGFloat fontSize);
    static std::shared_ptr<UIFont> systemFontOfSize(CGFloat fontSize);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(CGFloat fontSize);
    static CGFloat systemFontSize() { return 14; }
    static CGFloat labelFontSize() { return 17; }
    // Every family of the installed and registered faces, sorted, each once.
    static std::vector<std::string> familyNames();
    // PostScript names of the family's faces; empty for an unknown family.
    static std::vector<std::string> fontNamesForFamilyName(const std::string& familyName);

    // The system font at 17 points.
    UIFont();

    const std::string& fontName() const;
    const std::string& familyName() const;
    CGFloat pointSize() const { return m_pointSize; }
    std::shared_ptr<UIFont> fontWithSize(CGFloat fontSize) const;

    CGFloat ascender() const;
    // Negative: below the baseline.
    CGFloat descender() const;
    CGFloat leading() const;
    CGFloat capHeight() const;
    CGFloat xHeight() const;
    CGFloat lineHeight() const;

    // Same face and size.
    bool isEqual(const std::shared_ptr<const UIFont>& other) const;
    std::string description() const override;

    const std::shared_ptr<const qv::FontFace>& face() const { return m_face; }

    UIFont(std::shared_ptr<const qv::FontFace> face, CGFloat pointSize);

private:
    std::shared_ptr<const qv::FontFace> m_face;
    CGFloat m_pointSize { 17 };
};

// Registers UIFont with the runtime.
void qvRegisterTextClasses();
