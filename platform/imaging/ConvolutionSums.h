#pragma once

#include <cstddef>
#include <cstdint>

// The inner loops of the integer convolutions: weighted sums of 8-bit samples in 32 bits, rounded half up and
// clamped to 8 bits. Callers have checked that no sum can leave the 32-bit range.
namespace qv::convolution {

// out[i] = clamp(floor((acc[i] + divisor / 2) / divisor), 0, 255) for a positive divisor.
void finishSums(const int32_t* acc, uint8_t* out, size_t count, int32_t divisor);

// The taps of one run of output bytes: byte i sums pairWeights[p] x (firsts[p][i] + seconds[p][i]) over the pairs
// and singleWeights[s] x singles[s][i] over the single taps. Weights are a kernel's 16-bit values.
struct Taps {
    const uint8_t* const* firsts { nullptr };
    const uint8_t* const* seconds { nullptr };
    const int32_t* pairWeights { nullptr };
    size_t pairs { 0 };
    const uint8_t* const* singles { nullptr };
    const int32_t* singleWeights { nullptr };
    size_t singleCount { 0 };
};

// Sums `count` bytes of taps and finishes them into out, which overlaps none of the taps.
void convolveTaps(const Taps& taps, uint8_t* out, size_t count, int32_t divisor);

// The instruction sets convolveTaps picks from for divisors below 2^23, widest first; each gives the same bytes.
enum class VectorPath { AVX512, AVX2, Plain };
bool supports(VectorPath path);
// convolveTaps on the given path, which must be supported.
void convolveTaps(VectorPath path, const Taps& taps, uint8_t* out, size_t count, int32_t divisor);

} // namespace qv::convolution
