// Floating point never traps here; saying so lets the compiler turn the selects of the tone functions into vector
// blends instead of branches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-trapping-math")
#endif

#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>

namespace qv::kernels {

namespace {

constexpr int kBlock = 64;

// The factor that takes a pixel of luminance `lum` to its new tone.
inline float toneFactor(float lum, float shadowAmount, float pull)
{
    float p = fastLinearToSrgb(lum);
    float q = p > 1.0f ? 1.0f : p;
    float inv = 1.0f - q;
    float target = p + shadowAmount * q * inv * inv - pull * q * q * inv;
    float k = fastSrgbToLinear(target) / lum;
    return lum > 1e-7f ? k : 1.0f;
}

} // namespace

QV_KERNEL_CLONES void highlightShadow(float* rgba, int n, float highlightAmount, float shadowAmount)
{
    // On encoded luminance p: p + s p (1-p)^2 lifts (s > 0) or deepens (s < 0) the shadows, and
    // p - (1-h) p^2 (1-p) pulls highlights down; both keep 0 and 1 and stay monotonic for s in -1..1, h in 0..1.
    const float pull = 1.0f - highlightAmount;
    float factor[kBlock];
    for (int base = 0; base < n; base += kBlock) {
        const int m = std::min(kBlock, n - base);
        float* s = rgba + 4 * size_t(base);
        bool opaque = true;
        for (int i = 0; i < m; ++i)
            opaque &= s[4 * i + 3] == 1.0f;
        if (opaque) {
            // Straight colour already: the factors in one vector pass, then the scaling.
            for (int i = 0; i < m; ++i) {
                const float* px = s + 4 * i;
                float lum = 0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2];
                factor[i] = toneFactor(lum, shadowAmount, pull);
            }
            for (int i = 0; i < m; ++i) {
                float* px = s + 4 * i;
                px[0] *= factor[i];
                px[1] *= factor[i];
                px[2] *= factor[i];
            }
            continue;
        }
        for (int i = 0; i < m; ++i) {
            float* px = s + 4 * i;
            if (px[3] <= 0.0f)
                continue;
            unpremultiply(px);
            float lum = 0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2];
            if (lum > 1e-7f) {
                float k = toneFactor(lum, shadowAmount, pull);
                px[0] *= k;
                px[1] *= k;
                px[2] *= k;
            }
            premultiply(px);
        }
    }
}

} // namespace qv::kernels
