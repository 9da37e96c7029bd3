/*
 * Tints an image by filling an offscreen context with the colour, cutting that fill to the image's
 * shape and reading the result back.
 */
#include "settings/UIImage+ImageTint.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

std::shared_ptr<UIImage> quilloraImageTintedWithColor(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIColor>& color)
{
    return quilloraImageTintedWithColor(image, color, 0);
}

std::shared_ptr<UIImage> quilloraImageTintedWithColor(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIColor>& color, CGFloat fraction)
{
    if (!image || !color)
        return image;
    const CGSize size = image->size();
    const CGRect bounds = CGRectMake(0, 0, size.width, size.height);
    // Scale 0: the screen's, so icons stay sharp on the device's display.
    UIGraphicsBeginImageContextWithOptions(size, false, 0.0);
    color->setFill();
    CGContextFillRect(UIGraphicsGetCurrentContext(), bounds);
    // The fill survives in proportion to the image's alpha: where that is 0.5, the opaque colour
    // ends at 0.5.
    image->drawInRect(bounds, CGBlendMode::DestinationIn, 1.0);
    // SourceAtop paints within the shape just cut and leaves its alpha alone.
    if (fraction > 0)
        image->drawInRect(bounds, CGBlendMode::SourceAtop, fraction);
    auto tinted = UIGraphicsGetImageFromCurrentImageContext();
    // Ending the context discards it, so the image is read first.
    UIGraphicsEndImageContext();
    return tinted;
}
