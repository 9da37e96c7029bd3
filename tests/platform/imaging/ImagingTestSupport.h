#pragma once

#include "platform/graphics/CGImage.h"
#include "platform/imaging/CIContext.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIImage.h"
#include "platform/imaging/FilterCatalog.h"
#include "platform/imaging/kernels/Kernels.h"

#include <cmath>
#include <functional>
#include <vector>

namespace imagingtest {

struct RGBA {
    int r { 0 }, g { 0 }, b { 0 }, a { 255 };
    bool operator==(const RGBA&) const = default;
};

// A bitmap from a function of (column, row), row 0 at the top; opaque unless the colour says otherwise.
inline CGImageRef makeImage(int w, int h, const std::function<RGBA(int, int)>& colour)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA c = colour(x, y);
            uint8_t* p = bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = uint8_t(c.b * c.a / 255);
            p[1] = uint8_t(c.g * c.a / 255);
            p[2] = uint8_t(c.r * c.a / 255);
            p[3] = uint8_t(c.a);
        }
    return CGImage::createWithPixels(size_t(w), size_t(h), qv::PixelFormat::BGRA, size_t(w) * 4, std::move(bytes));
}

inline CGImageRef solid(int w, int h, RGBA c)
{
    return makeImage(w, h, [c](int, int) { return c; });
}

// A small image with a spread of colours, greys and both extremes.
inline CGImageRef colourful(int w = 16, int h = 16)
{
    return makeImage(w, h, [](int x, int y) {
        return RGBA { (x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 7 + 3) % 256 };
    });
}

// Straight (unpremultiplied) 8-bit colour at column x, row y from the top.
inline RGBA pixel(const CGImageRef& image, int x, int y)
{
    const uint8_t* p = image->row(size_t(y)) + size_t(x) * 4;
    int a = p[3];
    if (a == 0)
        return { 0, 0, 0, 0 };
    auto un = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
    return { un(p[2]), un(p[1]), un(p[0]), a };
}

inline CGImageRef renderOver(const std::shared_ptr<CIImage>& image, CGRect rect)
{
    return CIContext::contextWithOptions()->createCGImage(image, rect);
}

inline CGImageRef render(const std::shared_ptr<CIImage>& image)
{
    return image ? renderOver(image, image->extent()) : nullptr;
}

// The filter's output for an input bitmap, after setDefaults and the given inputs.
inline std::shared_ptr<CIImage> filtered(const std::string& name, const CGImageRef& input,
    const std::vector<std::pair<std::string, CIFilter::Value>>& values = {})
{
    auto filter = CIFilter::filterWithName(name, { { kCIInputImageKey, CIImage::imageWithCGImage(input) } });
    if (!filter)
        return nullptr;
    filter->setDefaults();
    for (const auto& [key, value] : values)
        filter->setValue(value, key);
    return filter->outputImage();
}

// Expected 8-bit code for a linear-light operation on an 8-bit code.
inline int throughLinear(int code, const std::function<double(double)>& op)
{
    double lin = qv::kernels::srgbToLinear(float(code) / 255.0f);
    double out = std::clamp(op(lin), 0.0, 1.0);
    return int(std::lround(qv::kernels::linearToSrgb(float(out)) * 255.0));
}

} // namespace imagingtest
