/*
 * Converts single values between sRGB and linear light with the exact curves, and tabulates those
 * curves for 8-bit pixels. Each table is built on its first request and shared by later callers,
 * who may keep the pointer.
 */
#include "platform/imaging/kernels/Kernels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::kernels {

float srgbToLinear(float v)
{
    float a = std::fabs(v);
    float r = a <= 0.04045f ? a / 12.92f : float(std::pow((a + 0.055) / 1.055, 2.4));
    return v < 0 ? -r : r;
}

float linearToSrgb(float v)
{
    float a = std::fabs(v);
    float r = a <= 0.0031308f ? a * 12.92f : float(1.055 * std::pow(double(a), 1.0 / 2.4) - 0.055);
    return v < 0 ? -r : r;
}

const float* srgb8ToLinearTable()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t {};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = srgbToLinear(float(i) / 255.0f);
        return t;
    }();
    return table.data();
}

const uint8_t* linearToSrgb8Table()
{
    static const std::array<uint8_t, kEncodeTableSize> table = [] {
        std::array<uint8_t, kEncodeTableSize> t {};
        for (int i = 0; i < kEncodeTableSize; ++i) {
            // Entry i encodes i / 65535, matching encodeIndex: 0.5 gives index 32768, which holds
            // 188.
            double e = double(linearToSrgb(float(double(i) / (kEncodeTableSize - 1))));
            t[size_t(i)] = uint8_t(std::lround(std::clamp(e, 0.0, 1.0) * 255.0));
        }
        return t;
    }();
    return table.data();
}

uint8_t linearToSrgb8(float linear) { return linearToSrgb8(linear, linearToSrgb8Table()); }

} // namespace qv::kernels
