#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>

class UIColor;
class UIImage;

// The settings bundle's own build of the image tint: the image's shape filled with the colour at the screen's
// scale, keeping the image's alpha; with a fraction above 0 the picture shows through by that amount. A null
// colour answers the image itself, a null image nullptr.
std::shared_ptr<UIImage> quilloraImageTintedWithColor(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIColor>& color);
std::shared_ptr<UIImage> quilloraImageTintedWithColor(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIColor>& color, CGFloat fraction);
