#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/uikit/CATransform3D.h"

#include <memory>
#include <optional>
#include <variant>

class UIColor;

// A value that animations carry and layers answer by key path: a number (NSNumber), a point, size, rectangle or
// transform (NSValue), or a colour. Empty means "not set" (an animation without fromValue or toValue).
using CAValue = std::variant<std::monostate, double, CGPoint, CGSize, CGRect, CGAffineTransform, CATransform3D,
    std::shared_ptr<UIColor>>;

namespace qv {

// Interpolation between two values of the same kind at progress t (0..1, may overshoot); values of different
// kinds jump at t >= 1. Colours blend their RGBA components.
CAValue interpolate(const CAValue& from, const CAValue& to, double t);
// from + by for the additive and cumulative forms; same-kind values only, else `from`.
CAValue addValues(const CAValue& from, const CAValue& by);
inline bool isEmpty(const CAValue& v) { return std::holds_alternative<std::monostate>(v); }
std::optional<double> asNumber(const CAValue& v);

} // namespace qv
