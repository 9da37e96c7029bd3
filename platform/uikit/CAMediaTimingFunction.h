#pragma once

#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>

inline constexpr const char* kCAMediaTimingFunctionLinear = "linear";
inline constexpr const char* kCAMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kCAMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kCAMediaTimingFunctionDefault = "default";

// A cubic Bezier pacing curve from (0, 0) to (1, 1).
class CAMediaTimingFunction : public NSObject {
    QV_OBJECT(CAMediaTimingFunction, NSObject)
public:
    CAMediaTimingFunction() = default;
    CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y);
    // An unknown name gives the linear curve.
    static std::shared_ptr<CAMediaTimingFunction> functionWithName(const std::string& name);

    // Progress (0..1) at time fraction t (0..1).
    double evaluate(double t) const;

private:
    double m_c1x { 0 }, m_c1y { 0 }, m_c2x { 1 }, m_c2y { 1 };
};
