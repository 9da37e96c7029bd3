#include "editor/framework/LayerComposition.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/LayerRenderer.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UIView.h"

namespace qv {

WorkingViewPicture takeWorkingViewPicture(const UIView* workingView, const std::shared_ptr<UIImage>& image)
{
    if (!workingView)
        return {};
    const CGFloat width = workingView->bounds().size.width;
    // Pixels of the full-size image per point of the working view.
    const CGFloat scale = image && width > 0 ? image->size().width * image->scale() / width : 0;
    auto layer = workingView->layer();
    if (!layer)
        return {};
    return { scale > 0 ? layer->makeRenderSnapshot(uikit::now(), scale) : layer->makeRenderSnapshot(uikit::now()),
        width };
}

std::shared_ptr<UIImage> paintLayersOverImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<CALayer>& layers, CGFloat workingWidth)
{
    if (!image)
        return nullptr;
    const CGSize size = image->size();
    UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
    image->drawAtPoint(CGPointMake(0, 0));
    auto context = UIGraphicsGetCurrentContext();
    // Without a working view's width there is nothing to scale the layers by, and nothing to paint.
    if (context && layers && workingWidth > 0) {
        const CGFloat ratio = size.width / workingWidth;
        CGContextScaleCTM(context, ratio, ratio);
        renderLayerInContext(*layers, context);
    }
    auto result = UIGraphicsGetImageAndEndImageContext();
    // An image too large for a context still comes back, unchanged.
    return result ? result : image;
}

} // namespace qv
