/*
 * Builds gradients from raw components or from colour objects, reducing both to stops of straight
 * RGBA. Given locations are clamped to 0..1, and stops keep the caller's order.
 */
#include "platform/graphics/CGGradient.h"

#include <algorithm>

namespace {

void straightRGBA(const CGColorSpaceRef& space, const CGFloat* c, CGFloat out[4])
{
    // Monochrome input is a grey value and an alpha, so the grey is spread over red, green and
    // blue.
    if (space->model() == CGColorSpaceModel::Monochrome) {
        out[0] = out[1] = out[2] = c[0];
        out[3] = c[1];
    } else {
        for (int i = 0; i < 4; ++i)
            out[i] = c[i];
    }
}

// Three stops land on 0, 0.5 and 1. A single stop would divide by zero, so it sits at 0.
CGFloat evenLocation(size_t i, size_t count) { return count <= 1 ? 0 : CGFloat(i) / CGFloat(count - 1); }

} // namespace

CGGradientRef CGGradientCreateWithColorComponents(
    const CGColorSpaceRef& space, const CGFloat* components, const CGFloat* locations, size_t count)
{
    if (!space || !components || count == 0 || space->numberOfComponents() == 0)
        return nullptr;
    // Alpha follows the colour components, so three components make a step of four.
    size_t n = space->numberOfComponents() + 1;
    std::vector<CGGradient::Stop> stops(count);
    for (size_t i = 0; i < count; ++i) {
        stops[i].location = locations ? std::clamp(locations[i], 0.0, 1.0) : evenLocation(i, count);
        straightRGBA(space, components + i * n, stops[i].rgba);
    }
    return std::make_shared<const CGGradient>(std::move(stops));
}

CGGradientRef CGGradientCreateWithColors(
    const CGColorSpaceRef&, const std::vector<CGColorRef>& colors, const CGFloat* locations)
{
    if (colors.empty())
        return nullptr;
    std::vector<CGGradient::Stop> stops(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        stops[i].location = locations ? std::clamp(locations[i], 0.0, 1.0) : evenLocation(i, colors.size());
        // A null colour leaves its stop at the default opaque black.
        if (colors[i])
            colors[i]->getRGBA(stops[i].rgba);
    }
    return std::make_shared<const CGGradient>(std::move(stops));
}
