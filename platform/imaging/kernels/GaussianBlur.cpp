#include "platform/imaging/kernels/Kernels.h"

#include <cmath>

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

void convolveRow(const float* src, float* dst, int dstWidth, const std::vector<float>& taps)
{
    const int count = int(taps.size());
    for (int x = 0; x < dstWidth; ++x) {
        float r = 0, g = 0, b = 0, a = 0;
        const float* s = src + 4 * x;
        for (int k = 0; k < count; ++k) {
            float w = taps[size_t(k)];
            r += w * s[4 * k];
            g += w * s[4 * k + 1];
            b += w * s[4 * k + 2];
            a += w * s[4 * k + 3];
        }
        float* d = dst + 4 * x;
        d[0] = r;
        d[1] = g;
        d[2] = b;
        d[3] = a;
    }
}

void convolveColumns(const float* const* rows, float* dst, int count, const std::vector<float>& taps)
{
    const float w0 = taps[0];
    const float* r0 = rows[0];
    for (int i = 0; i < count; ++i)
        dst[i] = w0 * r0[i];
    for (size_t k = 1; k < taps.size(); ++k) {
        const float w = taps[k];
        const float* r = rows[k];
        for (int i = 0; i < count; ++i)
            dst[i] += w * r[i];
    }
}

void downsampleBox(const float* src, int srcStride, float* dst, int dstWidth, int dstHeight, int factor)
{
    const float norm = 1.0f / float(factor * factor);
    for (int y = 0; y < dstHeight; ++y) {
        float* d = dst + size_t(4) * size_t(y) * size_t(dstWidth);
        for (int i = 0; i < 4 * dstWidth; ++i)
            d[i] = 0;
        for (int j = 0; j < factor; ++j) {
            const float* s = src + size_t(srcStride) * size_t(y * factor + j);
            for (int x = 0; x < dstWidth; ++x) {
                const float* sp = s + 4 * x * factor;
                float acc[4] = { 0, 0, 0, 0 };
                for (int i = 0; i < factor; ++i)
                    for (int c = 0; c < 4; ++c)
                        acc[c] += sp[4 * i + c];
                for (int c = 0; c < 4; ++c)
                    d[4 * x + c] += acc[c];
            }
        }
        for (int i = 0; i < 4 * dstWidth; ++i)
            d[i] *= norm;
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
