#pragma once

#include "platform/graphics/CGContext.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reads the premultiplied BGRA pixel at (x, row) of a 32-bit context; row 0 is the first row in memory.
inline std::array<uint8_t, 4> pixelAt(const CGContextRef& c, size_t x, size_t row)
{
    auto* data = static_cast<const uint8_t*>(CGBitmapContextGetData(c));
    const uint8_t* p = data + row * CGBitmapContextGetBytesPerRow(c) + x * 4;
    return { p[0], p[1], p[2], p[3] };
}

inline CGContextRef makeBGRAContext(size_t w, size_t h)
{
    return CGBitmapContextCreate(nullptr, w, h, 8, w * 4, CGColorSpaceCreateDeviceRGB(),
        CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little);
}

// A w x h BGRA image whose pixel (x, y) is opaque with blue = x, green = y, red = 100.
inline CGImageRef makeCoordinateImage(size_t w, size_t h)
{
    std::vector<uint8_t> bytes(w * h * 4);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            uint8_t* p = bytes.data() + (y * w + x) * 4;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 100;
            p[3] = 255;
        }
    return CGImage::createWithPixels(w, h, qv::PixelFormat::BGRA, w * 4, std::move(bytes));
}

// A file made by tests/platform/graphics/images/make-images.sh.
inline std::vector<uint8_t> imageFile(const std::string& name)
{
    std::ifstream file(std::string(QV_SOURCE_DIR) + "/tests/platform/graphics/images/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}
