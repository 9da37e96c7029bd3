#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class CALayer;
class UIImage;
class UIView;

namespace qv {

// What a tool placed in its working view (text boxes, stickers), laid exactly over the shown image, taken as it
// stands for painting onto the full-size image on a worker.
struct WorkingViewPicture {
    // The working view's layer tree, with what the layers draw themselves (text, outlines, strokes) drawn again at
    // the full-size image's scale, so it comes out as sharp as if drawn there directly; pictures keep their own
    // pixels. Null without a working view.
    std::shared_ptr<CALayer> layers;
    // The working view's width in points, which the image's width stands for.
    CGFloat width { 0 };
};

// Main thread: the working view's layers are read and their drawing runs.
WorkingViewPicture takeWorkingViewPicture(const UIView* workingView, const std::shared_ptr<UIImage>& image);
// Any thread: the image with `layers` painted over it, scaled by the image's width / `workingWidth`. The image itself
// when there is nothing to paint or no context for its size; null without an image.
std::shared_ptr<UIImage> paintLayersOverImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<CALayer>& layers, CGFloat workingWidth);

} // namespace qv
