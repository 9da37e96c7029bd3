/*
 * Checks the image helpers (copy, resize, fit, fill, crop, mask, JPEG round trip and blur) against
 * pixels worked out by hand or by a plain reference. A test typically builds its input with
 * makeImage from a function of x and y, runs a helper, and turns the result into BGRA bytes with
 * pixelsOf, so that images of different stored layouts can be compared. The blur tests chain two
 * references, jpegRoundTrip and then referenceBlur, in the order the blur itself has to follow.
 * Random input comes from generators with fixed seeds, so a failure repeats from run to run.
 */
#include "editor/framework/UIImage+Utility.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using BGRA = std::array<uint8_t, 4>;

// An opaque or translucent image from a pixel function (premultiplied BGRA, row 0 at the top).
std::shared_ptr<UIImage> makeImage(size_t width, size_t height, const std::function<BGRA(size_t, size_t)>& pixel,
    CGFloat scale = 1, UIImageOrientation orientation = UIImageOrientation::Up)
{
    // Rows are packed, width * 4 bytes each, and pixel is called row by row with x fastest. A
    // caller that draws random numbers inside pixel depends on that order for a repeatable
    // picture.
    std::vector<uint8_t> bytes(width * height * 4);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            const BGRA p = pixel(x, y);
            std::copy(p.begin(), p.end(), bytes.begin() + std::ptrdiff_t((y * width + x) * 4));
        }
    return UIImage::imageWithCGImage(
        CGImage::createWithPixels(width, height, qv::PixelFormat::BGRA, width * 4, std::move(bytes)), scale,
        orientation);
}

// The stored pixels as premultiplied BGRA, drawn through any mask the image carries.
struct Pixels {
    size_t width { 0 };
    size_t height { 0 };
    std::vector<uint8_t> bytes;
    BGRA at(size_t x, size_t y) const
    {
        const uint8_t* p = bytes.data() + (y * width + x) * 4;
        return { p[0], p[1], p[2], p[3] };
    }
};

// Draws the image into a bitmap of the same pixel size instead of reading its storage, so that
// masks and the stored channel order are resolved. The size comes from the CGImage, which means
// pixels and not points; scale and orientation play no part.
Pixels pixelsOf(const std::shared_ptr<UIImage>& image)
{
    const auto cg = image->CGImage();
    Pixels pixels { cg->width(), cg->height(), std::vector<uint8_t>(cg->width() * cg->height() * 4) };
    // Alpha first in a little-endian 32-bit word puts the bytes in memory as B, G, R, A, which is
    // why the tests read blue at index 0, green at 1, red at 2 and alpha at 3.
    auto context = CGBitmapContextCreate(pixels.bytes.data(), pixels.width, pixels.height, 8, pixels.width * 4,
        CGColorSpaceCreateDeviceRGB(), CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little);
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(pixels.width), CGFloat(pixels.height)), cg);
    CGContextFlush(context);
    pixels.bytes.assign(static_cast<const uint8_t*>(CGBitmapContextGetData(context)),
        static_cast<const uint8_t*>(CGBitmapContextGetData(context)) + pixels.bytes.size());
    return pixels;
}

// Takes colours in r, g, b order but stores b, g, r, a. The casts keep the low 8 bits, so 256
// would wrap to 0; ramps built from x and y have to stay within 255.
BGRA opaque(int r, int g, int b) { return { uint8_t(b), uint8_t(g), uint8_t(r), 255 }; }

// MARK: redraw and copies

TEST(ImageUtility, DeepCopyOfAScaleTwoImageIsScaleOnePixels)
{
    const auto image = makeImage(
        200, 200, [](size_t x, size_t) { return opaque(int(x), 0, 0); }, 2);
    ASSERT_EQ(image->size().width, 100);
    const auto copy = deepCopyQuillora(image);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->scale(), 1);
    EXPECT_EQ(copy->imageOrientation(), UIImageOrientation::Up);
    EXPECT_EQ(copy->CGImage()->width(), 100u);
    EXPECT_EQ(copy->CGImage()->height(), 100u);
    EXPECT_NE(copy->CGImage(), image->CGImage());
    // Halving 200 columns makes column 50 cover source columns 100 and 101, whose reds average
    // 100.5; the tolerance of 2 leaves room for the resampling filter.
    EXPECT_NEAR(pixelsOf(copy).at(50, 50)[2], 101, 2);
}

TEST(ImageUtility, DeepCopyOfAnUprightImageHoldsWhatTheRedrawWouldInEveryStoredLayout)
{
    // Translucent and opaque pixels in each layout a decoder or a context may hand over.
    const size_t w = 7, h = 5;
    // Gives neighbouring bytes different values, so a swapped channel or row shows up. Pixel (1,
    // 0) gets 37, 120, 203 and a fourth byte of 286 % 256 = 30; in a premultiplied layout its
    // colours are then cut to 30, 30, 30.
    auto channel = [](size_t x, size_t y, size_t c) { return uint8_t((x * 37 + y * 59 + c * 83) % 256); };
    const qv::PixelFormat layouts[] = { qv::PixelFormat::RGBX, qv::PixelFormat::BGRX, qv::PixelFormat::BGRA,
        qv::PixelFormat::RGBA, qv::PixelFormat::RGBAStraight, qv::PixelFormat::Gray };
    for (const auto layout : layouts) {
        const size_t depth = qv::bytesPerPixel(layout);
        std::vector<uint8_t> bytes(w * h * depth);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                for (size_t c = 0; c < depth; ++c)
                    bytes[(y * w + x) * depth + c] = channel(x, y, c);
        // Premultiplied layouts hold no colour above their alpha.
        if (layout == qv::PixelFormat::BGRA || layout == qv::PixelFormat::RGBA)
            for (size_t i = 0; i < bytes.size(); i += 4)
                for (size_t c = 0; c < 3; ++c)
                    bytes[i + c] = std::min(bytes[i + c], bytes[i + 3]);
        const auto image = UIImage::imageWithCGImage(CGImage::createWithPixels(w, h, layout, w * depth, bytes));
        ASSERT_TRUE(image) << int(layout);
        const auto copy = deepCopyQuillora(image);
        ASSERT_TRUE(copy) << int(layout);
        ASSERT_EQ(copy->CGImage()->pixelFormat(), qv::PixelFormat::BGRA) << int(layout);
        const std::vector<uint8_t> copied(copy->CGImage()->data(), copy->CGImage()->data() + w * h * 4);
        EXPECT_EQ(copied, pixelsOf(image).bytes) << int(layout);
        // Stored as the copy would be: the same pixels, never drawn again.
        if (layout == qv::PixelFormat::BGRA) {
            // Equal data pointers mean shared storage, which a comparison of pixel values could
            // not show.
            EXPECT_EQ(copy->CGImage()->data(), image->CGImage()->data());
        }
    }
    // A decoded JPEG's bytes are opaque premultiplied BGRA already: the copy shares them too.
    const auto jpeg = UIImageJPEGRepresentation(
        makeImage(9, 6, [](size_t x, size_t y) { return opaque(int(x * 20), int(y * 30), 90); }), 0.9);
    ASSERT_TRUE(jpeg);
    const auto decoded = UIImage::imageWithData(*jpeg);
    ASSERT_TRUE(decoded);
    const auto copy = deepCopyQuillora(decoded);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->CGImage()->pixelFormat(), qv::PixelFormat::BGRA);
    EXPECT_EQ(copy->CGImage()->data(), decoded->CGImage()->data());
    EXPECT_EQ(pixelsOf(copy).bytes, pixelsOf(decoded).bytes);
}

// The banded round trip has to equal the one-pass version byte for byte. The sides, 203 = 25 x 8 +
// 3 and 77 = 9 x 8 + 5, leave blocks with 3 real columns and 5 real rows at the far edges.
TEST(ImageUtility, TheJpegRoundTripInBandsGivesThePixelsOfTheWholePictureRoundTrip)
{
    // Sharp detail, translucency and sides that are not multiples of 8, so that every band edge and the ragged
    // last block row and column are crossed by something.
    const size_t w = 203, h = 77;
    std::mt19937 random(12);
    const auto image = makeImage(w, h, [&](size_t x, size_t y) {
        // Every 17th column is half transparent. Colours are capped at a, because a premultiplied
        // pixel holds no colour above its alpha: with a = 128, a raw 200 is stored as 128.
        const auto a = uint8_t(x % 17 == 0 ? 128 : 255);
        const auto noise = uint8_t(random() % 64);
        return BGRA { uint8_t(std::min<size_t>(a, (x * 5 + noise) % 256)), uint8_t(std::min<size_t>(a, y * 3)),
            uint8_t(std::min<size_t>(a, (x ^ y) & 0xff)), a };
    });
    // The whole picture as the blur was defined: the device's JPEG representation at quality 1, decoded.
    const auto jpeg = UIImageJPEGRepresentation(image, 1.0);
    ASSERT_TRUE(jpeg);
    const auto whole = UIImage::imageWithData(*jpeg);
    ASSERT_TRUE(whole && whole->CGImage()->pixelFormat() == qv::PixelFormat::BGRX);
    const std::vector<uint8_t> expected(whole->CGImage()->data(), whole->CGImage()->data() + w * h * 4);
    // The comparisons below cover the fourth byte as well, so it is pinned to 255 first; the name
    // BGRX alone does not say what that byte holds.
    for (size_t i = 3; i < expected.size(); i += 4)
        ASSERT_EQ(expected[i], 255);
    // The heights are multiples of 8, the side of a JPEG block. Bands of 64 leave a last band of
    // 13 rows, and 80 exceeds the 77 rows, so there the whole picture goes through as one band.
    for (size_t band : { 8, 16, 24, 32, 64, 80 }) {
        const auto banded = qv::jpegRoundTripBGRX(*image->CGImage(), 100, band);
        ASSERT_TRUE(banded) << band;
        EXPECT_TRUE(*banded == expected) << "bands of " << band << " rows";
    }
    // Rows with bytes beyond the picture's width (a context's padded rows) are read as the encoder reads them.
    const size_t paddedRow = w * 4 + 36;
    // A row takes 812 bytes of pixels and 36 of filler. The filler value 0x5a would disturb the
    // result if it were taken for pixels.
    std::vector<uint8_t> padded(paddedRow * h, 0x5a);
    for (size_t y = 0; y < h; ++y)
        std::copy_n(image->CGImage()->row(y), w * 4, padded.begin() + std::ptrdiff_t(y * paddedRow));
    const auto wide = CGImage::createWithPixels(w, h, qv::PixelFormat::BGRA, paddedRow, padded);
    ASSERT_TRUE(wide);
    const auto fromPadded = qv::jpegRoundTripBGRX(*wide, 100, 16);
    ASSERT_TRUE(fromPadded);
    EXPECT_TRUE(*fromPadded == expected);
    // Bands that would cut through blocks, and layouts the encoder would convert first, are refused.
    EXPECT_FALSE(qv::jpegRoundTripBGRX(*image->CGImage(), 100, 12));
    const auto rgbx = CGImage::createWithPixels(w, h, qv::PixelFormat::RGBX, w * 4, expected);
    // The band height of 8 is valid, so the refusal comes from the RGBX layout alone. The pixel
    // values do not matter; expected is reused because it has the right length.
    EXPECT_FALSE(qv::jpegRoundTripBGRX(*rgbx, 100, 8));
}

TEST(ImageUtility, NullImagesGiveNothing)
{
    const std::shared_ptr<UIImage> none;
    EXPECT_FALSE(decode(none));
    EXPECT_FALSE(deepCopyQuillora(none));
    EXPECT_FALSE(grayScaleImageQuillora(none));
    EXPECT_FALSE(resizeQuillora(none, CGSizeMake(10, 10)));
    EXPECT_FALSE(aspectFitQuillora(none, CGSizeMake(10, 10)));
    EXPECT_FALSE(aspectFill(none, CGSizeMake(10, 10), 3));
    EXPECT_FALSE(cropQuillora(none, CGRectMake(0, 0, 1, 1)));
    EXPECT_FALSE(maskedImageQuillora(none, none));
    EXPECT_FALSE(gaussBlurQuillora(none, 0.5));
    const std::vector<uint8_t> garbage { 1, 2, 3 };
    EXPECT_FALSE(fastImageWithData(garbage));
    EXPECT_FALSE(fastImageWithContentsOfFile("/nowhere/none.png"));
}

TEST(ImageUtility, SizesWithoutPixelsGiveNothing)
{
    const auto image = makeImage(8, 8, [](size_t, size_t) { return opaque(1, 2, 3); });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A width of 0.9 truncates to 0 pixels and so counts as empty. NaN and 1e300 have to be caught
    // while still floating point, because converting a value that does not fit to an integer is
    // undefined in C++.
    for (const CGSize size :
        { CGSizeMake(0.9, 10), CGSizeMake(10, 0), CGSizeMake(-5, 10), CGSizeMake(nan, 4), CGSizeMake(1e300, 1e300) }) {
        EXPECT_FALSE(resizeQuillora(image, size));
        EXPECT_FALSE(aspectFill(image, size, 0));
    }
    EXPECT_FALSE(aspectFitQuillora(image, CGSizeMake(0, 0)));
    // One pixel at scale 4 is a valid image whose size in points truncates to 0, so these helpers
    // have to judge by points and not by the stored pixel count.
    const auto empty = makeImage(
        1, 1, [](size_t, size_t) { return opaque(0, 0, 0); }, 4); // 0.25 points
    EXPECT_FALSE(grayScaleImageQuillora(empty));
    EXPECT_FALSE(aspectFillQuillora(empty, CGSizeMake(10, 10)));
}

TEST(ImageUtility, GreyCopyIsOneByteGreyOfTheTruncatedSize)
{
    // The size is 2.5 x 2 points, which gives 2 x 2 grey pixels. The first covers roughly source
    // columns 0 to 2, all white, hence the value above 240.
    const auto image = makeImage(
        5, 4, [](size_t x, size_t) { return x < 3 ? opaque(255, 255, 255) : opaque(0, 0, 0); }, 2);
    const auto grey = grayScaleImageQuillora(image);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->CGImage()->bitsPerPixel(), 8u);
    EXPECT_EQ(grey->CGImage()->width(), 2u); // 2.5 points truncated
    EXPECT_EQ(grey->CGImage()->height(), 2u);
    EXPECT_GT(grey->CGImage()->row(0)[0], 240);
}

// MARK: resize, fit and fill

TEST(ImageUtility, ResizeUndoesEveryOrientationLikeTheRedraw)
{
    // A stored 40 x 30 picture with a distinct colour in each quadrant.
    auto quadrants = [](size_t x, size_t y) { return opaque(x < 20 ? 255 : 0, y < 15 ? 255 : 0, 128); };
    // The four quadrants differ in colour, so a wrong turn or a surviving flip changes what a
    // sampled centre shows. For the mirrored cases the expected picture is the plain turn: resize
    // drops the flip.
    const struct {
        UIImageOrientation orientation;
        UIImageOrientation turnedLike; // mirrored orientations turn without flipping
    } cases[] = {
        { UIImageOrientation::Up, UIImageOrientation::Up },
        { UIImageOrientation::Down, UIImageOrientation::Down },
        { UIImageOrientation::Left, UIImageOrientation::Left },
        { UIImageOrientation::Right, UIImageOrientation::Right },
        { UIImageOrientation::UpMirrored, UIImageOrientation::Up },
        { UIImageOrientation::DownMirrored, UIImageOrientation::Down },
        { UIImageOrientation::LeftMirrored, UIImageOrientation::Left },
        { UIImageOrientation::RightMirrored, UIImageOrientation::Right },
    };
    for (const auto& c : cases) {
        const auto image = makeImage(40, 30, quadrants, 1, c.orientation);
        // size() follows the orientation: the stored 40 x 30 picture reports 30 x 40 for Left and
        // Right, so the resize keeps one pixel to one pixel.
        const auto resized = resizeQuillora(image, image->size());
        ASSERT_TRUE(resized);
        const auto upright = decode(makeImage(40, 30, quadrants, 1, c.turnedLike));
        const Pixels got = pixelsOf(resized);
        const Pixels want = pixelsOf(upright);
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        // Quadrant centres, clear of any resampling at the borders.
        for (const auto& [fx, fy] : { std::pair { 0.25, 0.25 }, { 0.75, 0.25 }, { 0.25, 0.75 }, { 0.75, 0.75 } }) {
            const auto x = size_t(fx * double(got.width));
            const auto y = size_t(fy * double(got.height));
            EXPECT_EQ(got.at(x, y), want.at(x, y)) << int(c.orientation) << " at " << x << "," << y;
        }
    }
}

TEST(ImageUtility, ResizeOfALeftImageToItsSizeIsUpright)
{
    // Stored 400 x 300 with a red top-left corner: turned counterclockwise the corner shows at the bottom left.
    const auto image = makeImage(
        400, 300, [](size_t x, size_t y) { return x < 100 && y < 100 ? opaque(255, 0, 0) : opaque(0, 0, 255); }, 1,
        UIImageOrientation::Left);
    const auto resized = resizeQuillora(image, CGSizeMake(300, 400));
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->CGImage()->width(), 300u);
    EXPECT_EQ(resized->CGImage()->height(), 400u);
    EXPECT_EQ(resized->imageOrientation(), UIImageOrientation::Up);
    const Pixels pixels = pixelsOf(resized);
    // A counterclockwise quarter turn sends stored (x, y) to (y, 399 - x). So (50, 350) comes from
    // stored (49, 50), which is red, while (50, 50) comes from (349, 50) and (250, 350) from (49,
    // 250), both blue.
    EXPECT_EQ(pixels.at(50, 350), opaque(255, 0, 0));
    EXPECT_EQ(pixels.at(50, 50), opaque(0, 0, 255));
    EXPECT_EQ(pixels.at(250, 350), opaque(0, 0, 255));
}

TEST(ImageUtility, ResizeOfAGreyImageStillGivesAnImage)
{
    const auto grey = grayScaleImageQuillora(makeImage(10, 10, [](size_t, size_t) { return opaque(255, 255, 255); }));
    ASSERT_TRUE(grey);
    const auto resized = resizeQuillora(grey, CGSizeMake(5, 5));
    ASSERT_TRUE(resized);
    EXPECT_GT(pixelsOf(resized).at(2, 2)[1], 240);
}

TEST(ImageUtility, AspectFitUsesTheSmallerRatio)
{
    const auto image = makeImage(200, 100, [](size_t, size_t) { return opaque(9, 9, 9); });
    // The ratios are 50 / 200 = 0.25 and 50 / 100 = 0.5; the smaller one gives 50 x 25, which
    // stays inside the box.
    const auto fitted = aspectFitQuillora(image, CGSizeMake(50, 50));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->CGImage()->width(), 50u);
    EXPECT_EQ(fitted->CGImage()->height(), 25u);
}

TEST(ImageUtility, AspectFillCropsTheMiddleAndShiftsByTheOffset)
{
    // Red counts columns and green counts rows of the source, so a result pixel tells where it came from.
    auto ramp = [](size_t x, size_t y) { return opaque(int(x), int(y), 0); };
    // firstSource follows from the larger ratio, 0.5. Of the 100 points drawn along the long side
    // 50 are cut, 25 from each end, and the offset moves that window: (25 + offset) / 0.5 along x,
    // so 10 gives 70 and -10 gives 30. Along y the sign turns round, (25 - offset) / 0.5, so 10
    // gives 30.
    const struct {
        size_t width, height;
        CGFloat offset;
        bool horizontal; // excess along x: read the first column's red; else the top row's green
        int firstSource;
    } cases[] = {
        { 200, 100, 0, true, 50 }, // r = 0.5, drawn 100 x 50 at x = -25: the middle square
        { 200, 100, 10, true, 70 }, // drawn at x = -35: the window moves right
        { 200, 100, -10, true, 30 }, { 100, 200, 0, false, 50 },
        { 100, 200, 10, false, 30 }, // drawn at y = -35 (y up): the window moves toward the top
    };
    for (const auto& c : cases) {
        const auto filled = aspectFill(makeImage(c.width, c.height, ramp), CGSizeMake(50, 50), c.offset);
        ASSERT_TRUE(filled);
        const Pixels pixels = pixelsOf(filled);
        ASSERT_EQ(pixels.width, 50u);
        ASSERT_EQ(pixels.height, 50u);
        const int first = c.horizontal ? pixels.at(0, 25)[2] : pixels.at(25, 0)[1];
        // A result pixel blends two source pixels, 50 and 51 for instance, so an exact match is
        // not expected.
        EXPECT_NEAR(first, c.firstSource, 2) << c.width << "x" << c.height << " offset " << c.offset;
    }
    const auto same = aspectFillQuillora(makeImage(200, 100, ramp), CGSizeMake(50, 50));
    ASSERT_TRUE(same);
    EXPECT_NEAR(pixelsOf(same).at(0, 25)[2], 50, 2);
}

TEST(ImageUtility, AspectFillWithoutExcessTakesTheOffsetVertically)
{
    auto ramp = [](size_t x, size_t y) { return opaque(int(x), int(y), 0); };
    const auto filled = aspectFill(makeImage(100, 100, ramp), CGSizeMake(50, 50), 10);
    ASSERT_TRUE(filled);
    const Pixels pixels = pixelsOf(filled);
    EXPECT_NEAR(pixels.at(25, 0)[1], 0, 2); // image shifted down by 10: the top rows are empty
    EXPECT_EQ(pixels.at(25, 0)[3], 0);
    // Row 10 is the first with image content. Red near 0 at column 0 rules out a sideways shift:
    // moving the image 10 to the left would put source column 20 there.
    EXPECT_NEAR(pixels.at(0, 10)[2], 0, 2);
}

// MARK: crop and mask

TEST(ImageUtility, CropKeepsTheImageScaleAndClearsOutside)
{
    const auto image = makeImage(
        4, 4, [](size_t x, size_t y) { return x >= 2 && y < 2 ? opaque(255, 0, 0) : opaque(0, 0, 255); }, 2);
    // The rectangle is in points: at scale 2, (1, 0, 1, 1) covers pixel columns 2 and 3 and rows 0
    // and 1, the red corner.
    const auto cropped = cropQuillora(image, CGRectMake(1, 0, 1, 1));
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->scale(), 2);
    const Pixels inside = pixelsOf(cropped);
    ASSERT_EQ(inside.width, 2u);
    EXPECT_EQ(inside.at(0, 0), opaque(255, 0, 0));
    EXPECT_EQ(inside.at(1, 1), opaque(255, 0, 0));

    // This asks for pixels 3 and 4 in both directions, but the image ends at 3. The result keeps
    // its full 2 x 2 size, with one filled pixel at the top left and the rest transparent.
    const auto beyond = cropQuillora(image, CGRectMake(1.5, 1.5, 1, 1));
    ASSERT_TRUE(beyond);
    const Pixels edge = pixelsOf(beyond);
    EXPECT_EQ(edge.at(0, 0)[3], 255);
    EXPECT_EQ(edge.at(1, 1)[3], 0);
}

TEST(ImageUtility, MaskHidesWhereWhiteAndShowsWhereBlack)
{
    const auto image = makeImage(4, 4, [](size_t, size_t) { return opaque(255, 0, 0); });
    auto halves = [](size_t x, size_t) { return x < 2 ? opaque(255, 255, 255) : opaque(0, 0, 0); };
    const auto greyMask = grayScaleImageQuillora(makeImage(4, 4, halves));
    const auto colourMask = makeImage(4, 4, halves); // not grey: read as its grey value
    // Both masks have to act alike: under the white columns 0 and 1 the result is fully
    // transparent, and under the black ones the image comes through unchanged.
    for (const auto& mask : { greyMask, colourMask }) {
        ASSERT_TRUE(mask);
        const auto masked = maskedImageQuillora(image, mask);
        ASSERT_TRUE(masked);
        const Pixels pixels = pixelsOf(masked);
        EXPECT_EQ(pixels.at(0, 1)[3], 0);
        EXPECT_EQ(pixels.at(3, 1), opaque(255, 0, 0));
    }
}

// MARK: blur

TEST(ImageUtility, BlurKernelFollowsTheLevelRule)
{
    // The cases agree with b = level x a tenth of the shorter side, truncated and made even, with
    // b + 1 weights. Level 0.2 at 480 gives 9.6, then 9, then 8, so 9 weights; their sum, 847, is
    // the divisor. A level of 0, below 0 or NaN gives the single weight 255 over 255, which leaves
    // pixels as they are.
    const struct {
        CGFloat level;
        CGSize size;
        std::vector<int16_t> weights;
        int32_t divisor;
    } cases[] = {
        { 0.2, CGSizeMake(640, 480), { 2, 20, 82, 192, 255, 192, 82, 20, 2 }, 847 },
        { 0, CGSizeMake(640, 480), { 255 }, 255 }, { -3, CGSizeMake(640, 480), { 255 }, 255 },
        { std::numeric_limits<double>::quiet_NaN(), CGSizeMake(640, 480), { 255 }, 255 },
        { 0.25, CGSizeMake(100, 70), { 255 }, 255 }, // b = 1, made even: 0
    };
    for (const auto& c : cases) {
        const auto kernel = qv::gaussBlurKernel(c.level, c.size);
        EXPECT_EQ(kernel.weights, c.weights) << c.level;
        EXPECT_EQ(kernel.divisor, c.divisor) << c.level;
    }
    // Odd b drops its lowest bit; above 1 acts as 1.
    EXPECT_EQ(qv::gaussBlurKernel(0.3, CGSizeMake(640, 480)).weights.size(), 15u);
    EXPECT_EQ(
        qv::gaussBlurKernel(7, CGSizeMake(640, 480)).weights, qv::gaussBlurKernel(1, CGSizeMake(640, 480)).weights);
    EXPECT_EQ(qv::gaussBlurKernel(1, CGSizeMake(640, 480)).weights.size(), 49u);
}

// A photo-like test picture with edges and noise, so a wrong tap or border shows.
std::shared_ptr<UIImage> testPicture(size_t width, size_t height)
{
    // The noise is drawn up front and looked up by position, so a pixel's colour does not depend
    // on the order in which makeImage asks for it.
    std::mt19937 random(5);
    std::vector<BGRA> noise(width * height);
    for (auto& p : noise)
        p = opaque(int(random() % 256), int(random() % 256), int(random() % 256));
    return makeImage(width, height, [&](size_t x, size_t y) {
        if ((x / 7 + y / 5) % 3 == 0)
            return noise[y * width + x];
        return opaque(int(x * 2), 255 - int(y * 2), (x > width / 2) ? 240 : 10);
    });
}

// What the blur starts from: the picture after a full-quality JPEG round trip.
Pixels jpegRoundTrip(const std::shared_ptr<UIImage>& image)
{
    // JPEG loses detail even at quality 1, so comparing the blur with the untouched picture would
    // report differences that the blur did not cause.
    return pixelsOf(UIImage::imageWithData(*UIImageJPEGRepresentation(decode(image), 1.0)));
}

// Vertical pass then horizontal, edge-extended, rounding half up, each pass to 8 bits.
Pixels referenceBlur(Pixels in, const qv::BlurKernel& kernel)
{
    const auto n = int64_t(kernel.weights.size());
    const int64_t r = n / 2;
    auto pass = [&](const Pixels& src, bool vertical) {
        Pixels out = src;
        for (int64_t y = 0; y < int64_t(src.height); ++y)
            for (int64_t x = 0; x < int64_t(src.width); ++x)
                for (size_t ch = 0; ch < 3; ++ch) {
                    int64_t sum = 0;
                    for (int64_t k = 0; k < n; ++k) {
                        // Positions past the border repeat the edge pixel. At x = 0 with the
                        // weights 2, 20, 82, 192, 255 and their mirror image, taps 0 to 4 all read
                        // column 0, which then counts 551 of 847.
                        const int64_t sx = vertical ? x : std::clamp<int64_t>(x + k - r, 0, int64_t(src.width) - 1);
                        const int64_t sy = vertical ? std::clamp<int64_t>(y + k - r, 0, int64_t(src.height) - 1) : y;
                        sum += kernel.weights[size_t(k)] * src.at(size_t(sx), size_t(sy))[ch];
                    }
                    // Adding half the divisor before dividing rounds to the nearest value: over
                    // 847, a sum of 424 becomes 847 / 847 = 1, while 423 stays 0.
                    out.bytes[(size_t(y) * src.width + size_t(x)) * 4 + ch]
                        = uint8_t(std::min<int64_t>(255, (sum + kernel.divisor / 2) / kernel.divisor));
                }
        return out;
    };
    // The order matters because the first pass is already rounded to 8 bits; swapping the passes
    // can change single values and break an exact comparison.
    return pass(pass(in, true), false);
}

TEST(ImageUtility, BlurMatchesTheReferenceOnTheRoundTrippedPixels)
{
    const auto picture = testPicture(120, 90);
    const auto kernel = qv::gaussBlurKernel(1, picture->size());
    // A tenth of 90 is 9, made even to 8, so 9 weights. The check makes sure that the comparison
    // runs on a real blur and not on the single-weight kernel.
    ASSERT_EQ(kernel.weights.size(), 9u);
    const Pixels expected = referenceBlur(jpegRoundTrip(picture), kernel);
    const auto blurred = gaussBlurQuillora(picture, 1);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->scale(), 1);
    // Stored as the decoder stores a photo: drawing and copies share these pixels.
    EXPECT_EQ(blurred->CGImage()->pixelFormat(), qv::PixelFormat::BGRX);
    EXPECT_EQ(blurred->CGImage()->copyAsPremultipliedBGRA()->data(), blurred->CGImage()->data());
    const Pixels got = pixelsOf(blurred);
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    size_t mismatches = 0;
    for (size_t y = 0; y < got.height; ++y)
        for (size_t x = 0; x < got.width; ++x)
            mismatches += got.at(x, y) != expected.at(x, y);
    EXPECT_EQ(mismatches, 0u);
}

TEST(ImageUtility, BlurLevelZeroIsTheRoundTripAndLevelsClamp)
{
    // Translucent input comes out opaque.
    const auto picture = makeImage(33, 21, [](size_t x, size_t y) {
        // Alpha runs from 0 to 224, so no input pixel is opaque; the 255 checked below comes from
        // the JPEG step, which stores no alpha.
        return BGRA { uint8_t(x), uint8_t(y), 0, uint8_t(x * 7) };
    });
    const auto none = gaussBlurQuillora(picture, 0);
    ASSERT_TRUE(none);
    const Pixels still = pixelsOf(none);
    EXPECT_EQ(still.bytes, jpegRoundTrip(picture).bytes);
    for (size_t i = 3; i < still.bytes.size(); i += 4)
        ASSERT_EQ(still.bytes[i], 255);

    const auto big = testPicture(60, 40);
    // A 60 x 40 picture gives 5 weights at level 1 and one at level 0, so clamping to the wrong
    // end would show.
    EXPECT_EQ(pixelsOf(gaussBlurQuillora(big, -2)).bytes, pixelsOf(gaussBlurQuillora(big, 0)).bytes);
    EXPECT_EQ(pixelsOf(gaussBlurQuillora(big, 9)).bytes, pixelsOf(gaussBlurQuillora(big, 1)).bytes);
}

} // namespace
