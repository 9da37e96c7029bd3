#pragma once

#include "platform/graphics/CGContext.h"

namespace qv {

// Replaces the context's current path with a rectangle whose corners are rounded by `radius` (clamped to half the
// shorter side); a radius of half the height gives a pill. Fill, stroke or clip it with the CG calls.
void addRoundedRectPath(const CGContextRef& context, CGRect rect, CGFloat radius);

} // namespace qv
