#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

void encodedCurve(float* rgba, int n, const std::vector<float>& table)
{
    const int last = int(table.size()) - 1;
    if (last < 1)
        return;
    const float scale = float(last);
    const float slopeLow = (table[1] - table[0]) * scale;
    const float slopeHigh = (table[size_t(last)] - table[size_t(last - 1)]) * scale;
    auto curve = [&](float v) {
        float p = fastLinearToSrgb(v);
        float out;
        if (p <= 0.0f)
            out = table[0] + p * slopeLow;
        else if (p >= 1.0f)
            out = table[size_t(last)] + (p - 1.0f) * slopeHigh;
        else {
            float f = p * scale;
            int i = int(f);
            if (i >= last)
                i = last - 1;
            float t = f - float(i);
            out = table[size_t(i)] + t * (table[size_t(i) + 1] - table[size_t(i)]);
        }
        return fastSrgbToLinear(out);
    };
    for (int i = 0; i < n; ++i) {
        float* p = rgba + 4 * i;
        if (p[3] <= 0.0f)
            continue;
        unpremultiply(p);
        p[0] = curve(p[0]);
        p[1] = curve(p[1]);
        p[2] = curve(p[2]);
        premultiply(p);
    }
}

} // namespace qv::kernels
