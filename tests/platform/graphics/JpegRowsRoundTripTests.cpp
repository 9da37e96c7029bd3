/*
 * Holds qv::jpegRoundTripRows to the pixels that encodeJPEG followed by decodeJPEG gives for the
 * same band. The first test feeds it noise bands of several sizes, has it write into rows wider
 * than the picture and compares row by row; the second spoils one working band description in one
 * way at a time and expects a refusal. In the first test a single coded buffer passes from band to
 * band, so a result that depended on what an earlier band left in it would show as a mismatch.
 */
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

namespace {

// What a band's round trip must give: the band's own JPEG as encodeJPEG writes it, decoded.
std::vector<uint8_t> encodedAndDecoded(const std::vector<uint8_t>& pixels, size_t width, size_t rows, int quality)
{
    const auto image = CGImage::createWithPixels(width, rows, qv::PixelFormat::BGRA, width * 4, pixels);
    const auto jpeg = qv::encodeJPEG(*image, quality);
    const auto decoded = jpeg ? qv::decodeJPEG(*jpeg) : std::nullopt;
    // A failed encode or decode comes out as an empty vector, which the caller asserts against
    // before it compares any row.
    if (!decoded)
        return {};
    // Takes the decoded rows as packed, four bytes a pixel with no padding between them; the row
    // offsets in the test count on the same.
    return { decoded->image->data(), decoded->image->data() + width * rows * 4 };
}

TEST(JpegRowsRoundTrip, GivesTheDecodedPixelsOfTheBandsOwnJpegIntoStridedRows)
{
    // Strong and faint noise, full and halved chroma, sides that are not whole blocks; one kept buffer serves bands
    // of every size in turn.
    struct Case {
        size_t width, rows;
        int quality;
        uint8_t maxNoise;
    };
    const Case cases[] = { { 37, 16, 100, 255 }, { 203, 8, 100, 40 }, { 64, 13, 100, 255 }, { 50, 24, 75, 255 },
        { 1000, 16, 100, 255 } };
    std::mt19937 random(7);
    std::vector<uint8_t> coded;
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(c.width * c.rows * 4);
        // Every fourth byte is alpha and stays 255. The modulus is one more than maxNoise, so 40
        // itself can occur.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = i % 4 == 3 ? 255 : uint8_t(random() % (size_t(c.maxNoise) + 1));
        const auto expected = encodedAndDecoded(pixels, c.width, c.rows, c.quality);
        ASSERT_FALSE(expected.empty());

        // Output rows wider than the picture keep the bytes past its width.
        const size_t outStride = c.width * 4 + 12;
        // At width 37 a row is 148 bytes of picture and 12 of filler, 160 in all; the 0x77 shows
        // up a write past the width.
        std::vector<uint8_t> out(outStride * c.rows, 0x77);
        const qv::RowsRoundTrip band { pixels.data(), c.width * 4, c.width, c.rows, c.quality, out.data(), outStride };
        ASSERT_TRUE(qv::jpegRoundTripRows(band, coded)) << c.width << "x" << c.rows;
        for (size_t y = 0; y < c.rows; ++y) {
            const auto row = out.begin() + std::ptrdiff_t(y * outStride);
            EXPECT_TRUE(
                std::equal(row, row + std::ptrdiff_t(c.width * 4), expected.begin() + std::ptrdiff_t(y * c.width * 4)))
                << c.width << "x" << c.rows << " row " << y;
            EXPECT_TRUE(std::all_of(row + std::ptrdiff_t(c.width * 4), row + std::ptrdiff_t(outStride),
                [](uint8_t b) { return b == 0x77; }));
        }
        // The same buffer serves the next band.
        std::vector<uint8_t> again(out.size(), 0x77);
        const qv::RowsRoundTrip second { pixels.data(), c.width * 4, c.width, c.rows, c.quality, again.data(),
            outStride };
        ASSERT_TRUE(qv::jpegRoundTripRows(second, coded));
        EXPECT_EQ(again, out);
    }
}

TEST(JpegRowsRoundTrip, RefusesBandsItCannotReadOrWrite)
{
    std::vector<uint8_t> pixels(8 * 8 * 4, 255), out(8 * 8 * 4);
    std::vector<uint8_t> coded;
    // Eight pixels of four bytes need a stride of 32, so the 31 used below is one byte short. This
    // band has to pass first, or the refusals would prove nothing.
    const qv::RowsRoundTrip good { pixels.data(), 32, 8, 8, 100, out.data(), 32 };
    EXPECT_TRUE(qv::jpegRoundTripRows(good, coded));
    const std::function<void(qv::RowsRoundTrip&)> spoilers[] = {
        [](auto& b) { b.pixels = nullptr; },
        [](auto& b) { b.out = nullptr; },
        [](auto& b) { b.rows = 0; },
        [](auto& b) { b.stride = 31; },
        [](auto& b) { b.outStride = 31; },
        [](auto& b) { b.width = 70000, b.stride = b.outStride = 280000; },
    };
    for (size_t i = 0; i < std::size(spoilers); ++i) {
        // A fresh copy each time keeps the faults apart. The 70000 case raises both strides to 4 *
        // 70000 so that the width alone is at fault; a JPEG side has only 16 bits, at most 65535.
        qv::RowsRoundTrip bad = good;
        spoilers[i](bad);
        EXPECT_FALSE(qv::jpegRoundTripRows(bad, coded)) << i;
    }
}

} // namespace
