#pragma once

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class UIColor;

// Small test pictures made in memory, and pixel reads in straight RGBA.
namespace testimages {

using RGBA = std::array<int, 4>;

// An image whose pixel (x, y), from the top-left, is `pixel(x, y)` in straight RGBA.
std::shared_ptr<UIImage> make(
    size_t width, size_t height, const std::function<RGBA(size_t x, size_t y)>& pixel, CGFloat scale = 1);
std::shared_ptr<UIImage> solid(size_t width, size_t height, RGBA colour, CGFloat scale = 1);
// An image of one colour drawn through an image context, at a scale.
std::shared_ptr<UIImage> filled(CGSize size, const std::shared_ptr<UIColor>& colour, CGFloat scale = 1);

// The colour at (u, v) in [0, 1) of an upright outdoor scene: sky over a meadow, a sun up right.
RGBA meadowScene(double u, double v);
std::shared_ptr<UIImage> meadowPhoto(size_t width, size_t height);

// Straight RGBA of the pixel at (x, y) from the top-left; alpha 0 reads as all zero.
RGBA at(const std::shared_ptr<UIImage>& image, size_t x, size_t y);
size_t pixelWidth(const std::shared_ptr<UIImage>& image);
size_t pixelHeight(const std::shared_ptr<UIImage>& image);
// Both images exist and hold the same pixels.
bool samePixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b);

// How sharp a drawing is: along row `y` from x0 up to x1, the 10-90% width in pixels of every edge that runs all
// the way between the row's lightest and darkest grey (the sides of a stroke or of a glyph's stem). None when the
// row holds no contrast.
std::vector<double> edgeWidths(const std::shared_ptr<UIImage>& image, size_t y, size_t x0, size_t x1);

} // namespace testimages
