/*
 * Applies a function to the colour channels through a table, calling the function itself just for
 * values outside 0 to 1. Pixels go in blocks: a block that is wholly opaque and in range takes a
 * plain lookup loop, while others are unpremultiplied, curved and premultiplied again pixel by
 * pixel.
 */
#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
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
        // Entries sit at squares, matching the square root taken in tabulated(), so they crowd
        // towards 0: the middle of the table holds f(0.25).
        double t = double(i) / ChannelCurve::kSize;
        curve.table[size_t(i)] = f(float(t * t), context);
    }
    return curve;
}

namespace {

constexpr int kBlock = 64;

inline float tabulated(float v, const float* table, bool nearest)
{
    float f = std::sqrt(v) * float(ChannelCurve::kSize);
    // At v = 1 this rounds to kSize, the extra last entry.
    if (nearest)
        return table[int(f + 0.5f)];
    int i = int(f);
    // At v = 1 the index steps back one, so t becomes 1 and the last entry is returned without
    // reading past it.
    i = i < ChannelCurve::kSize ? i : ChannelCurve::kSize - 1;
    float t = f - float(i);
    return table[i] + t * (table[i + 1] - table[i]);
}

template<bool Nearest> inline void tabulateBlock(float* __restrict s, int count, const float* __restrict table)
{
    // Alpha (1 here) goes through the table too and is then kept as it was.
    for (int j = 0; j < count; ++j) {
        float v = s[j];
        float r = tabulated(v, table, Nearest);
        s[j] = (j & 3) == 3 ? v : r;
    }
}

} // namespace

QV_KERNEL_CLONES void channelCurve(float* rgba, int n, const ChannelCurve& curve)
{
    const float* table = curve.table.data();
    auto apply = [&](float v) {
        // Negated so that NaN also goes to the exact function and never becomes a table index.
        if (!(v >= 0.0f && v <= 1.0f))
            return curve.exact(v, curve.context);
        return tabulated(v, table, curve.nearest);
    };
    for (int base = 0; base < n; base += kBlock) {
        const int m = std::min(kBlock, n - base);
        float* s = rgba + 4 * size_t(base);
        // Opaque pixels inside the table's range need neither the alpha brackets nor the exact function.
        bool simple = true;
        for (int i = 0; i < m; ++i) {
            const float* p = s + 4 * i;
            simple &= (p[3] == 1.0f) & (p[0] >= 0.0f) & (p[0] <= 1.0f) & (p[1] >= 0.0f) & (p[1] <= 1.0f)
                & (p[2] >= 0.0f) & (p[2] <= 1.0f);
        }
        if (simple) {
            if (curve.nearest)
                tabulateBlock<true>(s, 4 * m, table);
            else
                tabulateBlock<false>(s, 4 * m, table);
            continue;
        }
        for (int i = 0; i < m; ++i) {
            float* p = s + 4 * i;
            if (p[3] <= 0.0f)
                continue;
            unpremultiply(p);
            p[0] = apply(p[0]);
            p[1] = apply(p[1]);
            p[2] = apply(p[2]);
            premultiply(p);
        }
    }
}

} // namespace qv::kernels
