#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
#include <cmath>

namespace qv::kernels {

QV_KERNEL_CLONES void vignette(float* rgba, int n, int x, int y, const VignetteParams& v)
{
    // Full light within radius * (1 - falloff) of the centre, fading with a smoothstep to (1 - intensity) at
    // radius * (1 + falloff). Only colour scales: a vignette darkens, it does not fade to transparent.
    const float inner = v.radius * (1.0f - v.falloff);
    const float outer = v.radius * (1.0f + v.falloff);
    const float span = outer - inner;
    const float dy = float(y) + 0.5f - v.centerY;
    constexpr int kBlock = 64;
    float factor[kBlock];
    for (int base = 0; base < n; base += kBlock) {
        const int m = std::min(kBlock, n - base);
        for (int i = 0; i < m; ++i) {
            float dx = float(x + base + i) + 0.5f - v.centerX;
            float d = std::sqrt(dx * dx + dy * dy);
            float t = span > 0.0f ? (d - inner) / span : (d > inner ? 1.0f : 0.0f);
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            float k = 1.0f - v.intensity * t * t * (3.0f - 2.0f * t);
            factor[i] = k > 0.0f ? k : 0.0f;
        }
        float* s = rgba + 4 * size_t(base);
        for (int i = 0; i < m; ++i) {
            s[4 * i] *= factor[i];
            s[4 * i + 1] *= factor[i];
            s[4 * i + 2] *= factor[i];
        }
    }
}

} // namespace qv::kernels
