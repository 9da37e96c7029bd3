#pragma once

#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGColorSpace.h"

#include <cstdint>
#include <memory>
#include <vector>

// Colour stops in straight RGBA; immutable.
class CGGradient {
public:
    struct Stop {
        CGFloat location { 0 };
        CGFloat rgba[4] { 0, 0, 0, 1 };
    };
    explicit CGGradient(std::vector<Stop> stops)
        : m_stops(std::move(stops))
    {
    }
    const std::vector<Stop>& stops() const { return m_stops; }

private:
    std::vector<Stop> m_stops;
};

using CGGradientRef = std::shared_ptr<const CGGradient>;

using CGGradientDrawingOptions = uint32_t;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsBeforeStartLocation = 1 << 0;
inline constexpr CGGradientDrawingOptions kCGGradientDrawsAfterEndLocation = 1 << 1;

// `components` holds `count` colours of the space's components plus alpha; `locations` holds `count` values in
// 0..1, or is null for evenly spaced stops. Nullptr for a null space or a count of 0.
CGGradientRef CGGradientCreateWithColorComponents(
    const CGColorSpaceRef& space, const CGFloat* components, const CGFloat* locations, size_t count);
CGGradientRef CGGradientCreateWithColors(
    const CGColorSpaceRef& space, const std::vector<CGColorRef>& colors, const CGFloat* locations);
