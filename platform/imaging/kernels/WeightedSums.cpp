/*
 * Computes weighted sums of four-float pixels: one kernel gathers consecutive pixels within a row,
 * the other blends whole rows. Neither checks its indices, so the caller must keep them inside the
 * source.
 */
#include "platform/imaging/kernels/Kernels.h"

#include <cstring>

namespace qv::kernels {

namespace {
using Pixel = float __attribute__((vector_size(16)));
}

QV_KERNEL_CLONES void weightedPixelSums(const float* __restrict src, const int* first, const float* __restrict weights,
    int taps, int n, float* __restrict out)
{
    for (int i = 0; i < n; ++i) {
        const float* s = src + 4 * size_t(first[i]);
        const float* w = weights + size_t(i) * size_t(taps);
        Pixel acc = { 0, 0, 0, 0 };
        for (int k = 0; k < taps; ++k) {
            Pixel p;
            // Copying through memcpy allows float data that is not 16-byte aligned.
            std::memcpy(&p, s + 4 * k, sizeof p);
            acc += w[k] * p;
        }
        std::memcpy(out + 4 * size_t(i), &acc, sizeof acc);
    }
}

QV_KERNEL_CLONES void weightedRowSum(
    const float* const* rows, const float* weights, int count, int length, float* __restrict dst)
{
    // Row 0 is assigned rather than added, so dst needs no clearing, but count must be at least 1.
    const float w0 = weights[0];
    const float* r0 = rows[0];
    for (int i = 0; i < length; ++i)
        dst[i] = w0 * r0[i];
    for (int k = 1; k < count; ++k) {
        const float w = weights[k];
        const float* __restrict r = rows[k];
        for (int i = 0; i < length; ++i)
            dst[i] += w * r[i];
    }
}

} // namespace qv::kernels
