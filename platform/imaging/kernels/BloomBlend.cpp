#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

void bloomBlend(float* rgba, const float* glow, int n, float intensity)
{
    // Screen works on premultiplied values directly, alpha included, so the glow also spreads past the edges.
    for (int i = 0; i < 4 * n; ++i) {
        float g = glow[i] * intensity;
        rgba[i] = rgba[i] + g - rgba[i] * g;
    }
}

} // namespace qv::kernels
