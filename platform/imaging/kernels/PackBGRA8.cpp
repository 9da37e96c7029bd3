#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv::kernels {

namespace {
constexpr int kBlock = 64;
static_assert(std::endian::native == std::endian::little, "pixels are stored as little-endian words");

// Pixels whose alpha rounds to 255: their four bytes go out as one little-endian word.
inline __attribute__((always_inline)) void storeOpaque(
    const int32_t* index, int m, const uint8_t* table, uint8_t* __restrict d)
{
    for (int i = 0; i < m; ++i) {
        const uint32_t word = uint32_t(table[index[4 * i + 2]]) | uint32_t(table[index[4 * i + 1]]) << 8
            | uint32_t(table[index[4 * i]]) << 16 | 0xFF000000u;
        std::memcpy(d + 4 * i, &word, sizeof word);
    }
}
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
        // Most of a picture's blocks are fully covered, every alpha at least 1: divisors of 1 and an alpha of 255, so
        // only the colour's indices and lookups remain.
        int covered = 0;
        for (int i = 0; i < m; ++i)
            covered += s[4 * i + 3] >= 1.0f ? 1 : 0;
        if (covered == m) {
            for (int i = 0; i < 4 * m; ++i)
                index[i] = encodeIndex(s[i]);
            storeOpaque(index, m, table, d);
            continue;
        }
        // Every pixel as packPixel stores it, but with the arithmetic in vector passes and only the table lookups
        // one by one. A clear pixel's alpha is 0, which clears its colour too; one whose alpha is at least 1 keeps
        // its colour unscaled.
        // The choices pick operands, not operations (a divisor of 1 where the alpha is not partial, an alpha of 1
        // or 0 to round where it is out of range), so that nothing that may trap is conditional and the passes run
        // as vectors.
        for (int i = 0; i < m; ++i) {
            const float a = s[4 * i + 3];
            const bool positive = a > 0.0f, opaque = a >= 1.0f, partial = positive & !opaque;
            const float covered = opaque ? 1.0f : (partial ? a : 0.0f);
            alpha8[i] = int32_t(covered * 255.0f + 0.5f);
            inverse[i] = (1.0f / (partial ? a : 1.0f)) * (positive ? 1.0f : 0.0f);
        }
        int full = 0, clear = 0;
        for (int i = 0; i < m; ++i) {
            full += alpha8[i] == 255 ? 1 : 0;
            clear += inverse[i] == 0.0f ? 1 : 0;
        }
        if (clear == m) {
            std::fill(d, d + 4 * m, uint8_t(0));
            continue;
        }
        for (int i = 0; i < m; ++i)
            for (int c = 0; c < 4; ++c)
                index[4 * i + c] = encodeIndex(s[4 * i + c] * inverse[i]);
        if (full == m) {
            storeOpaque(index, m, table, d);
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
