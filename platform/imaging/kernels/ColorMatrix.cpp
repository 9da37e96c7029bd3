#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

void colorMatrix(float* rgba, int n, const float m[12])
{
    // Linear in premultiplied colour, so no unpremultiply: the offset scales with alpha instead.
    for (int i = 0; i < n; ++i) {
        float* p = rgba + 4 * i;
        float r = p[0], g = p[1], b = p[2], a = p[3];
        p[0] = m[0] * r + m[1] * g + m[2] * b + m[3] * a;
        p[1] = m[4] * r + m[5] * g + m[6] * b + m[7] * a;
        p[2] = m[8] * r + m[9] * g + m[10] * b + m[11] * a;
    }
}

} // namespace qv::kernels
