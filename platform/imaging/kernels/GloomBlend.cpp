#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

void gloomBlend(float* rgba, const float* glow, int n, float intensity)
{
    for (int i = 0; i < n; ++i) {
        float* p = rgba + 4 * i;
        const float* g = glow + 4 * i;
        if (p[3] <= 0.0f)
            continue;
        float inv = g[3] > 0.0f ? 1.0f / g[3] : 0.0f;
        for (int c = 0; c < 3; ++c)
            p[c] *= (1.0f - intensity) + intensity * (g[c] * inv);
    }
}

} // namespace qv::kernels
