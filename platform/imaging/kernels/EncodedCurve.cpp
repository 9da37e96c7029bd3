/*
 * Looks up a linear value in a table spaced evenly over sRGB-encoded values, extending the end
 * segments in a straight line beyond 0 and 1.
 */
#include "platform/imaging/kernels/Kernels.h"

namespace qv::kernels {

float encodedCurveValue(float v, const std::vector<float>& table)
{
    const int last = int(table.size()) - 1;
    if (last < 1)
        return v;
    const float scale = float(last);
    float p = linearToSrgb(v);
    float out;
    if (p <= 0.0f)
        out = table[0] + p * (table[1] - table[0]) * scale;
    else if (p >= 1.0f)
        out = table[size_t(last)] + (p - 1.0f) * (table[size_t(last)] - table[size_t(last - 1)]) * scale;
    else {
        // With 5 entries, p = 0.6 gives f = 2.4: 0.4 of the way from entry 2 to entry 3.
        float f = p * scale;
        int i = int(f);
        if (i >= last)
            i = last - 1;
        float t = f - float(i);
        out = table[size_t(i)] + t * (table[size_t(i) + 1] - table[size_t(i)]);
    }
    return srgbToLinear(out);
}

} // namespace qv::kernels
