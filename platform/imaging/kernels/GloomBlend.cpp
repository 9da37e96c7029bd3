/*
 * Scales the image's colour in place, channel by channel; alpha is only read, so coverage stays as
 * it was.
 */
#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

QV_KERNEL_CLONES void gloomBlend(float* __restrict rgba, const float* __restrict glow, int n, float intensity)
{
    for (int i = 0; i < n; ++i) {
        float* p = rgba + 4 * i;
        const float* g = glow + 4 * i;
        // Where the glow is clear this is 0, leaving k = 1 - intensity: 0.75 at intensity 0.25.
        float inv = g[3] > 0.0f ? 1.0f / g[3] : 0.0f;
        // Transparent pixels stay as they are.
        float keep = p[3] <= 0.0f ? 1.0f : 0.0f;
        for (int c = 0; c < 3; ++c) {
            float k = (1.0f - intensity) + intensity * (g[c] * inv);
            p[c] = keep != 0.0f ? p[c] : p[c] * k;
        }
    }
}

} // namespace qv::kernels
