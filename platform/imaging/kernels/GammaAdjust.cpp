/*
 * Raises unpremultiplied colour to a power, mirroring negatives to keep their sign: -0.5 at power
 * 2 gives about -0.25.
 */
#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

void gammaAdjust(float* rgba, int n, float power)
{
    auto apply = [power](float v) { return v < 0.0f ? -fastPow(-v, power) : fastPow(v, power); };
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
