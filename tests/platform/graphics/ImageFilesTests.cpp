#include "GraphicsTestSupport.h"

#include "platform/graphics/ImageCodecs.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Files as cameras and tools write them, made by images/make-images.sh; the expected pixels follow from the
// samples written there.
namespace {

TEST(ImageFiles, SixteenBitGreyRoundsToTheNearestEightBitValue)
{
    // Samples 0x0000, 0x7F7F, 0x8080, 0x80FF and 0xFFFF, no gamma chunk: each is v / 257 rounded.
    auto decoded = qv::decodeImage(imageFile("grey16.png"));
    ASSERT_TRUE(decoded);
    const auto& image = decoded->image;
    ASSERT_EQ(image->pixelFormat(), qv::PixelFormat::Gray);
    ASSERT_EQ(image->width(), 5u);
    const uint8_t expected[] = { 0, 127, 128, 128, 255 };
    for (size_t y = 0; y < image->height(); ++y)
        for (size_t x = 0; x < 5; ++x)
            EXPECT_EQ(image->row(y)[x], expected[x]) << x << "," << y;
}

TEST(ImageFiles, InterlacedSixteenBitColourReadsExactly)
{
    auto decoded = qv::decodeImage(imageFile("rgb16-interlaced.png"));
    ASSERT_TRUE(decoded);
    const auto& image = decoded->image;
    ASSERT_EQ(image->pixelFormat(), qv::PixelFormat::BGRA);
    ASSERT_EQ(image->width(), 13u);
    ASSERT_EQ(image->height(), 11u);
    // Channel c of (x, y) was written as b * 257 + d with |d| <= 100.
    auto expected = [](size_t x, size_t y, size_t c) { return int((x * 17 + y * 23 + c * 71) % 256); };
    int wrong = 0;
    for (size_t y = 0; y < 11; ++y)
        for (size_t x = 0; x < 13; ++x) {
            const uint8_t* p = image->row(y) + x * 4;
            wrong += p[2] != expected(x, y, 0) || p[1] != expected(x, y, 1) || p[0] != expected(x, y, 2) || p[3] != 255;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ImageFiles, CmykAndYcckJpegsBecomeRGB)
{
    // Six 8-pixel patches of ink: cyan, magenta, yellow, black, none, and half cyan over a quarter of black.
    const int expected[6][3]
        = { { 0, 255, 255 }, { 255, 0, 255 }, { 255, 255, 0 }, { 0, 0, 0 }, { 255, 255, 255 }, { 95, 191, 191 } };
    for (const char* name : { "cmyk-adobe.jpg", "ycck-adobe.jpg" }) {
        auto decoded = qv::decodeImage(imageFile(name));
        ASSERT_TRUE(decoded) << name;
        const auto& image = decoded->image;
        ASSERT_EQ(image->pixelFormat(), qv::PixelFormat::BGRX) << name;
        ASSERT_EQ(image->width(), 48u) << name;
        int worst = 0;
        for (size_t y = 0; y < image->height(); ++y)
            for (size_t x = 0; x < 48; ++x) {
                // Bytes B, G, R against the expected R, G, B.
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(image->row(y)[x * 4 + size_t(2 - c)] - expected[x / 8][c]));
                EXPECT_EQ(image->row(y)[x * 4 + 3], 255) << name;
            }
        // Flat 8 x 8 blocks at quality 100 keep their colour within the colour conversions' rounding.
        EXPECT_LE(worst, 2) << name;
    }
}

} // namespace
