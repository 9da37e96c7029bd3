#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>

namespace qv::kernels {

namespace {

constexpr int kBlock = 64;

void packPixel(const float* p, uint8_t* q, const uint8_t* table)
{
    float a = p[3];
    if (!(a > 0.0f)) {
        q[0] = q[1] = q[2] = q[3] = 0;
        return;
    }
    if (a >= 1.0f) {
        q[0] = linearToSrgb8(p[2], table);
        q[1] = linearToSrgb8(p[1], table);
        q[2] = linearToSrgb8(p[0], table);
        q[3] = 255;
        return;
    }
    // Encode the straight colour, then premultiply in the encoded domain as 8-bit bitmaps store it.
    float inv = 1.0f / a;
    unsigned a8 = unsigned(a * 255.0f + 0.5f);
    auto channel = [&](float c) { return uint8_t((unsigned(linearToSrgb8(c * inv, table)) * a8 + 127) / 255); };
    q[0] = channel(p[2]);
    q[1] = channel(p[1]);
    q[2] = channel(p[0]);
    q[3] = uint8_t(a8);
}

} // namespace

QV_KERNEL_CLONES void packPremultipliedBGRA8(const float* __restrict src, int n, uint8_t* __restrict dst)
{
    const uint8_t* table = linearToSrgb8Table();
    int32_t index[4 * kBlock];
    float inverse[kBlock];
    for (int base = 0; base < n; base += kBlock) {
        const int m = std::min(kBlock, n - base);
        const float* s = src + 4 * size_t(base);
        uint8_t* d = dst + 4 * size_t(base);
        // Alpha that rounds to 255 (resampling leaves opaque pixels a rounding step off 1) stores the colour
        // unscaled, as does a clear pixel's zero: such blocks need no per-pixel branches.
        // Counted rather than and-ed, so that the test runs as vector compares.
        int full = 0, clear = 0;
        for (int i = 0; i < m; ++i) {
            full += s[4 * i + 3] * 255.0f + 0.5f >= 255.0f ? 1 : 0;
            clear += s[4 * i + 3] > 0.0f ? 0 : 1;
        }
        if (clear == m) {
            std::fill(d, d + 4 * m, uint8_t(0));
            continue;
        }
        if (full != m) {
            for (int i = 0; i < m; ++i)
                packPixel(s + 4 * i, d + 4 * i, table);
            continue;
        }
        // The table indices of the straight colour in one vector pass, then plain byte lookups.
        for (int i = 0; i < m; ++i) {
            const float a = s[4 * i + 3];
            inverse[i] = a >= 1.0f ? 1.0f : 1.0f / a;
        }
        for (int i = 0; i < m; ++i)
            for (int c = 0; c < 4; ++c)
                index[4 * i + c] = encodeIndex(s[4 * i + c] * inverse[i]);
        for (int i = 0; i < m; ++i) {
            d[4 * i] = table[index[4 * i + 2]];
            d[4 * i + 1] = table[index[4 * i + 1]];
            d[4 * i + 2] = table[index[4 * i]];
            d[4 * i + 3] = 255;
        }
    }
}

} // namespace qv::kernels
