#include "platform/imaging/kernels/Kernels.h"

#include <cmath>

namespace qv::kernels {

void packPremultipliedBGRA8(const float* src, int n, uint8_t* dst)
{
    for (int i = 0; i < n; ++i) {
        const float* p = src + 4 * i;
        uint8_t* q = dst + 4 * i;
        float a = p[3];
        if (!(a > 0.0f)) {
            q[0] = q[1] = q[2] = q[3] = 0;
            continue;
        }
        if (a >= 1.0f) {
            q[0] = linearToSrgb8(p[2]);
            q[1] = linearToSrgb8(p[1]);
            q[2] = linearToSrgb8(p[0]);
            q[3] = 255;
            continue;
        }
        // Encode the straight colour, then premultiply in the encoded domain as 8-bit bitmaps store it.
        float inv = 1.0f / a;
        unsigned a8 = unsigned(a * 255.0f + 0.5f);
        auto channel = [&](float c) { return uint8_t((unsigned(linearToSrgb8(c * inv)) * a8 + 127) / 255); };
        q[0] = channel(p[2]);
        q[1] = channel(p[1]);
        q[2] = channel(p[0]);
        q[3] = uint8_t(a8);
    }
}

} // namespace qv::kernels
