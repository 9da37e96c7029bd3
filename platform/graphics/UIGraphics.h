#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIImage;

// The UIKit context stack, one per thread. Image contexts are y-down with the origin at the top left and the CTM
// scaled by the context's scale.

CGContextRef UIGraphicsGetCurrentContext();
// Pushing a null context is allowed: it keeps Push/Pop balanced and makes drawing a no-op until popped.
void UIGraphicsPushContext(const CGContextRef& context);
void UIGraphicsPopContext();

// Scale 1, not opaque.
void UIGraphicsBeginImageContext(CGSize size);
// Scale 0 means the screen's scale. The bitmap is ceil(size x scale) pixels. A size that gives no pixels (or an
// absurd one) still opens an entry, so the matching End stays balanced, but it has no context: drawing does
// nothing and no image comes out.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// The image drawn so far, with the context's scale and orientation up; nullptr when the current entry is not an
// image context or has no pixels.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// The image drawn so far, then pops the context as UIGraphicsEndImageContext does. The image takes the context's
// pixels without copying them where it can: a context still held elsewhere draws nothing more after it.
std::shared_ptr<UIImage> UIGraphicsGetImageAndEndImageContext();
// Pops the topmost image context; does nothing when the top is not an image context.
void UIGraphicsEndImageContext();
