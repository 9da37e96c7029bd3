/*
 * Applies the sRGB curve in either direction to a span in place, on straight colour because the
 * curve is not linear.
 */
#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

void transferCurve(float* rgba, int n, bool toLinear)
{
    for (int i = 0; i < n; ++i) {
        float* p = rgba + 4 * i;
        if (p[3] <= 0.0f)
            continue;
        unpremultiply(p);
        for (int c = 0; c < 3; ++c)
            p[c] = toLinear ? fastSrgbToLinear(p[c]) : fastLinearToSrgb(p[c]);
        premultiply(p);
    }
}

} // namespace qv::kernels
