#include "platform/imaging/kernels/Kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace qv;

// Deterministic floats over roughly -0.1 .. 1.2, with a few exact zeros and ones.
std::vector<float> pattern(size_t count, unsigned seed)
{
    std::vector<float> values(count);
    unsigned state = seed * 2654435761u + 1;
    for (auto& v : values) {
        state = state * 1664525u + 1013904223u;
        const unsigned r = state >> 8;
        v = r % 17 == 0 ? 0.0f : (r % 19 == 0 ? 1.0f : float(r % 100000) / 76923.0f - 0.1f);
    }
    return values;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Whole spans run in long vector blocks and short ones plainly; the two must agree to the bit (both sum each float
// in tap order), whichever vector unit the kernels were picked for.
TEST(BlurKernels, LongSpansSumAsShortOnesDo)
{
    for (int radius : { 0, 1, 15 }) {
        const auto taps = kernels::gaussianTaps(float(radius) / 3 + 0.5f, radius);
        for (int width : { 1, 15, 16, 17, 31, 64, 65, 130 }) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << ", width " << width);
            const auto src = pattern(size_t(width + 2 * radius) * 4, unsigned(width * 31 + radius));
            std::vector<float> row(size_t(width) * 4), byPixel(size_t(width) * 4);
            kernels::convolveRow(src.data(), row.data(), width, taps);
            for (int x = 0; x < width; ++x)
                kernels::convolveRow(src.data() + 4 * x, byPixel.data() + 4 * x, 1, taps);
            EXPECT_TRUE(sameBits(row, byPixel));

            // The same sums down columns: source row k is the source shifted by k pixels.
            std::vector<float> column(size_t(width) * 4);
            kernels::convolveColumnRows(src.data(), 4, 1, column.data(), column.size(), 4 * width, taps);
            EXPECT_TRUE(sameBits(column, row));
        }
    }
}

// Several rows at once load each source row once for all the rows it feeds; in optimised builds every float must still
// come out as the one-row pass gives it, for row counts around the block and spans around the vector widths.
TEST(BlurKernels, ColumnRowsSumAsOneRowAtATime)
{
    for (int radius : { 0, 1, 15 }) {
        const auto taps = kernels::gaussianTaps(float(radius) / 3 + 0.5f, radius);
        for (int rows : { 1, 3, 4, 5, 9 })
            for (int count : { 4, 28, 32, 36, 64, 68, 260 }) {
                SCOPED_TRACE(testing::Message() << "radius " << radius << ", rows " << rows << ", count " << count);
                const size_t stride = size_t(count) + 12;
                const auto src = pattern(stride * (size_t(rows) + taps.size() - 1), unsigned(rows * 97 + count));
                const size_t dstStride = size_t(count) + 4;
                std::vector<float> blocked(dstStride * size_t(rows), 7.0f), single(blocked);
                kernels::convolveColumnRows(src.data(), stride, rows, blocked.data(), dstStride, count, taps);
                for (int y = 0; y < rows; ++y)
                    kernels::convolveColumnRows(src.data() + size_t(y) * stride, stride, 1,
                        single.data() + size_t(y) * dstStride, 0, count, taps);
#ifdef __SANITIZE_ADDRESS__
                // The sanitizer's checks between loads and adds decide where multiplies and adds fuse, path by path.
                for (size_t k = 0; k < blocked.size(); ++k)
                    EXPECT_NEAR(blocked[k], single[k], 1e-6f) << "float " << k;
#else
                EXPECT_TRUE(sameBits(blocked, single));
#endif
            }
    }
}

TEST(BlurKernels, BoxSumsAddEachCellInOrder)
{
    for (int factor : { 1, 2, 3, 8 }) {
        SCOPED_TRACE(testing::Message() << "factor " << factor);
        const int cells = 37, rows = 3, stride = cells * factor * 4 + 8;
        auto src = pattern(size_t(stride) * size_t(rows), unsigned(factor));
        src[0] = -0.0f;
        std::vector<float> dst(size_t(cells) * 4, 0.0f), expected(size_t(cells) * 4, 0.0f);
        kernels::accumulateBox(src.data(), stride, rows, dst.data(), cells, factor);
        for (int j = 0; j < rows; ++j)
            for (int x = 0; x < cells; ++x)
                for (int c = 0; c < 4; ++c) {
                    float cell = 0.0f;
                    for (int i = 0; i < factor; ++i)
                        cell += src[size_t(j) * size_t(stride) + size_t(4 * (x * factor + i) + c)];
                    expected[size_t(4 * x + c)] += cell;
                }
        EXPECT_TRUE(sameBits(dst, expected));
    }
}

// What a pixel stores: its straight colour encoded, then premultiplied in the encoded domain by its 8-bit alpha.
std::array<uint8_t, 4> storedPixel(const float* p)
{
    const float a = p[3];
    if (!(a > 0.0f))
        return { 0, 0, 0, 0 };
    const unsigned a8 = a >= 1.0f ? 255 : unsigned(a * 255.0f + 0.5f);
    const float inverse = a >= 1.0f ? 1.0f : 1.0f / a;
    auto channel = [&](float c) {
        const unsigned encoded = kernels::linearToSrgb8(c * inverse);
        return uint8_t((encoded * a8 + 127) / 255);
    };
    return { channel(p[2]), channel(p[1]), channel(p[0]), uint8_t(a8) };
}

// A turned row is sampled in blocks where every pixel's neighbours lie inside and one by one elsewhere; optimised
// builds must give the same bits either way. The steps are short binary fractions, so each pixel's position is exact
// however a unit computes it and a one-pixel row can be aimed at it.
TEST(AffineResample, RowsSampleAsSinglePixelsDo)
{
    constexpr int w = 53, h = 41;
    const auto src = pattern(size_t(w) * h * 4, 11);
    struct Case {
        const char* what;
        float u0, v0, dux, dvx;
    };
    const Case cases[] = {
        { "inside, turned", 3.3125f, 2.75f, 0.96875f, 0.171875f },
        { "inside, turned the other way", 4.0625f, 30.5f, 0.96875f, -0.171875f },
        { "entering and leaving across the left and right edges", -6.4375f, 20.25f, 1.125f, 0.0625f },
        { "along the bottom edge", 0.25f, 40.625f, 0.8125f, 0.0f },
        { "on pixel centres", 0.5f, 0.5f, 1.0f, 0.0f },
        { "beyond the top", 2.0f, -3.0f, 0.5f, 0.0f },
    };
    for (const Case& c : cases)
        for (int n : { 1, 15, 16, 17, 48, 61 }) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << n << " pixels");
            kernels::ResampleRow row;
            row.u0 = c.u0;
            row.v0 = c.v0;
            row.dux = c.dux;
            row.dvx = c.dvx;
            std::vector<float> whole(size_t(n) * 4), byPixel(size_t(n) * 4);
            kernels::affineResampleRow(src.data(), w, h, row, n, whole.data());
            for (int i = 0; i < n; ++i) {
                kernels::ResampleRow one = row;
                one.u0 = c.u0 + float(i) * c.dux;
                one.v0 = c.v0 + float(i) * c.dvx;
                kernels::affineResampleRow(src.data(), w, h, one, 1, byPixel.data() + 4 * i);
            }
#ifdef __SANITIZE_ADDRESS__
            // The sanitizer's checks between loads and adds decide where multiplies and adds fuse, path by path.
            for (size_t k = 0; k < whole.size(); ++k)
                EXPECT_NEAR(whole[k], byPixel[k], 2e-7f * std::fabs(byPixel[k]) + 1e-30f) << "float " << k;
#else
            EXPECT_TRUE(sameBits(whole, byPixel));
#endif
        }
}

TEST(PackBGRA8, EveryBlockStoresEachPixelAsItsOwnAlphaSays)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Alphas around the ones that take shortcuts: clear, rounding to 255 below one, one and above.
    const std::vector<float> alphas { 0.0f, -0.0f, nan, -0.5f, 1e-9f, 0.002f, 0.5f, 254.4f / 255, 254.5f / 255,
        0.99999994f, 1.0f, 1.0000001f, 2.0f, std::numeric_limits<float>::infinity() };
    const auto colours = pattern(4 * 64, 7);
    for (float alpha : alphas) {
        SCOPED_TRACE(testing::Message() << "alpha " << alpha);
        // A block of this alpha alone, then the same pixels in a block that also holds a half-covered one.
        for (bool mixed : { false, true }) {
            std::vector<float> span(4 * 64);
            for (int i = 0; i < 64; ++i) {
                const float a = mixed && i == 40 ? 0.5f : alpha;
                for (int c = 0; c < 3; ++c)
                    span[size_t(4 * i + c)] = colours[size_t(4 * i + c)] * (a > 0.0f && a < 1.0f ? a : 1.0f);
                span[size_t(4 * i + 3)] = a;
            }
            std::vector<uint8_t> packed(4 * 64);
            kernels::packPremultipliedBGRA8(span.data(), 64, packed.data());
            for (int i = 0; i < 64; ++i) {
                const auto expected = storedPixel(span.data() + 4 * i);
                ASSERT_EQ(std::vector<uint8_t>(packed.begin() + 4 * i, packed.begin() + 4 * i + 4),
                    std::vector<uint8_t>(expected.begin(), expected.end()))
                    << "pixel " << i << (mixed ? " of the mixed block" : "");
            }
        }
    }
}

} // namespace
