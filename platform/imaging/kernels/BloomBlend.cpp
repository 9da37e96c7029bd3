#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

QV_KERNEL_CLONES void bloomBlend(float* __restrict rgba, const float* __restrict glow, int n, float intensity)
{
    // Screen works on premultiplied values directly, alpha included, so the glow also spreads past the edges.
    for (int i = 0; i < 4 * n; ++i) {
        float g = glow[i] * intensity;
        rgba[i] = rgba[i] + g - rgba[i] * g;
    }
}

} // namespace qv::kernels
