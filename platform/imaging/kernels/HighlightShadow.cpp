#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

void highlightShadow(float* rgba, int n, float highlightAmount, float shadowAmount)
{
    // On encoded luminance p: p + s p (1-p)^2 lifts (s > 0) or deepens (s < 0) the shadows, and
    // p - (1-h) p^2 (1-p) pulls highlights down; both keep 0 and 1 and stay monotonic for s in -1..1, h in 0..1.
    const float pull = 1.0f - highlightAmount;
    for (int i = 0; i < n; ++i) {
        float* px = rgba + 4 * i;
        if (px[3] <= 0.0f)
            continue;
        unpremultiply(px);
        float lum = 0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2];
        if (lum > 1e-7f) {
            float p = fastLinearToSrgb(lum);
            float q = p > 1.0f ? 1.0f : p;
            float inv = 1.0f - q;
            float target = p + shadowAmount * q * inv * inv - pull * q * q * inv;
            float k = fastSrgbToLinear(target) / lum;
            px[0] *= k;
            px[1] *= k;
            px[2] *= k;
        }
        premultiply(px);
    }
}

} // namespace qv::kernels
