#include "platform/imaging/kernels/Kernels.h"

#include "platform/imaging/ConvolutionSums.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qv::kernels {

std::vector<float> gaussianTaps(float sigma, int radius)
{
    std::vector<float> taps(size_t(2 * radius + 1));
    double sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        double w = sigma > 0 ? std::exp(-0.5 * double(k) * double(k) / (double(sigma) * double(sigma))) : (k == 0);
        taps[size_t(k + radius)] = float(w);
        sum += w;
    }
    for (auto& t : taps)
        t = float(double(t) / sum);
    return taps;
}

namespace {

// The vectors never cross a call boundary of another unit: their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

// Sixty-four floats of running sums stay in registers over all the taps, so each tap costs one load per float
// instead of a load and a store of the partial sums as well.
using Lane = float __attribute__((vector_size(32)));
constexpr int kLanes = 8;
constexpr int kChunk = 8 * kLanes;

inline Lane loadLane(const float* p)
{
    Lane v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeLane(float* p, Lane v) { std::memcpy(p, &v, sizeof v); }

// dst[i] = sum_k taps[k] * source(k)[i], summed in tap order for every float, as the plain loop sums.
template<typename Source>
inline void tapSums(Source source, float* __restrict dst, int count, const std::vector<float>& taps)
{
    const size_t n = taps.size();
    int base = 0;
    for (; base + kChunk <= count; base += kChunk) {
        Lane acc[8];
        const float w0 = taps[0];
        const float* s0 = source(0) + base;
        for (int l = 0; l < 8; ++l)
            acc[l] = w0 * loadLane(s0 + l * kLanes);
        for (size_t k = 1; k < n; ++k) {
            const float w = taps[k];
            const float* s = source(k) + base;
            for (int l = 0; l < 8; ++l)
                acc[l] += w * loadLane(s + l * kLanes);
        }
        for (int l = 0; l < 8; ++l)
            storeLane(dst + base + l * kLanes, acc[l]);
    }
    if (base == count)
        return;
    const float w0 = taps[0];
    const float* s0 = source(0);
    for (int i = base; i < count; ++i)
        dst[i] = w0 * s0[i];
    for (size_t k = 1; k < n; ++k) {
        const float w = taps[k];
        const float* s = source(k);
        for (int i = base; i < count; ++i)
            dst[i] += w * s[i];
    }
}

// kBlockRows output rows of the pass down the columns, over kBlockLanes lanes from float `base`: each source row is
// loaded once for every output row it feeds, and every output still sums its taps in tap order. Inlined into each of
// the kernel's builds, so that it fuses as that build does.
constexpr int kBlockRows = 4;
constexpr int kBlockLanes = 4;

inline __attribute__((always_inline)) void columnBlock(
    const float* src, size_t stride, float* __restrict dst, size_t dstStride, int base, const std::vector<float>& taps)
{
    const int n = int(taps.size());
    Lane acc[kBlockRows][kBlockLanes];
    // Each sum starts as its first product on its own, as the one-row pass starts it: a product shared by a start
    // and an addition would not be fused into the addition.
    for (int j = 0; j < kBlockRows; ++j) {
        const float* s = src + size_t(j) * stride + base;
        for (int l = 0; l < kBlockLanes; ++l)
            acc[j][l] = taps[0] * loadLane(s + l * kLanes);
    }
    for (int r = 1; r < n + kBlockRows - 1; ++r) {
        const float* s = src + size_t(r) * stride + base;
        Lane v[kBlockLanes];
        for (int l = 0; l < kBlockLanes; ++l)
            v[l] = loadLane(s + l * kLanes);
#pragma GCC unroll 4
        for (int j = 0; j < kBlockRows; ++j) {
            const int k = r - j;
            if (k < 1 || k >= n)
                continue;
            const float w = taps[size_t(k)];
            for (int l = 0; l < kBlockLanes; ++l)
                acc[j][l] += w * v[l];
        }
    }
    for (int j = 0; j < kBlockRows; ++j)
        for (int l = 0; l < kBlockLanes; ++l)
            storeLane(dst + size_t(j) * dstStride + base + l * kLanes, acc[j][l]);
}

} // namespace

QV_KERNEL_CLONES void convolveColumnRows(const float* src, size_t stride, int rows, float* __restrict dst,
    size_t dstStride, int count, const std::vector<float>& taps)
{
    constexpr int kBlock = kBlockLanes * kLanes;
    // The block's sums fit in 256-bit registers; where the plain build runs, rows one by one are faster.
#ifdef QV_NO_TARGET_CLONES
    constexpr bool wide = false;
#else
    static const bool wide = convolution::supports(convolution::VectorPath::AVX2);
#endif
    const int blocked = wide ? count - count % kBlock : 0;
    int y = 0;
    for (; wide && y + kBlockRows <= rows; y += kBlockRows)
        for (int base = 0; base < blocked; base += kBlock)
            columnBlock(src + size_t(y) * stride, stride, dst + size_t(y) * dstStride, dstStride, base, taps);
    // What the blocks leave, rows below a whole block and floats beyond the last, one row at a time.
    for (int row = 0; row < rows; ++row) {
        const int from = row < y ? blocked : 0;
        if (from == count)
            continue;
        const float* s = src + size_t(row) * stride + from;
        tapSums(
            [s, stride](size_t k) { return s + k * stride; }, dst + size_t(row) * dstStride + from, count - from, taps);
    }
}

QV_KERNEL_CLONES void convolveRow(
    const float* __restrict src, float* __restrict dst, int dstWidth, const std::vector<float>& taps)
{
    tapSums([src](size_t k) { return src + 4 * k; }, dst, 4 * dstWidth, taps);
}

QV_KERNEL_CLONES void accumulateBox(
    const float* __restrict src, int srcStride, int rows, float* __restrict dst, int dstWidth, int factor)
{
    using Pixel = float __attribute__((vector_size(16)));
    auto load = [](const float* p) {
        Pixel v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    for (int j = 0; j < rows; ++j) {
        const float* s = src + size_t(srcStride) * size_t(j);
        // A cell's sum starts from its first pixel rather than from zero: the two differ at most in the sign of
        // a zero, which dst (never -0) absorbs.
        for (int x = 0; x < dstWidth; ++x) {
            const float* sp = s + 4 * size_t(x) * size_t(factor);
            Pixel acc = load(sp);
            for (int i = 1; i < factor; ++i)
                acc += load(sp + 4 * i);
            Pixel sum = load(dst + 4 * size_t(x)) + acc;
            std::memcpy(dst + 4 * size_t(x), &sum, sizeof sum);
        }
    }
}

QV_KERNEL_CLONES void accumulateBoxOpaque8(
    const uint8_t* __restrict src, int dstWidth, int factor, float* __restrict dst)
{
    const float* lin = srgb8ToLinearTable();
    // The same additions as accumulateBox makes over unpack8's floats of these pixels, in the same order.
    for (int x = 0; x < dstWidth; ++x) {
        const uint8_t* p = src + 4 * size_t(x) * size_t(factor);
        float r = lin[p[2]], g = lin[p[1]], b = lin[p[0]], a = 1.0f;
        for (int i = 1; i < factor; ++i) {
            r += lin[p[4 * i + 2]];
            g += lin[p[4 * i + 1]];
            b += lin[p[4 * i]];
            a += 1.0f;
        }
        float* d = dst + 4 * size_t(x);
        d[0] += r;
        d[1] += g;
        d[2] += b;
        d[3] += a;
    }
}

QV_KERNEL_CLONES void upsampleRow(const float* __restrict row0, const float* __restrict row1, float ty,
    const UpsampleColumns& columns, float* __restrict mixed, int n, float* __restrict out)
{
    // Down first, over the reduced width only: each output pixel then blends two neighbours instead of four.
    const float wy0 = 1.0f - ty, wy1 = ty;
    for (int i = 0; i < 4 * columns.cells; ++i)
        mixed[i] = wy0 * row0[i] + wy1 * row1[i];
    using Pixel = float __attribute__((vector_size(16)));
    auto load = [](const float* p) {
        Pixel v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const int* index = columns.indices.data();
    const float* fraction = columns.fractions.data();
    auto blend = [&](int i) {
        const float tx = fraction[i];
        const Pixel acc = (1.0f - tx) * load(mixed + 4 * index[2 * i]) + tx * load(mixed + 4 * index[2 * i + 1]);
        std::memcpy(out + 4 * size_t(i), &acc, sizeof acc);
    };
    const int from = std::clamp(columns.steadyFrom, 0, n), to = std::clamp(columns.steadyTo, from, n);
    for (int i = 0; i < from; ++i)
        blend(i);
    // Where the pattern repeats, each phase of it is one weight pair stepping a pixel at a time: no lookups.
    const int period = columns.period;
    for (int r = 0; r < std::min(period, to - from); ++r) {
        const int i0 = from + r;
        const float tx = fraction[i0], sx = 1.0f - tx;
        const float* m = mixed + 4 * index[2 * i0];
        float* o = out + 4 * size_t(i0);
        const int count = (to - i0 + period - 1) / period;
        for (int k = 0; k < count; ++k) {
            const Pixel acc = sx * load(m + 4 * k) + tx * load(m + 4 * k + 4);
            std::memcpy(o + 4 * size_t(k) * size_t(period), &acc, sizeof acc);
        }
    }
    for (int i = to; i < n; ++i)
        blend(i);
}

namespace {

template<bool Clamp> void sample(const float* src, int w, int h, float u, float v, float* out)
{
    if (!(u > -1e8f && u < 1e8f && v > -1e8f && v < 1e8f)) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    float fx = u - 0.5f, fy = v - 0.5f;
    float x0f = std::floor(fx), y0f = std::floor(fy);
    float tx = fx - x0f, ty = fy - y0f;
    int x0 = int(x0f), y0 = int(y0f);
    float acc[4] = { 0, 0, 0, 0 };
    for (int j = 0; j < 2; ++j) {
        int y = y0 + j;
        float wy = j ? ty : 1.0f - ty;
        if (Clamp)
            y = y < 0 ? 0 : (y >= h ? h - 1 : y);
        else if (y < 0 || y >= h)
            continue;
        for (int i = 0; i < 2; ++i) {
            int x = x0 + i;
            float wgt = wy * (i ? tx : 1.0f - tx);
            if (Clamp)
                x = x < 0 ? 0 : (x >= w ? w - 1 : x);
            else if (x < 0 || x >= w)
                continue;
            const float* p = src + 4 * (size_t(y) * size_t(w) + size_t(x));
            for (int c = 0; c < 4; ++c)
                acc[c] += wgt * p[c];
        }
    }
    for (int c = 0; c < 4; ++c)
        out[c] = acc[c];
}

} // namespace

void sampleBilinear(const float* src, int w, int h, float u, float v, float* out)
{
    sample<false>(src, w, h, u, v, out);
}

void sampleBilinearClamped(const float* src, int w, int h, float u, float v, float* out)
{
    sample<true>(src, w, h, u, v, out);
}

} // namespace qv::kernels
