#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/PixelRows.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace qv {

namespace {

struct PngImageCleanup {
    void operator()(png_image* image) const { png_image_free(image); }
};

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// libpng's simplified interface keeps its setjmp/longjmp internal and reports failure by return value, so no
// jump ever crosses our frames.
std::optional<DecodedImage> decodeSimplified(std::span<const uint8_t> data)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    std::unique_ptr<png_image, PngImageCleanup> guard(&image);
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return std::nullopt;
    size_t w = image.width, h = image.height;
    if (!imageSizeIsSane(w, h))
        return std::nullopt;
    // Deflate never expands more than about 1032:1, so dimensions the data cannot hold are refused before the
    // buffer is allocated.
    unsigned __int128 minimumRaw = (unsigned __int128)h * (1 + (w + 7) / 8);
    if (minimumRaw > (unsigned __int128)data.size() * 1100 + 65536)
        return std::nullopt;
    bool grey = !(image.format & PNG_FORMAT_FLAG_COLOR) && !(image.format & PNG_FORMAT_FLAG_ALPHA)
        && !(image.format & PNG_FORMAT_FLAG_COLORMAP);
    if (grey) {
        image.format = PNG_FORMAT_GRAY;
        std::vector<uint8_t> pixels(w * h);
        if (!png_image_finish_read(&image, nullptr, pixels.data(), png_int_32(w), nullptr))
            return std::nullopt;
        return DecodedImage { CGImage::createWithPixels(w, h, PixelFormat::Gray, w, std::move(pixels)), 1 };
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(w * h * 4);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), png_int_32(w * 4), nullptr))
        return std::nullopt;
    // Straight to premultiplied, in place.
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = pixels.data() + y * w * 4;
        rowToBGRA(row, row, w, PixelFormat::BGRAStraight);
    }
    auto cg = CGImage::createWithPixels(w, h, PixelFormat::BGRA, w * 4, std::move(pixels));
    if (!cg)
        return std::nullopt;
    return DecodedImage { std::move(cg), 1 };
}

} // namespace

std::optional<ImageInfo> readPNGInfo(std::span<const uint8_t> data)
{
    // The signature, then the IHDR chunk: length 13, type, width, height.
    if (data.size() < 33 || sniffImageType(data) != ImageFileType::PNG || bigEndian32(&data[8]) != 13
        || std::memcmp(&data[12], "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t width = bigEndian32(&data[16]), height = bigEndian32(&data[20]);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return std::nullopt;
    return ImageInfo { ImageFileType::PNG, width, height };
}

std::optional<DecodedImage> decodePNG(std::span<const uint8_t> data)
{
    auto info = readPNGInfo(data);
    if (!info || !imageSizeIsSane(info->width, info->height))
        return std::nullopt;
    try {
        return decodeSimplified(data);
    } catch (...) {
        // Out of memory for the pixels: the image is unreadable here, not fatal.
        return std::nullopt;
    }
}

namespace {

std::optional<std::vector<uint8_t>> encodeUnguarded(const CGImage& source)
{
    if (source.isMask())
        return std::nullopt;
    size_t w = source.width(), h = source.height();
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    std::vector<uint8_t> pixels;
    size_t stride = 0;
    if (source.pixelFormat() == PixelFormat::Gray) {
        image.format = PNG_FORMAT_GRAY;
        stride = w;
        pixels.resize(w * h);
        for (size_t y = 0; y < h; ++y)
            std::copy_n(source.row(y), w, pixels.data() + y * w);
    } else {
        image.format = PNG_FORMAT_RGBA;
        stride = w * 4;
        pixels.resize(w * h * 4);
        auto bgra = source.premultipliedBGRA();
        if (!bgra)
            return std::nullopt;
        for (size_t y = 0; y < h; ++y)
            rowFromBGRA(bgra->data() + y * w * 4, pixels.data() + y * stride, w, PixelFormat::RGBAStraight);
    }
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), png_int_32(stride), nullptr))
        return std::nullopt;
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), png_int_32(stride), nullptr))
        return std::nullopt;
    out.resize(size);
    return out;
}

} // namespace

std::optional<std::vector<uint8_t>> encodePNG(const CGImage& source)
{
    try {
        return encodeUnguarded(source);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace qv
