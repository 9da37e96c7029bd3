#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>

namespace qv::kernels {

namespace {
constexpr int kBlock = 64;
} // namespace

QV_KERNEL_CLONES void packPremultipliedBGRA8(const float* __restrict src, int n, uint8_t* __restrict dst)
{
    const uint8_t* table = linearToSrgb8Table();
    int32_t index[4 * kBlock];
    float inverse[kBlock];
    int32_t alpha8[kBlock];
    for (int base = 0; base < n; base += kBlock) {
        const int m = std::min(kBlock, n - base);
        const float* s = src + 4 * size_t(base);
        uint8_t* d = dst + 4 * size_t(base);
        // Every pixel as packPixel stores it, but with the arithmetic in vector passes and only the table lookups
        // one by one. A clear pixel's alpha is 0, which clears its colour too; one whose alpha is at least 1 keeps
        // its colour unscaled.
        int full = 0, clear = 0;
        for (int i = 0; i < m; ++i) {
            const float a = s[4 * i + 3];
            const bool positive = a > 0.0f, opaque = a >= 1.0f;
            alpha8[i] = opaque ? 255 : (positive ? int32_t(a * 255.0f + 0.5f) : 0);
            inverse[i] = opaque ? 1.0f : (positive ? 1.0f / a : 0.0f);
            full += alpha8[i] == 255 ? 1 : 0;
            clear += positive ? 0 : 1;
        }
        if (clear == m) {
            std::fill(d, d + 4 * m, uint8_t(0));
            continue;
        }
        for (int i = 0; i < m; ++i)
            for (int c = 0; c < 4; ++c)
                index[4 * i + c] = encodeIndex(s[4 * i + c] * inverse[i]);
        if (full == m) {
            for (int i = 0; i < m; ++i) {
                d[4 * i] = table[index[4 * i + 2]];
                d[4 * i + 1] = table[index[4 * i + 1]];
                d[4 * i + 2] = table[index[4 * i]];
                d[4 * i + 3] = 255;
            }
            continue;
        }
        // Premultiplied in the encoded domain, as 8-bit bitmaps store it.
        for (int i = 0; i < m; ++i) {
            const unsigned a8 = unsigned(alpha8[i]);
            d[4 * i] = uint8_t((unsigned(table[index[4 * i + 2]]) * a8 + 127) / 255);
            d[4 * i + 1] = uint8_t((unsigned(table[index[4 * i + 1]]) * a8 + 127) / 255);
            d[4 * i + 2] = uint8_t((unsigned(table[index[4 * i]]) * a8 + 127) / 255);
            d[4 * i + 3] = uint8_t(a8);
        }
    }
}

} // namespace qv::kernels
