#include "platform/imaging/ConvolutionSums.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <immintrin.h>

// Vector arguments of the target-specific helpers below never cross a call built for another target.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qv::convolution {

namespace {

// The hot loops: plain loops over contiguous bytes that the compiler vectorises, built for the wider vector units
// too and picked at load time (not under ThreadSanitizer, whose runtime is not ready when the picking runs).
#ifdef QV_NO_TARGET_CLONES
#define QV_VECTOR_CLONES
#else
#define QV_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif

// Integer division does not vectorise. With v clamped below 256 x divisor the quotient is at most 255, a float
// estimate is off by at most one, and one exact correction step makes it floor(v / divisor). Needs
// 256 x divisor to fit in 32 bits.
constexpr int32_t kFastDivisorLimit = 1 << 23;

// Output bytes the plain loop sums at once, in a block that stays in the first-level cache.
constexpr size_t kChunk = 64;

inline void finishFast(const int32_t* __restrict acc, uint8_t* __restrict out, size_t count, int32_t divisor)
{
    const int32_t half = divisor / 2;
    const int32_t top = 256 * divisor - 1;
    const float inverse = 1.0f / float(divisor);
    for (size_t i = 0; i < count; ++i) {
        const int32_t v = std::min(std::max(acc[i] + half, 0), top);
        int32_t q = int32_t(float(v) * inverse);
        const int32_t rest = v - q * divisor;
        q += int32_t(rest >= divisor) - int32_t(rest < 0);
        out[i] = uint8_t(std::min(q, 255));
    }
}

QV_VECTOR_CLONES void finishFastClones(const int32_t* acc, uint8_t* out, size_t count, int32_t divisor)
{
    finishFast(acc, out, count, divisor);
}

void finishWide(const int32_t* acc, uint8_t* out, size_t count, int32_t divisor)
{
    for (size_t i = 0; i < count; ++i) {
        const int64_t v = int64_t(acc[i]) + divisor / 2;
        out[i] = uint8_t(v < 0 ? 0 : std::min<int64_t>(255, v / divisor));
    }
}

// One run of at most kChunk bytes.
void sumChunk(const Taps& taps, size_t at, size_t n, int32_t* acc)
{
    for (size_t i = 0; i < n; ++i)
        acc[i] = 0;
    for (size_t p = 0; p < taps.pairs; ++p) {
        const uint8_t* __restrict a = taps.firsts[p] + at;
        const uint8_t* __restrict b = taps.seconds[p] + at;
        const int32_t w = taps.pairWeights[p];
        for (size_t i = 0; i < n; ++i)
            acc[i] += w * int32_t(uint16_t(a[i]) + uint16_t(b[i]));
    }
    for (size_t s = 0; s < taps.singleCount; ++s) {
        const uint8_t* __restrict a = taps.singles[s] + at;
        const int32_t w = taps.singleWeights[s];
        for (size_t i = 0; i < n; ++i)
            acc[i] += w * int32_t(a[i]);
    }
}

// The wide paths multiply 16-bit sample sums by 16-bit weights two taps at a time (multiply-add of interleaved
// words), which halves the multiplies and never leaves 32 bits: a pair's sum is at most 510 and every partial sum
// is bounded by the whole kernel's, which the callers checked. A tap with no partner is paired with itself at
// weight 0.

// The compiler's generic vectors do not reach the multiply-add of words and lose half the speed here, so these
// loops name the instructions, for each set picked at run time.
// NOLINTBEGIN(portability-simd-intrinsics)
#define QV_AVX512 __attribute__((target("avx512f,avx512bw")))
#define QV_AVX2 __attribute__((target("avx2")))

// finishFast on a vector of sums, in the compiler's generic vectors.
template<class Ints, class Floats> inline Ints divideSums(Ints acc, int32_t divisor)
{
    const Ints zero {};
    const Ints d = zero + divisor;
    const Ints top = zero + (256 * divisor - 1);
    const Ints most = zero + 255;
    Ints v = acc + divisor / 2;
    v = v < zero ? zero : v;
    v = v > top ? top : v;
    Ints q = __builtin_convertvector(__builtin_convertvector(v, Floats) * (1.0f / float(divisor)), Ints);
    const Ints rest = v - q * d;
    // Comparisons give -1 where true.
    q -= rest >= d;
    q += rest < zero;
    return q > most ? most : q;
}

// The two instruction sets' vectors of words, for the one loop below. Sums are added and divided as the compiler's
// generic vectors; the widening loads, the interleaving multiply-add and the packing name their instructions.
struct Wide512 {
    using Vector = __m512i;
    using Ints = int32_t __attribute__((vector_size(64)));
    using Shorts = int16_t __attribute__((vector_size(64)));
    using Floats = float __attribute__((vector_size(64)));
    static constexpr size_t kWords = 32;

    QV_AVX512 static Vector zero() { return _mm512_setzero_si512(); }
    QV_AVX512 static Vector words(const uint8_t* p)
    {
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    }
    QV_AVX512 static Vector plus(Vector a, Vector b)
    {
        return std::bit_cast<Vector>(std::bit_cast<Shorts>(a) + std::bit_cast<Shorts>(b));
    }
    QV_AVX512 static Vector pairSum(const uint8_t* a, const uint8_t* b) { return plus(words(a), words(b)); }
    QV_AVX512 static Vector weights(int32_t w0, int32_t w1)
    {
        return _mm512_set1_epi32(int32_t(uint32_t(uint16_t(w0)) | (uint32_t(uint16_t(w1)) << 16)));
    }
    // Adds w0 x s + w1 x t word by word into 32-bit sums, in the order unpacklo and unpackhi leave them.
    QV_AVX512 static void add(Vector s, Vector t, Vector w, Vector& lo, Vector& hi)
    {
        lo = std::bit_cast<Vector>(
            std::bit_cast<Ints>(lo) + std::bit_cast<Ints>(_mm512_madd_epi16(_mm512_unpacklo_epi16(s, t), w)));
        hi = std::bit_cast<Vector>(
            std::bit_cast<Ints>(hi) + std::bit_cast<Ints>(_mm512_madd_epi16(_mm512_unpackhi_epi16(s, t), w)));
    }
    // The sums of add, back in order as bytes.
    QV_AVX512 static void finish(Vector lo, Vector hi, uint8_t* out, int32_t divisor)
    {
        const auto low = std::bit_cast<Vector>(divideSums<Ints, Floats>(std::bit_cast<Ints>(lo), divisor));
        const auto high = std::bit_cast<Vector>(divideSums<Ints, Floats>(std::bit_cast<Ints>(hi), divisor));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi16_epi8(_mm512_packus_epi32(low, high)));
    }
};

struct Wide256 {
    using Vector = __m256i;
    using Ints = int32_t __attribute__((vector_size(32)));
    using Shorts = int16_t __attribute__((vector_size(32)));
    using Floats = float __attribute__((vector_size(32)));
    static constexpr size_t kWords = 16;

    QV_AVX2 static Vector zero() { return _mm256_setzero_si256(); }
    QV_AVX2 static Vector words(const uint8_t* p)
    {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    QV_AVX2 static Vector plus(Vector a, Vector b)
    {
        return std::bit_cast<Vector>(std::bit_cast<Shorts>(a) + std::bit_cast<Shorts>(b));
    }
    QV_AVX2 static Vector pairSum(const uint8_t* a, const uint8_t* b) { return plus(words(a), words(b)); }
    QV_AVX2 static Vector weights(int32_t w0, int32_t w1)
    {
        return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(w0)) | (uint32_t(uint16_t(w1)) << 16)));
    }
    QV_AVX2 static void add(Vector s, Vector t, Vector w, Vector& lo, Vector& hi)
    {
        lo = std::bit_cast<Vector>(
            std::bit_cast<Ints>(lo) + std::bit_cast<Ints>(_mm256_madd_epi16(_mm256_unpacklo_epi16(s, t), w)));
        hi = std::bit_cast<Vector>(
            std::bit_cast<Ints>(hi) + std::bit_cast<Ints>(_mm256_madd_epi16(_mm256_unpackhi_epi16(s, t), w)));
    }
    QV_AVX2 static void finish(Vector lo, Vector hi, uint8_t* out, int32_t divisor)
    {
        const auto low = std::bit_cast<Vector>(divideSums<Ints, Floats>(std::bit_cast<Ints>(lo), divisor));
        const auto high = std::bit_cast<Vector>(divideSums<Ints, Floats>(std::bit_cast<Ints>(hi), divisor));
        const __m256i words = _mm256_packus_epi32(low, high);
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    }
};

// Runs of two vectors of words: the pairs two at a time, then the odd pair out with the first single tap, then the
// single taps two at a time. Inlined into each instruction set's entry point, whose target it takes.
template<class W>
[[gnu::always_inline]] inline void convolveWide(const Taps& taps, uint8_t* out, size_t count, int32_t divisor)
{
    using V = typename W::Vector;
    constexpr size_t h = W::kWords;
    size_t at = 0;
    for (; at + 2 * h <= count; at += 2 * h) {
        V lo0 = W::zero(), hi0 = lo0, lo1 = lo0, hi1 = lo0;
        size_t p = 0;
        for (; p + 2 <= taps.pairs; p += 2) {
            const uint8_t *a = taps.firsts[p], *b = taps.seconds[p], *c = taps.firsts[p + 1], *e = taps.seconds[p + 1];
            const V w = W::weights(taps.pairWeights[p], taps.pairWeights[p + 1]);
            W::add(W::pairSum(a + at, b + at), W::pairSum(c + at, e + at), w, lo0, hi0);
            W::add(W::pairSum(a + at + h, b + at + h), W::pairSum(c + at + h, e + at + h), w, lo1, hi1);
        }
        size_t i = 0;
        if (p < taps.pairs) {
            const uint8_t *a = taps.firsts[p], *b = taps.seconds[p];
            const bool partner = i < taps.singleCount;
            const uint8_t* c = (partner ? taps.singles[i] : a) + at;
            const V w = W::weights(taps.pairWeights[p], partner ? taps.singleWeights[i] : 0);
            W::add(W::pairSum(a + at, b + at), W::words(c), w, lo0, hi0);
            W::add(W::pairSum(a + at + h, b + at + h), W::words(c + h), w, lo1, hi1);
            i += partner;
        }
        for (; i < taps.singleCount; i += 2) {
            const uint8_t* a = taps.singles[i] + at;
            const bool partner = i + 1 < taps.singleCount;
            const uint8_t* c = partner ? taps.singles[i + 1] + at : a;
            const V w = W::weights(taps.singleWeights[i], partner ? taps.singleWeights[i + 1] : 0);
            W::add(W::words(a), W::words(c), w, lo0, hi0);
            W::add(W::words(a + h), W::words(c + h), w, lo1, hi1);
        }
        W::finish(lo0, hi0, out + at, divisor);
        W::finish(lo1, hi1, out + at + h, divisor);
    }
    if (at < count) {
        alignas(64) int32_t acc[kChunk];
        sumChunk(taps, at, count - at, acc);
        finishFast(acc, out + at, count - at, divisor);
    }
}

[[gnu::flatten]] QV_AVX512 void convolve512(const Taps& taps, uint8_t* out, size_t count, int32_t divisor)
{
    convolveWide<Wide512>(taps, out, count, divisor);
}

[[gnu::flatten]] QV_AVX2 void convolve256(const Taps& taps, uint8_t* out, size_t count, int32_t divisor)
{
    convolveWide<Wide256>(taps, out, count, divisor);
}

// NOLINTEND(portability-simd-intrinsics)

void convolvePlain(const Taps& taps, uint8_t* out, size_t count, int32_t divisor)
{
    alignas(64) int32_t acc[kChunk];
    for (size_t at = 0; at < count; at += kChunk) {
        const size_t n = std::min(kChunk, count - at);
        sumChunk(taps, at, n, acc);
        finishFast(acc, out + at, n, divisor);
    }
}

using Convolve = void (*)(const Taps&, uint8_t*, size_t, int32_t);

Convolve convolveOn(VectorPath path)
{
    switch (path) {
    case VectorPath::AVX512:
        return convolve512;
    case VectorPath::AVX2:
        return convolve256;
    case VectorPath::Plain:
        break;
    }
    return convolvePlain;
}

Convolve pickConvolve()
{
    for (VectorPath path : { VectorPath::AVX512, VectorPath::AVX2 })
        if (supports(path))
            return convolveOn(path);
    return convolvePlain;
}

} // namespace

bool supports(VectorPath path)
{
    __builtin_cpu_init();
    switch (path) {
    case VectorPath::AVX512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case VectorPath::AVX2:
        return __builtin_cpu_supports("avx2");
    case VectorPath::Plain:
        break;
    }
    return true;
}

void convolveTaps(VectorPath path, const Taps& taps, uint8_t* out, size_t count, int32_t divisor)
{
    convolveOn(path)(taps, out, count, divisor);
}

void finishSums(const int32_t* acc, uint8_t* out, size_t count, int32_t divisor)
{
    if (divisor < kFastDivisorLimit)
        finishFastClones(acc, out, count, divisor);
    else
        finishWide(acc, out, count, divisor);
}

void convolveTaps(const Taps& taps, uint8_t* out, size_t count, int32_t divisor)
{
    static const Convolve fast = pickConvolve();
    if (divisor < kFastDivisorLimit) {
        fast(taps, out, count, divisor);
        return;
    }
    int32_t acc[kChunk];
    for (size_t at = 0; at < count; at += kChunk) {
        const size_t n = std::min(kChunk, count - at);
        sumChunk(taps, at, n, acc);
        finishWide(acc, out + at, n, divisor);
    }
}

} // namespace qv::convolution
