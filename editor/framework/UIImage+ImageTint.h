#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIColor;
class UIImage;

// The image's shape filled with the colour, at the screen's scale: the colour stays where the image is opaque,
// with the image's alpha. With a fraction above 0 the image's own picture shows through the tint by that amount.
// A null colour answers the image itself; a null image answers nullptr.
std::shared_ptr<UIImage> quilloraImageTintedWithColor(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIColor>& color);
std::shared_ptr<UIImage> quilloraImageTintedWithColor(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIColor>& color, CGFloat fraction);
