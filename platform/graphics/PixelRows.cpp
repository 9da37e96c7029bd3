/*
 * Converts single rows of pixels between the PixelFormat layouts and premultiplied BGRA, and
 * expands mask rows to one coverage byte per pixel. The two switch functions pick the layout once
 * per row, then run a template whose byte offsets are compile-time constants, so the loops hold no
 * format test. Nothing is kept between calls: callers step through the rows and supply buffers
 * large enough for the width and layout.
 */
#include "platform/graphics/PixelRows.h"

#include <cstring>

namespace qv {

namespace {

// Straight colour to premultiplied, given byte offsets of r, g, b, a in the source pixel.
template<int R, int G, int B, int A> void premultiplyToBGRA(const uint8_t* src, uint8_t* dst, size_t width)
{
    for (size_t x = 0; x < width; ++x, src += 4, dst += 4) {
        // Alpha is read before any write, and with offsets 2, 1, 0, 3 each colour byte is written
        // back where it was read, which lets the PNG decoder pass one row as both src and dst.
        // Other offsets would overwrite channels still to be read.
        unsigned a = src[A];
        dst[0] = mul255(src[B], a);
        dst[1] = mul255(src[G], a);
        dst[2] = mul255(src[R], a);
        dst[3] = uint8_t(a);
    }
}

// Reorders premultiplied (or opaque, with A < 0) pixels into BGRA.
template<int R, int G, int B, int A> void reorderToBGRA(const uint8_t* src, uint8_t* dst, size_t width)
{
    for (size_t x = 0; x < width; ++x, src += 4, dst += 4) {
        dst[0] = src[B];
        dst[1] = src[G];
        dst[2] = src[R];
        // The inner conditional keeps the index non-negative when the template is instantiated
        // with A < 0, though that value is then not used.
        dst[3] = A < 0 ? 255 : src[A < 0 ? 0 : A];
    }
}

// BGRA to another premultiplied layout; for a skipped alpha (A < 0) the colour stays premultiplied (over black)
// and the skipped byte (at X) is set to 255.
template<int R, int G, int B, int A, int X = -1> void reorderFromBGRA(const uint8_t* src, uint8_t* dst, size_t width)
{
    for (size_t x = 0; x < width; ++x, src += 4, dst += 4) {
        dst[R] = src[2];
        dst[G] = src[1];
        dst[B] = src[0];
        // X is used only when A < 0, so such instantiations must pass it; the default of -1 would
        // write before the pixel.
        if constexpr (A >= 0)
            dst[A] = src[3];
        else
            dst[X] = 255;
    }
}

inline uint8_t unpremultiply(unsigned c, unsigned a)
{
    // Avoids dividing by zero; a fully transparent pixel comes out black.
    if (a == 0)
        return 0;
    // Adding a / 2 rounds to nearest: c = 64, a = 128 gives (16320 + 64) / 128 = 128.
    unsigned v = (c * 255 + a / 2) / a;
    // A colour above its alpha would wrap in the cast: c = 200, a = 100 gives 510, held at 255.
    return uint8_t(v > 255 ? 255 : v);
}

template<int R, int G, int B, int A> void unpremultiplyFromBGRA(const uint8_t* src, uint8_t* dst, size_t width)
{
    for (size_t x = 0; x < width; ++x, src += 4, dst += 4) {
        unsigned a = src[3];
        dst[R] = unpremultiply(src[2], a);
        dst[G] = unpremultiply(src[1], a);
        dst[B] = unpremultiply(src[0], a);
        dst[A] = uint8_t(a);
    }
}

} // namespace

// Writes width * 4 bytes to dst for every format; src holds one byte per pixel for Gray and Alpha,
// four otherwise.
void rowToBGRA(const uint8_t* src, uint8_t* dst, size_t width, PixelFormat format)
{
    switch (format) {
    case PixelFormat::BGRA:
        std::memcpy(dst, src, width * 4);
        return;
    case PixelFormat::BGRX:
        reorderToBGRA<2, 1, 0, -1>(src, dst, width);
        return;
    case PixelFormat::RGBA:
        reorderToBGRA<0, 1, 2, 3>(src, dst, width);
        return;
    case PixelFormat::RGBX:
        reorderToBGRA<0, 1, 2, -1>(src, dst, width);
        return;
    case PixelFormat::ARGB:
        reorderToBGRA<1, 2, 3, 0>(src, dst, width);
        return;
    case PixelFormat::XRGB:
        reorderToBGRA<1, 2, 3, -1>(src, dst, width);
        return;
    case PixelFormat::RGBAStraight:
        premultiplyToBGRA<0, 1, 2, 3>(src, dst, width);
        return;
    case PixelFormat::ARGBStraight:
        premultiplyToBGRA<1, 2, 3, 0>(src, dst, width);
        return;
    case PixelFormat::BGRAStraight:
        premultiplyToBGRA<2, 1, 0, 3>(src, dst, width);
        return;
    case PixelFormat::Gray:
        for (size_t x = 0; x < width; ++x, dst += 4) {
            dst[0] = dst[1] = dst[2] = src[x];
            dst[3] = 255;
        }
        return;
    case PixelFormat::Alpha:
        for (size_t x = 0; x < width; ++x, dst += 4) {
            // Black stays valid premultiplied colour at any alpha.
            dst[0] = dst[1] = dst[2] = 0;
            dst[3] = src[x];
        }
        return;
    }
}

// Here dst takes one byte per pixel for Gray and Alpha, four otherwise.
void rowFromBGRA(const uint8_t* src, uint8_t* dst, size_t width, PixelFormat format)
{
    switch (format) {
    case PixelFormat::BGRA:
        std::memcpy(dst, src, width * 4);
        return;
    case PixelFormat::BGRX:
        reorderFromBGRA<2, 1, 0, -1, 3>(src, dst, width);
        return;
    case PixelFormat::RGBA:
        reorderFromBGRA<0, 1, 2, 3>(src, dst, width);
        return;
    case PixelFormat::RGBX:
        reorderFromBGRA<0, 1, 2, -1, 3>(src, dst, width);
        return;
    case PixelFormat::ARGB:
        reorderFromBGRA<1, 2, 3, 0>(src, dst, width);
        return;
    case PixelFormat::XRGB:
        reorderFromBGRA<1, 2, 3, -1, 0>(src, dst, width);
        return;
    case PixelFormat::RGBAStraight:
        unpremultiplyFromBGRA<0, 1, 2, 3>(src, dst, width);
        return;
    case PixelFormat::ARGBStraight:
        unpremultiplyFromBGRA<1, 2, 3, 0>(src, dst, width);
        return;
    case PixelFormat::BGRAStraight:
        unpremultiplyFromBGRA<2, 1, 0, 3>(src, dst, width);
        return;
    case PixelFormat::Gray:
        for (size_t x = 0; x < width; ++x, src += 4)
            dst[x] = luminance(src[2], src[1], src[0]);
        return;
    case PixelFormat::Alpha:
        for (size_t x = 0; x < width; ++x, src += 4)
            dst[x] = src[3];
        return;
    }
}

void maskRowToCoverage(
    const uint8_t* src, uint8_t* dst, size_t width, size_t bitsPerComponent, size_t bitsPerPixel, bool inverted)
{
    if (bitsPerComponent == 8) {
        // Whole bytes between samples: 32 bits per pixel reads bytes 0, 4, 8.
        size_t step = bitsPerPixel / 8;
        for (size_t x = 0; x < width; ++x) {
            uint8_t s = src[x * step];
            dst[x] = inverted ? uint8_t(255 - s) : s;
        }
        return;
    }
    for (size_t x = 0; x < width; ++x) {
        size_t bit = x * bitsPerPixel;
        // The leftmost pixel is the highest bit: at one bit per pixel, x = 10 reads byte 1 shifted
        // right by 5.
        bool set = (src[bit / 8] >> (7 - bit % 8)) & 1;
        dst[x] = (set != inverted) ? 255 : 0;
    }
}

} // namespace qv
