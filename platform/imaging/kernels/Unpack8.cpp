/*
 * Decodes rows of 8-bit sRGB pixels into linear premultiplied RGBA floats, swapping blue and red
 * on the way. Grey and BGRX rows have no alpha to read and take one direct loop. The two BGRA
 * layouts go in blocks: opaque8 tests each block, and one that is not fully opaque is decoded
 * pixel by pixel.
 */
#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qv::kernels {

namespace {

// Inlined into each of the kernel's builds, so the lookups vectorise for its unit.
inline __attribute__((always_inline)) void unpackOpaque(
    const uint8_t* __restrict src, int n, const float* lin, float* __restrict dst)
{
    for (int i = 0; i < n; ++i) {
        dst[4 * i] = lin[src[4 * i + 2]];
        dst[4 * i + 1] = lin[src[4 * i + 1]];
        dst[4 * i + 2] = lin[src[4 * i]];
        dst[4 * i + 3] = 1.0f;
    }
}

void unpackPixel(const uint8_t* p, bool premultiplied, const float* lin, float* q)
{
    unsigned a = p[3];
    if (a == 255) {
        q[0] = lin[p[2]];
        q[1] = lin[p[1]];
        q[2] = lin[p[0]];
        q[3] = 1.0f;
    } else if (a == 0) {
        // Colour bytes left under a zero alpha are dropped, which also keeps the divisions below
        // from dividing by zero.
        q[0] = q[1] = q[2] = q[3] = 0.0f;
    } else {
        // The colour is stored sRGB-encoded (and premultiplied there); recover it, decode, premultiply in light.
        unsigned b = p[0], g = p[1], r = p[2];
        if (premultiplied) {
            // Rounded division by alpha: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            // The clamp keeps a colour larger than its alpha inside the 256-entry table.
            b = std::min(255u, (b * 255 + a / 2) / a);
            g = std::min(255u, (g * 255 + a / 2) / a);
            r = std::min(255u, (r * 255 + a / 2) / a);
        }
        float fa = float(a) / 255.0f;
        q[0] = lin[r] * fa;
        q[1] = lin[g] * fa;
        q[2] = lin[b] * fa;
        q[3] = fa;
    }
}

} // namespace

QV_KERNEL_CLONES bool opaque8(const uint8_t* __restrict src, int n)
{
    // The AND keeps a bit only if every pixel has it, so a single alpha of 254 makes the result
    // false. An empty span gives true.
    uint32_t all = 0xffffffffu;
    for (int i = 0; i < n; ++i) {
        uint32_t word;
        std::memcpy(&word, src + 4 * size_t(i), sizeof word);
        all &= word;
    }
    return (all >> 24) == 0xffu;
}

QV_KERNEL_CLONES void unpack8(const uint8_t* __restrict src, Layout8 layout, int n, float* __restrict dst)
{
    const float* lin = srgb8ToLinearTable();
    switch (layout) {
    case Layout8::Grey:
        for (int i = 0; i < n; ++i) {
            float v = lin[src[i]];
            dst[4 * i] = v;
            dst[4 * i + 1] = v;
            dst[4 * i + 2] = v;
            dst[4 * i + 3] = 1.0f;
        }
        return;
    case Layout8::BGRX:
        // The fourth byte is never read; alpha is written as 1 whatever it holds.
        unpackOpaque(src, n, lin, dst);
        return;
    case Layout8::StraightBGRA:
    case Layout8::PremultipliedBGRA:
        break;
    }
    const bool premultiplied = layout == Layout8::PremultipliedBGRA;
    // One translucent pixel costs only its own block the fast path.
    constexpr int kBlock = 64;
    for (int base = 0; base < n; base += kBlock) {
        const int m = std::min(kBlock, n - base);
        const uint8_t* p = src + 4 * size_t(base);
        float* q = dst + 4 * size_t(base);
        // Opaque runs, the common case, read as plain lookups without a branch per pixel.
        if (opaque8(p, m)) {
            unpackOpaque(p, m, lin, q);
            continue;
        }
        for (int i = 0; i < m; ++i)
            unpackPixel(p + 4 * i, premultiplied, lin, q + 4 * i);
    }
}

} // namespace qv::kernels
