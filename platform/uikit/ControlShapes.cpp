/*
 * Turns a rectangle and a corner radius into one closed cairo path and leaves the painting to the
 * caller.
 */
#include "platform/uikit/ControlShapes.h"

#include "platform/graphics/internal/CairoContext.h"

#include <algorithm>
#include <numbers>

namespace qv {

void addRoundedRectPath(const CGContextRef& context, CGRect rect, CGFloat radius)
{
    if (!context || CGRectIsNull(rect))
        return;
    // Standardizing first makes the sides non-negative, which the clamp below needs for a valid
    // upper bound. A 100 by 40 rectangle asked for radius 30 gets 20, a pill.
    rect = CGRectStandardize(rect);
    CGFloat x0 = rect.origin.x, y0 = rect.origin.y, x1 = CGRectGetMaxX(rect), y1 = CGRectGetMaxY(rect);
    radius = std::clamp<CGFloat>(radius, 0, std::min(rect.size.width, rect.size.height) / 2);
    constexpr double kQuarter = std::numbers::pi / 2;
    // Built with cairo itself: one closed subpath, corners joined by straight edges.
    cairo_t* cr = qv::CairoContext::cairo(*context);
    cairo_new_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -kQuarter, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kQuarter);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, kQuarter, 2 * kQuarter);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

} // namespace qv
