#pragma once

#include "platform/graphics/CGImage.h"

#include <cstddef>
#include <cstdint>

// Row conversions between the supported layouts and premultiplied BGRA (cairo's ARGB32), the layout every
// drawing goes through. Branch-free inner loops per layout, so the compiler can vectorise them.
namespace qv {

// Exact rounding of c * a / 255.
inline uint8_t mul255(unsigned c, unsigned a)
{
    unsigned t = c * a + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// Grey of a premultiplied colour: its luminance over black, BT.601 weights in 8.8 fixed point.
inline uint8_t luminance(unsigned r, unsigned g, unsigned b) { return uint8_t((77 * r + 150 * g + 29 * b + 128) >> 8); }

void rowToBGRA(const uint8_t* src, uint8_t* dst, size_t width, PixelFormat format);
void rowFromBGRA(const uint8_t* src, uint8_t* dst, size_t width, PixelFormat format);
// Alpha coverage of a mask row: `bitsPerComponent` 1 or 8, samples `bitsPerPixel` apart, the first component of
// each pixel is the sample. `inverted` (image masks) makes sample 1 block and 0 show.
void maskRowToCoverage(
    const uint8_t* src, uint8_t* dst, size_t width, size_t bitsPerComponent, size_t bitsPerPixel, bool inverted);

} // namespace qv
