#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

QV_KERNEL_CLONES void colorMatrix(float* __restrict rgba, int n, const float m[12])
{
    // Linear in premultiplied colour, so no unpremultiply: the offset scales with alpha instead.
    const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8],
                m9 = m[9], m10 = m[10], m11 = m[11];
    for (int i = 0; i < n; ++i) {
        float* p = rgba + 4 * i;
        float r = p[0], g = p[1], b = p[2], a = p[3];
        p[0] = m0 * r + m1 * g + m2 * b + m3 * a;
        p[1] = m4 * r + m5 * g + m6 * b + m7 * a;
        p[2] = m8 * r + m9 * g + m10 * b + m11 * a;
    }
}

} // namespace qv::kernels
