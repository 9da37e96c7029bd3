#include "platform/imaging/kernels/Kernels.h"

#include <cmath>

namespace qv::kernels {

ChannelCurve makeChannelCurve(float (*f)(float, const void*), const void* context, bool nearest)
{
    ChannelCurve curve;
    curve.exact = f;
    curve.context = context;
    curve.nearest = nearest;
    curve.table.resize(ChannelCurve::kSize + 1);
    for (int i = 0; i <= ChannelCurve::kSize; ++i) {
        double t = double(i) / ChannelCurve::kSize;
        curve.table[size_t(i)] = f(float(t * t), context);
    }
    return curve;
}

void channelCurve(float* rgba, int n, const ChannelCurve& curve)
{
    const float* table = curve.table.data();
    const float scale = float(ChannelCurve::kSize);
    auto apply = [&](float v) {
        if (!(v >= 0.0f && v <= 1.0f))
            return curve.exact(v, curve.context);
        float f = std::sqrt(v) * scale;
        if (curve.nearest)
            return table[int(f + 0.5f)];
        int i = int(f);
        i = i < ChannelCurve::kSize ? i : ChannelCurve::kSize - 1;
        float t = f - float(i);
        return table[i] + t * (table[i + 1] - table[i]);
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
