#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::kernels {

namespace {

using Pixel = float __attribute__((vector_size(16)));

inline Pixel load(const float* p)
{
    Pixel v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The weights of a sample's four neighbours, and their sum into acc; `row` points at the upper left one. Both ways of
// sampling share these operations, so that they round alike where the compiler fuses multiplies and adds.
struct NeighbourWeights {
    float upperLeft, upperRight, lowerLeft, lowerRight;
};
inline __attribute__((always_inline)) NeighbourWeights neighbourWeights(float tx, float ty, float weight)
{
    const float w0 = weight * (1.0f - ty), w1 = weight * ty;
    return { w0 * (1.0f - tx), w0 * tx, w1 * (1.0f - tx), w1 * tx };
}
inline __attribute__((always_inline)) void addNeighbours(
    const float* row, size_t stride, const NeighbourWeights& n, Pixel& acc)
{
    acc += n.upperLeft * load(row);
    acc += n.upperRight * load(row + 4);
    acc += n.lowerLeft * load(row + stride);
    acc += n.lowerRight * load(row + stride + 4);
}
inline __attribute__((always_inline)) void addInside(
    const float* row, size_t stride, float tx, float ty, float weight, Pixel& acc)
{
    addNeighbours(row, stride, neighbourWeights(tx, ty, weight), acc);
}

inline void bilinearAdd(const float* src, int w, int h, int32_t rowMask, float u, float v, float weight, Pixel& acc)
{
    float fx = u - 0.5f, fy = v - 0.5f;
    if (!(fx > -2.0f && fy > -2.0f && fx < float(w) + 1.0f && fy < float(h) + 1.0f))
        return;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
        // Inside: all four neighbours, no checks.
        addInside(src + size_t(y0 & rowMask) * size_t(w) * 4 + size_t(x0) * 4, size_t(w) * 4, tx, ty, weight, acc);
        return;
    }
    for (int j = 0; j < 2; ++j) {
        int y = y0 + j;
        if (y < 0 || y >= h)
            continue;
        float wy = weight * (j ? ty : 1.0f - ty);
        const float* row = src + size_t(y & rowMask) * size_t(w) * 4;
        if (x0 >= 0 && x0 < w)
            acc += (wy * (1.0f - tx)) * load(row + 4 * x0);
        if (x0 + 1 >= 0 && x0 + 1 < w)
            acc += (wy * tx) * load(row + 4 * (x0 + 1));
    }
}

// One-tap samples of a row in blocks whose four neighbours all lie inside: positions, cells and weights in a vector
// pass over the block, then per pixel only its four loads and sums, as bilinearAdd does them. Returns where
// the blocks stopped; the caller samples the rest (and any block with a pixel near or beyond the edges) one by one.
inline __attribute__((always_inline)) int oneTapInside(
    const float* src, int w, int h, const ResampleRow& r, int n, float weight, float* out)
{
    constexpr int kBlock = 16;
    // fx >= 0 and fx < w - 1 say the same as floor(fx) >= 0 and floor(fx) + 1 < w, and fail for NaN.
    const float lastX = float(w - 1), lastY = float(h - 1);
    const size_t stride = size_t(w) * 4;
    int i = std::max(r.first, 0);
    for (; i + kBlock <= n; i += kBlock) {
        float u[kBlock], v[kBlock];
        int32_t cellX[kBlock], cellY[kBlock];
        NeighbourWeights weights[kBlock];
        int outside = 0;
        for (int k = 0; k < kBlock; ++k) {
            u[k] = r.u0 + float(i + k) * r.dux;
            v[k] = r.v0 + float(i + k) * r.dvx;
            const float fx = u[k] - 0.5f, fy = v[k] - 0.5f;
            outside |= int(!(fx >= 0.0f)) | int(!(fy >= 0.0f)) | int(!(fx < lastX)) | int(!(fy < lastY));
            // Truncation is the floor where it counts, at fx >= 0; held in range (NaN to 0) so that the conversion
            // is defined for pixels the block will not use.
            const float cx = fx > 0.0f ? fx : 0.0f, cy = fy > 0.0f ? fy : 0.0f;
            cellX[k] = int32_t(cx < lastX ? cx : lastX);
            cellY[k] = int32_t(cy < lastY ? cy : lastY);
            weights[k] = neighbourWeights(fx - float(cellX[k]), fy - float(cellY[k]), weight);
        }
        if (outside) {
            for (int k = 0; k < kBlock; ++k) {
                Pixel acc = { 0, 0, 0, 0 };
                bilinearAdd(src, w, h, r.rowMask, u[k], v[k], weight, acc);
                std::memcpy(out + 4 * size_t(i + k), &acc, sizeof acc);
            }
            continue;
        }
        for (int k = 0; k < kBlock; ++k) {
            Pixel acc = { 0, 0, 0, 0 };
            addNeighbours(src + size_t(cellY[k] & r.rowMask) * stride + size_t(cellX[k]) * 4, stride, weights[k], acc);
            std::memcpy(out + 4 * size_t(i + k), &acc, sizeof acc);
        }
    }
    return i;
}

} // namespace

QV_KERNEL_CLONES void affineResampleRow(const float* src, int w, int h, const ResampleRow& r, int n, float* out)
{
    // A footprint of taps x taps bilinear samples spread over the output pixel's preimage approximates the area
    // average a downscale needs; upscales and rotations use one tap.
    const int nx = r.tapsX, ny = r.tapsY;
    const float weight = 1.0f / float(nx * ny);
    int i = std::max(r.first, 0);
    if (nx == 1 && ny == 1)
        i = oneTapInside(src, w, h, r, n, weight, out);
    for (; i < n; ++i) {
        float u = r.u0 + float(i) * r.dux, v = r.v0 + float(i) * r.dvx;
        Pixel acc = { 0, 0, 0, 0 };
        if (nx == 1 && ny == 1) {
            bilinearAdd(src, w, h, r.rowMask, u, v, 1.0f, acc);
        } else {
            for (int b = 0; b < ny; ++b) {
                float fy = (float(b) + 0.5f) / float(ny) - 0.5f;
                for (int a = 0; a < nx; ++a) {
                    float fx = (float(a) + 0.5f) / float(nx) - 0.5f;
                    bilinearAdd(
                        src, w, h, r.rowMask, u + fx * r.dux + fy * r.duy, v + fx * r.dvx + fy * r.dvy, weight, acc);
                }
            }
        }
        std::memcpy(out + 4 * size_t(i), &acc, sizeof acc);
    }
}

} // namespace qv::kernels
