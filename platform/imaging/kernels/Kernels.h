#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// Pixel kernels of the filter engine: free functions over one span of pixels. Spans hold premultiplied linear-light
// RGBA floats, four per pixel. The engine decides tiling and threading; a kernel only computes.

// Hot loops are built for the wider vector units too and picked at load time (not under ThreadSanitizer, whose
// runtime is not ready when the picking runs).
#ifdef QV_NO_TARGET_CLONES
#define QV_KERNEL_CLONES
#else
#define QV_KERNEL_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif

namespace qv::kernels {

using std::size_t;

// MARK: sRGB transfer

// Exact sRGB transfer functions, extended to negative values by odd symmetry and beyond 1 by the same formula.
float srgbToLinear(float encoded);
float linearToSrgb(float linear);
// log2 and exp2 accurate to a few units in the seventh digit; branch-free so that loops over spans vectorise.
inline float fastLog2(float x)
{
    uint32_t bits = std::bit_cast<uint32_t>(x);
    int exponent = int((bits >> 23) & 0xFF) - 127;
    float m = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u); // [1, 2)
    // Every arm is computed before the selects: a conditional float operation would keep the loop scalar.
    const bool upper = m > 1.41421356f;
    const float half = m * 0.5f;
    m = upper ? half : m;
    exponent += upper ? 1 : 0;
    float s = (m - 1.0f) / (m + 1.0f);
    float s2 = s * s;
    float series = s * (1.0f + s2 * (1.0f / 3 + s2 * (1.0f / 5 + s2 * (1.0f / 7 + s2 * (1.0f / 9)))));
    return float(exponent) + 2.88539008f * series;
}
inline float fastExp2(float y)
{
    const bool underflow = y < -126.0f;
    y = y < -126.0f ? -126.0f : (y > 127.0f ? 127.0f : y);
    float n = __builtin_truncf(y + __builtin_copysignf(0.5f, y)); // to nearest, halves away from zero
    float f = (y - n) * 0.693147181f;
    float p = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6 + f * (1.0f / 24 + f * (1.0f / 120 + f * (1.0f / 720))))));
    float r = p * std::bit_cast<float>(uint32_t(int(n) + 127) << 23);
    return underflow ? 0.0f : r;
}
// x^power for x >= 0 (0 for x <= 0).
inline float fastPow(float x, float power)
{
    const bool positive = x > 0.0f;
    float r = fastExp2(power * fastLog2(positive ? x : 1.0f));
    return positive ? r : 0.0f;
}
inline float fastSrgbToLinear(float v)
{
    float a = v < 0 ? -v : v;
    float curve = fastPow((a + 0.055f) * (1.0f / 1.055f), 2.4f);
    float straight = a * (1.0f / 12.92f);
    float r = a <= 0.04045f ? straight : curve;
    return v < 0 ? -r : r;
}
inline float fastLinearToSrgb(float v)
{
    float a = v < 0 ? -v : v;
    float curve = 1.055f * fastPow(a, 1.0f / 2.4f) - 0.055f;
    float straight = a * 12.92f;
    float r = a <= 0.0031308f ? straight : curve;
    return v < 0 ? -r : r;
}
// 8-bit sRGB code -> linear light (exact, 256 entries).
const float* srgb8ToLinearTable();
// Linear light -> 8-bit sRGB code with clamping, through a 65536-entry table.
inline constexpr int kEncodeTableSize = 65536;
const uint8_t* linearToSrgb8Table();
// The table index of a linear value; NaN fails both comparisons and lands on 0.
inline int encodeIndex(float linear)
{
    float c = linear > 0.0f ? (linear < 1.0f ? linear : 1.0f) : 0.0f;
    return int(c * float(kEncodeTableSize - 1) + 0.5f);
}
inline uint8_t linearToSrgb8(float linear, const uint8_t* table) { return table[encodeIndex(linear)]; }
uint8_t linearToSrgb8(float linear);

// MARK: alpha

// Colour ops that are not linear in the colour work on straight colour; these bracket them.
inline void unpremultiply(float* px)
{
    float a = px[3];
    if (a > 0.0f && a != 1.0f) {
        float inv = 1.0f / a;
        px[0] *= inv;
        px[1] *= inv;
        px[2] *= inv;
    }
}
inline void premultiply(float* px)
{
    float a = px[3];
    if (a != 1.0f) {
        float k = a > 0.0f ? a : 0.0f;
        px[0] *= k;
        px[1] *= k;
        px[2] *= k;
    }
}

// MARK: 8-bit conversions

enum class Layout8 { PremultipliedBGRA, StraightBGRA, BGRX, Grey };
// Reads n pixels of an 8-bit sRGB row into linear premultiplied floats.
void unpack8(const uint8_t* src, Layout8 layout, int n, float* dst);
// True when every one of the n BGRA pixels has alpha 255.
bool opaque8(const uint8_t* src, int n);
// Writes n linear premultiplied float pixels as 8-bit sRGB, premultiplied BGRA (little-endian ARGB32), clamped.
void packPremultipliedBGRA8(const float* src, int n, uint8_t* dst);

// MARK: per-pixel colour

// A per-channel function of straight linear colour, tabulated over t = sqrt(v) so that the dark end, where
// sRGB is steep, gets most of the entries. Values outside 0..1 take the exact function.
struct ChannelCurve {
    static constexpr int kSize = 4096;
    std::vector<float> table; // kSize + 1 entries, f((i / kSize)^2)
    float (*exact)(float, const void*) { nullptr };
    const void* context { nullptr };
    bool nearest { false }; // step functions: no interpolation across a step
};
// Builds the table of f; `f` must stay valid for as long as the curve is used if it serves as `exact`.
ChannelCurve makeChannelCurve(float (*f)(float, const void*), const void* context, bool nearest = false);
void channelCurve(float* rgba, int n, const ChannelCurve& curve);

// rgb' = M rgb + offset * alpha; m is row-major 3x4 (the fourth column is the offset, for straight colour).
void colorMatrix(float* rgba, int n, const float m[12]);
// A linear value run, sRGB-encoded, through a curve sampled at `table.size()` points over 0..1 and linearly
// extended beyond its ends, then decoded again.
float encodedCurveValue(float v, const std::vector<float>& table);
// Lifts shadows / pulls highlights by the pixel's own sRGB-encoded luminance, keeping its hue and saturation.
void highlightShadow(float* rgba, int n, float highlightAmount, float shadowAmount);
// Darkens with distance from a centre; (x, y) is the span's first pixel, in pixel units with y upwards.
struct VignetteParams {
    float centerX { 0 }, centerY { 0 }, radius { 0 }, intensity { 0 }, falloff { 0.5f };
};
void vignette(float* rgba, int n, int x, int y, const VignetteParams& params);

// MARK: blends of two images

// Screen blend of a glow over the image: out = in + g - in * g, with g = glow * intensity.
void bloomBlend(float* rgba, const float* glow, int n, float intensity);
// Darkening glow: each channel multiplied by (1 - intensity) + intensity * straight glow colour.
void gloomBlend(float* rgba, const float* glow, int n, float intensity);

// MARK: neighbourhoods

// Normalised Gaussian taps for offsets -radius..radius.
std::vector<float> gaussianTaps(float sigma, int radius);
// dst row x = sum_k taps[k] * src row (x + k); src rows are dstWidth + taps.size() - 1 pixels wide.
void convolveRow(const float* src, float* dst, int dstWidth, const std::vector<float>& taps);
// The vertical pass over `rows` output rows: output row y = sum_k taps[k] * source row y + k, rows of `count` floats
// `stride` floats apart in src and dstStride apart in dst. A few rows are made at once where the vector unit allows.
void convolveColumnRows(
    const float* src, size_t stride, int rows, float* dst, size_t dstStride, int count, const std::vector<float>& taps);
// Adds the sums of `factor` pixels across, of each of `rows` source rows, to the dstWidth pixels of dst: the box
// down-sample, fed a few rows at a time.
void accumulateBox(const float* src, int srcStride, int rows, float* dst, int dstWidth, int factor);
// accumulateBox over one row of opaque 8-bit BGRA or BGRX pixels as unpack8 decodes them, without the floats.
void accumulateBoxOpaque8(const uint8_t* src, int dstWidth, int factor, float* dst);
// The columns of a clamped bilinear upsample: pixel i blends pixels indices[2i], indices[2i+1] (counted from cell
// `first`; `cells` are read) by fractions[i]. Within [steadyFrom, steadyTo) the second is the next after the first,
// and pixel i + period blends with the same fraction the pair one further on.
struct UpsampleColumns {
    int first { 0 }, cells { 0 };
    std::vector<int> indices;
    std::vector<float> fractions;
    int period { 1 }, steadyFrom { 0 }, steadyTo { 0 };
};
// One row of that upsample, a pass per axis: the cells of the two rows blended by ty into `mixed`, then the n
// pixels across.
void upsampleRow(
    const float* row0, const float* row1, float ty, const UpsampleColumns& columns, float* mixed, int n, float* out);
// Bilinear sample of a w x h RGBA float buffer at (u, v) in its pixel coordinates (pixel centres at i + 0.5);
// transparent outside.
void sampleBilinear(const float* src, int w, int h, float u, float v, float* out);
// Same, but clamping to the edge instead of fading to transparent.
void sampleBilinearClamped(const float* src, int w, int h, float u, float v, float* out);

// One output row of an affine resample: output pixel i has its centre's preimage at (u0 + i dux, v0 + i dvx) in
// source buffer coordinates; (dux, dvx) and (duy, dvy) are the preimages of one output pixel step along x and y.
// Source row y is buffer row y & rowMask: a ring of a power of two rows holding the rows a few output rows read, with
// a copy of its first row after its last, serves as well as a buffer of every row.
struct ResampleRow {
    float u0 { 0 }, v0 { 0 }, dux { 1 }, dvx { 0 }, duy { 0 }, dvy { 1 };
    int tapsX { 1 }, tapsY { 1 };
    int32_t rowMask { -1 };
    // Pixels before this one are left as they are.
    int first { 0 };
};
void affineResampleRow(const float* src, int w, int h, const ResampleRow& row, int n, float* out);
// out pixel i = sum_k weights[i * taps + k] * src pixel (first[i] + k): one axis of a separable resample.
void weightedPixelSums(const float* src, const int* first, const float* weights, int taps, int n, float* out);
// dst = sum_k weights[k] * rows[k] over `length` floats, for k < count (count >= 1).
void weightedRowSum(const float* const* rows, const float* weights, int count, int length, float* dst);

} // namespace qv::kernels
