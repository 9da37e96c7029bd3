#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGContext.h"

class CALayer;

namespace qv {

// Draws a snapshot into a context in the snapshot's own bounds coordinates (its bounds origin at the user space
// origin), under the context's transform and clip; the context's state is left as it was. For sharp text and paths
// at a scale other than the screen's, take the snapshot at the context's scale (contextScale).
void renderLayerInContext(const CALayer& snapshot, const CGContextRef& context);
// Pixels per unit of the context's user space (its transform's largest stretch); 1 for no context.
CGFloat contextScale(const CGContextRef& context);
// The most a transform lengthens any vector: its largest singular value.
CGFloat largestStretch(const CGAffineTransform& t);

} // namespace qv
