#include "platform/imaging/kernels/Kernels.h"

#include <cmath>

namespace qv::kernels {

void posterize(float* rgba, int n, float levels)
{
    // Steps are even in the encoded domain, where they look even.
    const float steps = levels - 1.0f;
    auto apply = [steps](float v) {
        float p = fastLinearToSrgb(v);
        p = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
        return srgbToLinear(std::floor(p * steps + 0.5f) / steps);
    };
    for (int i = 0; i < n; ++i) {
        float* p = rgba + 4 * i;
        if (p[3] <= 0.0f)
            continue;
        unpremultiply(p);
        p[0] = apply(p[0]);
        p[1] = apply(p[1]);
        p[2] = apply(p[2]);
        premultiply(p);
    }
}

} // namespace qv::kernels
