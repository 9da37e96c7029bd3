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

// Deflate never expands more than about 1032:1, so dimensions the data cannot hold are refused before the buffer
// is allocated.
bool dataCanHold(size_t width, size_t height, size_t dataSize)
{
    unsigned __int128 minimumRaw = (unsigned __int128)height * (1 + (width + 7) / 8);
    return minimumRaw <= (unsigned __int128)dataSize * 1100 + 65536;
}

// Grey pixels as they are; straight BGRA to premultiplied, in place.
std::optional<DecodedImage> makeImage(size_t w, size_t h, bool grey, std::vector<uint8_t> pixels)
{
    if (!grey) {
        for (size_t y = 0; y < h; ++y) {
            uint8_t* row = pixels.data() + y * w * 4;
            rowToBGRA(row, row, w, PixelFormat::BGRAStraight);
        }
    }
    auto cg = grey ? CGImage::createWithPixels(w, h, PixelFormat::Gray, w, std::move(pixels))
                   : CGImage::createWithPixels(w, h, PixelFormat::BGRA, w * 4, std::move(pixels));
    if (!cg)
        return std::nullopt;
    return DecodedImage { std::move(cg), 1 };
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
    if (!imageSizeIsSane(w, h) || !dataCanHold(w, h, data.size()))
        return std::nullopt;
    bool grey = !(image.format & PNG_FORMAT_FLAG_COLOR) && !(image.format & PNG_FORMAT_FLAG_ALPHA)
        && !(image.format & PNG_FORMAT_FLAG_COLORMAP);
    image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_BGRA;
    const size_t stride = grey ? w : w * 4;
    std::vector<uint8_t> pixels(stride * h);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), png_int_32(stride), nullptr))
        return std::nullopt;
    return makeImage(w, h, grey, std::move(pixels));
}

// The full libpng interface, for 16-bit files: the simplified one takes 16-bit samples without a gamma chunk for
// linear light (brightening them) and rounds interlaced ones poorly. libpng reports errors by longjmp to the
// setjmp in the small C-style functions below; between setjmp and return they hold only plain data and call only
// libpng, so the jump never skips a C++ frame.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

struct PngLayout {
    png_uint_32 width;
    png_uint_32 height;
    int grey;
    int passes;
    size_t rowBytes;
};

void pngRead(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) { }

int pngReadLayout(png_structp png, png_infop info, PngLayout* layout)
{
    if (setjmp(png_jmpbuf(png)))
        return 0;
    png_read_info(png, info);
    const int colour = png_get_color_type(png, info);
    const int hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    layout->grey = !(colour & PNG_COLOR_MASK_COLOR) && !hasAlpha;
    // Samples are sRGB-encoded unless the file says otherwise, as the simplified read takes 8-bit ones: a file
    // gamma is converted to sRGB, and without one nothing changes. Alpha stays straight; then each 16-bit sample
    // rounds to the nearest 8-bit value.
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_scale_16(png);
    png_set_expand(png);
    if (!layout->grey) {
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    layout->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout->width = png_get_image_width(png, info);
    layout->height = png_get_image_height(png, info);
    layout->rowBytes = png_get_rowbytes(png, info);
    return 1;
}

// Every pass goes over every row; libpng fills in the pixels of each pass.
int pngReadRows(png_structp png, uint8_t* pixels, size_t stride, png_uint_32 height, int passes)
{
    if (setjmp(png_jmpbuf(png)))
        return 0;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, pixels + y * stride, nullptr);
    return 1;
}

class PngReader {
public:
    PngReader()
        : m_png(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning))
        , m_info(m_png ? png_create_info_struct(m_png) : nullptr)
    {
    }
    ~PngReader() { png_destroy_read_struct(m_png ? &m_png : nullptr, m_info ? &m_info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png { nullptr };
    png_infop m_info { nullptr };
};

std::optional<DecodedImage> decodeFull(std::span<const uint8_t> data)
{
    PngReader reader;
    if (!reader.png() || !reader.info())
        return std::nullopt;
    PngSource source { data.data(), data.size(), 0 };
    png_set_read_fn(reader.png(), &source, pngRead);
    PngLayout layout {};
    if (!pngReadLayout(reader.png(), reader.info(), &layout))
        return std::nullopt;
    const size_t w = layout.width, h = layout.height, stride = layout.grey ? w : w * 4;
    if (!imageSizeIsSane(w, h) || !dataCanHold(w, h, data.size()) || layout.rowBytes != stride)
        return std::nullopt;
    std::vector<uint8_t> pixels(stride * h);
    if (!pngReadRows(reader.png(), pixels.data(), stride, layout.height, layout.passes))
        return std::nullopt;
    return makeImage(w, h, layout.grey, std::move(pixels));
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
        // The IHDR's bit depth follows its width and height.
        return data[24] == 16 ? decodeFull(data) : decodeSimplified(data);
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
