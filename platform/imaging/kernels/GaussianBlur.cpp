#include "platform/imaging/kernels/Kernels.h"

#include <cmath>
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

QV_KERNEL_CLONES void convolveRow(
    const float* __restrict src, float* __restrict dst, int dstWidth, const std::vector<float>& taps)
{
    // One tap at a time over the whole row: each pass is a plain multiply-add over contiguous floats.
    const int length = 4 * dstWidth;
    const float w0 = taps[0];
    for (int i = 0; i < length; ++i)
        dst[i] = w0 * src[i];
    for (size_t k = 1; k < taps.size(); ++k) {
        const float w = taps[k];
        const float* s = src + 4 * k;
        for (int i = 0; i < length; ++i)
            dst[i] += w * s[i];
    }
}

QV_KERNEL_CLONES void convolveColumns(
    const float* const* rows, float* __restrict dst, int count, const std::vector<float>& taps)
{
    const float w0 = taps[0];
    const float* r0 = rows[0];
    for (int i = 0; i < count; ++i)
        dst[i] = w0 * r0[i];
    for (size_t k = 1; k < taps.size(); ++k) {
        const float w = taps[k];
        const float* __restrict r = rows[k];
        for (int i = 0; i < count; ++i)
            dst[i] += w * r[i];
    }
}

QV_KERNEL_CLONES void accumulateBox(
    const float* __restrict src, int srcStride, int rows, float* __restrict dst, int dstWidth, int factor)
{
    for (int j = 0; j < rows; ++j) {
        const float* s = src + size_t(srcStride) * size_t(j);
        for (int x = 0; x < dstWidth; ++x) {
            const float* sp = s + 4 * x * factor;
            float acc[4] = { 0, 0, 0, 0 };
            for (int i = 0; i < factor; ++i)
                for (int c = 0; c < 4; ++c)
                    acc[c] += sp[4 * i + c];
            for (int c = 0; c < 4; ++c)
                dst[4 * x + c] += acc[c];
        }
    }
}

QV_KERNEL_CLONES void upsampleRow(const float* row0, const float* row1, float ty, const int* columns,
    const float* fractions, int n, float* __restrict out)
{
    using Pixel = float __attribute__((vector_size(16)));
    auto load = [](const float* p) {
        Pixel v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const float wy0 = 1.0f - ty, wy1 = ty;
    for (int i = 0; i < n; ++i) {
        const int x0 = columns[2 * i], x1 = columns[2 * i + 1];
        const float tx = fractions[i];
        Pixel acc = (wy0 * (1.0f - tx)) * load(row0 + 4 * x0);
        acc += (wy0 * tx) * load(row0 + 4 * x1);
        acc += (wy1 * (1.0f - tx)) * load(row1 + 4 * x0);
        acc += (wy1 * tx) * load(row1 + 4 * x1);
        std::memcpy(out + 4 * size_t(i), &acc, sizeof acc);
    }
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
