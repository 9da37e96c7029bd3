/*
 * Tints a small hand-made glyph and reads pixels back to check colour, coverage and size. The
 * glyph has opaque, half-transparent and empty pixels, so one picture shows how each kind is
 * treated. The result's pixel size depends on the process-wide screen scale, which the fixture
 * sets to 1 before each test and resets afterwards.
 */
#include "editor/framework/UIImage+ImageTint.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

using BGRA = std::array<int, 4>;

// A 4 x 4 glyph: an opaque black plus sign, one half-transparent black corner, the rest transparent.
std::shared_ptr<UIImage> glyph()
{
    std::vector<uint8_t> bytes(4 * 4 * 4, 0);
    // Writes the alpha byte alone; the colour bytes stay zero, which is black. For (3, 3) the
    // index is (3 * 4 + 3) * 4 + 3 = 63, the last of the 64 bytes.
    auto put = [&](int x, int y, uint8_t alpha) { bytes[size_t((y * 4 + x) * 4 + 3)] = alpha; };
    for (int i = 0; i < 4; ++i) {
        put(1, i, 255);
        put(i, 1, 255);
    }
    put(3, 3, 128);
    return UIImage::imageWithCGImage(CGImage::createWithPixels(4, 4, qv::PixelFormat::BGRA, 16, std::move(bytes)));
}

// Draws the image into a new bitmap instead of reading its own bytes, so the layout is known
// whatever the image uses: with alpha first and little-endian order the bytes lie as B, G, R, A,
// premultiplied.
BGRA pixelAt(const std::shared_ptr<UIImage>& image, size_t x, size_t y)
{
    const auto cg = image->CGImage();
    auto context = CGBitmapContextCreate(nullptr, cg->width(), cg->height(), 8, 0, CGColorSpaceCreateDeviceRGB(),
        CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little);
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(cg->width()), CGFloat(cg->height())), cg);
    // The context was created with 0 bytes per row and picks its own row length, so it must be
    // asked for it; width * 4 might be too short.
    const auto* p = static_cast<const uint8_t*>(CGBitmapContextGetData(context))
        + y * CGBitmapContextGetBytesPerRow(context) + x * 4;
    return { p[0], p[1], p[2], p[3] };
}

// Allows a difference of 2 per channel, because halves such as 127.5 may round either way.
bool near(BGRA a, BGRA b)
{
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > 2)
            return false;
    return true;
}

class ImageTint : public ::testing::Test {
protected:
    // At scale 1 a point is a pixel, so the tinted glyph keeps its 4 x 4 pixels and the
    // coordinates below stay valid.
    void SetUp() override { DeviceSettings::shared().setScreenScale(1); }
    void TearDown() override { DeviceSettings::shared().reset(); }
};

TEST_F(ImageTint, FillsTheShapeAndMixesTheGlyphByTheFraction)
{
    const auto red = UIColor::colorWithRed(1, 0, 0, 1);
    // For the corner at 0.5, the red fill is 128 at coverage 128. The glyph's alpha of 128 is
    // halved to 64, so 128 * (1 - 64 / 255) leaves about 96 of the red.
    const struct {
        CGFloat fraction;
        BGRA opaque; // a pixel of the plus sign
        BGRA half; // the half-transparent corner
    } cases[] = {
        { 0, { 0, 0, 255, 255 }, { 0, 0, 128, 128 } },
        // Source-atop at alpha 0.5: half of the glyph's black shows through the red, coverage unchanged.
        { 0.5, { 0, 0, 128, 255 }, { 0, 0, 96, 128 } },
    };
    for (const auto& c : cases) {
        const auto tinted = quilloraImageTintedWithColor(glyph(), red, c.fraction);
        ASSERT_TRUE(tinted);
        EXPECT_EQ(tinted->CGImage()->width(), 4u);
        EXPECT_TRUE(near(pixelAt(tinted, 1, 2), c.opaque)) << c.fraction;
        EXPECT_TRUE(near(pixelAt(tinted, 3, 3), c.half)) << c.fraction;
        EXPECT_EQ(pixelAt(tinted, 0, 0)[3], 0) << "background stays transparent";
        EXPECT_EQ(pixelAt(tinted, 3, 2)[3], 0);
    }
}

TEST_F(ImageTint, DrawsAtTheScreenScale)
{
    DeviceSettings::shared().setScreenScale(2);
    const auto tinted = quilloraImageTintedWithColor(glyph(), UIColor::blueColor());
    ASSERT_TRUE(tinted);
    // Four points at scale 2 make 8 pixels, while the size in points stays 4.
    EXPECT_EQ(tinted->scale(), 2);
    EXPECT_EQ(tinted->CGImage()->width(), 8u);
    EXPECT_EQ(tinted->size().width, 4);
}

TEST_F(ImageTint, NullColourAnswersTheImageAndNullImageNothing)
{
    const auto image = glyph();
    // Compares pointers: without a colour the same image object comes back, not a copy, with or
    // without a fraction.
    EXPECT_EQ(quilloraImageTintedWithColor(image, nullptr), image);
    EXPECT_EQ(quilloraImageTintedWithColor(image, nullptr, 0.5), image);
    EXPECT_EQ(quilloraImageTintedWithColor(nullptr, UIColor::redColor()), nullptr);
}

} // namespace
