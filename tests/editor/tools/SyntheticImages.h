/*
 * Builds pictures from code and reads their pixels back, so a test can compare plain colour
 * numbers. make() asks the callback for each pixel, row by row from the top, and packs the answers
 * into a CGImage that a UIImage wraps; solid() goes through it. at() and the pixel sizes work on
 * that CGImage, so the image's scale does not affect them.
 */
#pragma once

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Small opaque test pictures and pixel reads in straight RGBA.
namespace testimages {

using RGBA = std::array<int, 4>;

inline std::shared_ptr<UIImage> make(
    size_t width, size_t height, const std::function<RGBA(size_t x, size_t y)>& pixel, CGFloat scale = 1)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(width * height * 4);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            RGBA p = pixel(x, y);
            // The casts keep the low eight bits: a callback that returns 256 writes 0.
            bytes.insert(bytes.end(), { uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3]) });
        }
    auto cg = CGImage::createWithPixels(width, height, qv::PixelFormat::RGBAStraight, width * 4, std::move(bytes));
    return UIImage::imageWithCGImage(cg, scale, UIImageOrientation::Up);
}

inline std::shared_ptr<UIImage> solid(size_t width, size_t height, RGBA colour, CGFloat scale = 1)
{
    return make(
        width, height, [colour](size_t, size_t) { return colour; }, scale);
}

// Straight RGBA of the pixel at (x, y) from the top-left; alpha 0 reads as all zero.
inline RGBA at(const std::shared_ptr<UIImage>& image, size_t x, size_t y)
{
    auto bgra = image->CGImage()->premultipliedBGRA();
    const uint8_t* p = bgra->data() + (y * image->CGImage()->width() + x) * 4;
    const int a = p[3];
    if (!a)
        return { 0, 0, 0, 0 };
    // Adding a / 2 rounds to nearest: a stored 64 under alpha 128 gives (16320 + 64) / 128 = 128.
    auto unpremultiply = [a](int v) { return (v * 255 + a / 2) / a; };
    return { unpremultiply(p[2]), unpremultiply(p[1]), unpremultiply(p[0]), a };
}

inline size_t pixelWidth(const std::shared_ptr<UIImage>& image) { return image->CGImage()->width(); }
inline size_t pixelHeight(const std::shared_ptr<UIImage>& image) { return image->CGImage()->height(); }

} // namespace testimages
