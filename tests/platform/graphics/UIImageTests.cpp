/*
 * Checks how pictures are decoded, oriented, scaled, reduced and shared, and how colours answer
 * their getters. Many expected values follow from pictures whose bytes encode their own
 * coordinates, so a wrong pixel tells where it came from; others come from a second route to the
 * same result, such as a round trip, the one-piece JPEG encoding or a plain sum over each box. The
 * tests that load files create a TempDeviceRoot before they write anything. The one that changes
 * the shared screen scale puts it back before its next assertion can end the test.
 */
#include "GraphicsTestSupport.h"
#include "support/TempDeviceRoot.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage+SourceFile.h"
#include "platform/graphics/UIImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

TEST(UIImage, SizeFollowsOrientationAndScale)
{
    auto cg = makeCoordinateImage(40, 20);
    struct Case {
        UIImageOrientation orientation;
        CGFloat scale;
        CGSize size;
    };
    // The sideways orientations swap the stored sides before the scale divides them: 40 x 20 shown
    // Right at scale 2 is 20 / 2 by 40 / 2, so 10 x 20.
    const Case cases[] = {
        { UIImageOrientation::Up, 1, { 40, 20 } },
        { UIImageOrientation::Down, 2, { 20, 10 } },
        { UIImageOrientation::Left, 1, { 20, 40 } },
        { UIImageOrientation::Right, 2, { 10, 20 } },
        { UIImageOrientation::UpMirrored, 1, { 40, 20 } },
        { UIImageOrientation::DownMirrored, 1, { 40, 20 } },
        { UIImageOrientation::LeftMirrored, 3, { 20.0 / 3, 40.0 / 3 } },
        { UIImageOrientation::RightMirrored, 1, { 20, 40 } },
    };
    for (const auto& k : cases) {
        auto image = UIImage::imageWithCGImage(cg, k.scale, k.orientation);
        EXPECT_EQ(image->size(), k.size) << int(k.orientation);
        EXPECT_EQ(image->scale(), k.scale);
    }
    EXPECT_EQ(UIImage::imageWithCGImage(cg)->scale(), 1);
    EXPECT_EQ(UIImage::imageWithCGImage(cg)->imageOrientation(), UIImageOrientation::Up);
    EXPECT_FALSE(UIImage::imageWithCGImage(nullptr));
}

TEST(UIImage, DrawingAppliesEveryOrientation)
{
    // Stored 3 x 2 picture; pixel (u, v) carries blue = u, green = v. Drawn at its size in a UIKit context, the
    // displayed pixel (x, y) must come from the stored pixel the orientation names.
    auto cg = makeCoordinateImage(3, 2);
    // Being constants, these can be read by the lambdas below without a capture, and only a lambda
    // without captures converts to the plain function pointer in Case.
    const size_t w = 3, h = 2;
    struct Case {
        UIImageOrientation orientation;
        // Stored (u, v) shown at displayed (x, y).
        std::pair<size_t, size_t> (*source)(size_t x, size_t y);
    };
    // For Right, displayed (0, 0) maps to stored (0, 2 - 1 - 0) = (0, 1), so that pixel must show
    // blue 0 and green 1. The sideways cases are displayed 2 x 3, which keeps x below 2 and y
    // below 3 and the subtractions from wrapping.
    const Case cases[] = {
        { UIImageOrientation::Up, [](size_t x, size_t y) { return std::pair(x, y); } },
        { UIImageOrientation::Down, [](size_t x, size_t y) { return std::pair(w - 1 - x, h - 1 - y); } },
        { UIImageOrientation::UpMirrored, [](size_t x, size_t y) { return std::pair(w - 1 - x, y); } },
        { UIImageOrientation::DownMirrored, [](size_t x, size_t y) { return std::pair(x, h - 1 - y); } },
        { UIImageOrientation::Left, [](size_t x, size_t y) { return std::pair(w - 1 - y, x); } },
        { UIImageOrientation::Right, [](size_t x, size_t y) { return std::pair(y, h - 1 - x); } },
        { UIImageOrientation::LeftMirrored, [](size_t x, size_t y) { return std::pair(y, x); } },
        { UIImageOrientation::RightMirrored, [](size_t x, size_t y) { return std::pair(w - 1 - y, h - 1 - x); } },
    };
    for (const auto& k : cases) {
        auto image = UIImage::imageWithCGImage(cg, 1, k.orientation);
        // At scale 1 a context of the image's own size gives one pixel per stored pixel, so the
        // colours can be compared exactly, without allowing for resampling.
        UIGraphicsBeginImageContextWithOptions(image->size(), false, 1);
        image->drawAtPoint(CGPointZero);
        // The picture has to be taken before the End call, after which this context is no longer
        // the current one.
        auto drawn = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_TRUE(drawn);
        auto out = drawn->CGImage();
        for (size_t y = 0; y < out->height(); ++y)
            for (size_t x = 0; x < out->width(); ++x) {
                auto [u, v] = k.source(x, y);
                const uint8_t* p = out->row(y) + x * 4;
                EXPECT_EQ(p[0], u) << "orientation " << int(k.orientation) << " at " << x << "," << y;
                EXPECT_EQ(p[1], v) << "orientation " << int(k.orientation) << " at " << x << "," << y;
            }
    }
}

TEST(ImageCodecs, ScaleFromFileName)
{
    struct Case {
        const char* path;
        CGFloat scale;
    };
    // The tag counts only at the end of the file name's stem, with or without an extension and
    // before a suffix such as ~iphone. A tag in a folder's name is ignored, and @4x falls back to
    // 1.
    const Case cases[] = { { "/a/icon@2x.png", 2 }, { "/a/icon@3x.png", 3 }, { "icon.png", 1 },
        { "/a/icon@2x~iphone.png", 2 }, { "/a@2x/icon.png", 1 }, { "/a/icon@2x", 2 }, { "@4x.png", 1 } };
    for (const auto& k : cases)
        EXPECT_EQ(qv::scaleFromFileName(k.path), k.scale) << k.path;
}

TEST(ImageCodecs, JpegCarriesExifOrientation)
{
    auto cg = makeCoordinateImage(8, 4);
    for (int exif = 1; exif <= 8; ++exif) {
        auto bytes = qv::encodeJPEG(*cg, 90, exif);
        ASSERT_TRUE(bytes);
        auto image = UIImage::imageWithData(*bytes);
        ASSERT_TRUE(image);
        // The orientation travels as a tag read back by the decoder; the expected value goes
        // through orientationFromExif, so this line alone would not notice a wrong mapping there.
        EXPECT_EQ(image->imageOrientation(), qv::orientationFromExif(exif)) << exif;
        // No alpha: colour in B, G, R order and a skipped byte, which the decoder fills with 255.
        EXPECT_EQ(CGImageGetAlphaInfo(image->CGImage()), CGImageAlphaInfo::NoneSkipFirst);
        EXPECT_EQ(CGImageGetBitmapInfo(image->CGImage()) & kCGBitmapByteOrderMask, kCGBitmapByteOrder32Little);
        EXPECT_EQ(CGImageGetBitsPerPixel(image->CGImage()), 32u);
        for (size_t i = 0; i < 8 * 4; ++i)
            EXPECT_EQ(image->CGImage()->data()[i * 4 + 3], 255) << exif << " at " << i;
    }
    // Fixed pairs pin the mapping that the loop takes for granted. Zero lies outside the Exif
    // range of 1 to 8 and gives Up.
    EXPECT_EQ(qv::orientationFromExif(6), UIImageOrientation::Right);
    EXPECT_EQ(qv::orientationFromExif(8), UIImageOrientation::Left);
    EXPECT_EQ(qv::orientationFromExif(0), UIImageOrientation::Up);
}

TEST(ImageCodecs, JpegAtQualityOneRoundTripsClosely)
{
    std::vector<uint8_t> bytes(32 * 16 * 4);
    // The channels wrap at 256, which puts sharp steps among the slopes: blue reaches 252 at i =
    // 36 and is 259 - 256 = 3 at i = 37, while red falls to 0 at i = 255 and starts again from
    // 255.
    for (size_t i = 0; i < 32 * 16; ++i) {
        bytes[i * 4] = uint8_t(i * 7);
        bytes[i * 4 + 1] = uint8_t(i * 3);
        bytes[i * 4 + 2] = uint8_t(255 - i);
        bytes[i * 4 + 3] = 255;
    }
    auto original = UIImage::imageWithCGImage(CGImage::createWithPixels(32, 16, qv::PixelFormat::BGRA, 128, bytes));
    auto jpeg = UIImageJPEGRepresentation(original, 1.0);
    ASSERT_TRUE(jpeg);
    auto decoded = UIImage::imageWithData(*jpeg);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(CGImageGetWidth(decoded->CGImage()), 32u);
    // Decoded BGRX against the original BGRA.
    int worst = 0;
    for (size_t i = 0; i < 32 * 16; ++i) {
        const uint8_t* d = decoded->CGImage()->data() + i * 4;
        worst = std::max({ worst, std::abs(d[0] - bytes[i * 4]), std::abs(d[1] - bytes[i * 4 + 1]),
            std::abs(d[2] - bytes[i * 4 + 2]) });
    }
    // JPEG loses a little even at its highest quality, through rounding in the colour conversion
    // and the coefficients, so the worst channel may be off by 8 steps but no more.
    EXPECT_LE(worst, 8);
    EXPECT_FALSE(UIImageJPEGRepresentation(nullptr, 1));
}

TEST(ImageCodecs, PngRoundTripIsExact)
{
    // Premultiplied B, G, R, A. The first pixel is full red at alpha 128: PNG stores colour
    // unmultiplied, so 128 becomes 255 in the file and 128 again when read. The clear pixel is all
    // zero because premultiplied colour cannot be anything else at alpha 0.
    std::vector<uint8_t> bytes = { 0, 0, 128, 128, 10, 20, 30, 255, 0, 0, 0, 0, 255, 255, 255, 255 };
    auto original = UIImage::imageWithCGImage(CGImage::createWithPixels(2, 2, qv::PixelFormat::BGRA, 8, bytes));
    auto png = UIImagePNGRepresentation(original);
    ASSERT_TRUE(png);
    auto decoded = UIImage::imageWithData(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::vector<uint8_t>(decoded->CGImage()->data(), decoded->CGImage()->data() + 16), bytes);

    // A grey picture must come back with one byte a pixel; only then is data()[1] the second
    // pixel, 200.
    auto grey = UIImage::imageWithCGImage(CGImage::createWithPixels(2, 1, qv::PixelFormat::Gray, 2, { 7, 200 }));
    auto greyBack = UIImage::imageWithData(*UIImagePNGRepresentation(grey));
    ASSERT_TRUE(greyBack);
    EXPECT_EQ(greyBack->CGImage()->pixelFormat(), qv::PixelFormat::Gray);
    EXPECT_EQ(greyBack->CGImage()->data()[1], 200);
}

TEST(ImageCodecs, BadInputGivesNil)
{
    auto cg = makeCoordinateImage(16, 16);
    auto jpeg = *qv::encodeJPEG(*cg, 80);
    auto png = *qv::encodePNG(*cg);
    // Nothing at all, a bare JPEG start, plain text, each format cut in half, and a PNG of 20
    // bytes, which ends after the width in its header and before the height.
    std::vector<std::vector<uint8_t>> bad = {
        {},
        { 0xFF, 0xD8, 0xFF },
        { 'h', 'e', 'l', 'l', 'o' },
        std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)),
        std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)),
        std::vector<uint8_t>(png.begin(), png.begin() + 20),
    };
    // A PNG header that claims 2^30 x 2^30 pixels.
    auto huge = png;
    // A PNG's width occupies bytes 16 to 19 and its height bytes 20 to 23, highest byte first, so
    // a leading 0x40 followed by zeros reads as 2^30.
    huge[16] = 0x40, huge[17] = 0, huge[18] = 0, huge[19] = 0;
    huge[20] = 0x40, huge[21] = 0, huge[22] = 0, huge[23] = 0;
    bad.push_back(huge);
    // A JPEG frame header that claims 65535 x 65535.
    auto hugeJpeg = jpeg;
    // After the marker FF C0 come two bytes of length and one of sample precision, so the height
    // is at i + 5 and i + 6 and the width at i + 7 and i + 8. The loop bound keeps all four inside
    // the data.
    for (size_t i = 0; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            hugeJpeg[i + 5] = hugeJpeg[i + 6] = hugeJpeg[i + 7] = hugeJpeg[i + 8] = 0xFF;
            break;
        }
    bad.push_back(hugeJpeg);
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(UIImage::imageWithData(bad[i])) << "case " << i;
}

TEST(UIImage, LoadsFilesFromTheDeviceRoot)
{
    TempDeviceRoot root;
    auto png = *qv::encodePNG(*makeCoordinateImage(4, 2));
    ASSERT_TRUE(qv::createDirectory("/Library/Images", true));
    ASSERT_TRUE(qv::writeFileAtomically("/Library/Images/icon@2x.png", png));
    ASSERT_TRUE(qv::writeFileAtomically("/Library/Images/icon.png", png));
    // The signature and header chunk of a PNG take 33 bytes, so 30 end inside the header: the file
    // exists but holds no picture.
    ASSERT_TRUE(
        qv::writeFileAtomically("/Library/Images/broken.png", std::vector<uint8_t>(png.begin(), png.begin() + 30)));

    auto retina = UIImage::imageWithContentsOfFile("/Library/Images/icon@2x.png");
    ASSERT_TRUE(retina);
    // The scale comes from the name: 4 x 2 pixels at @2x measure 2 x 1 points.
    EXPECT_EQ(retina->scale(), 2);
    EXPECT_EQ(retina->size(), CGSizeMake(2, 1));
    // The plain name picks the sharper file beside it on a scale-2 screen, and the file itself at scale 1.
    auto preferred = UIImage::initWithContentsOfFile("/Library/Images/icon.png");
    ASSERT_TRUE(preferred);
    EXPECT_EQ(preferred->scale(), 2);
    EXPECT_EQ(preferred->size(), CGSizeMake(2, 1));
    // The source name leaves out the folder and the extension, and carries no @2x although the
    // sharper file was the one loaded.
    EXPECT_EQ(qvImageSourceName(preferred), "icon");
    DeviceSettings::shared().setScreenScale(1);
    auto plain = UIImage::initWithContentsOfFile("/Library/Images/icon.png");
    // The settings are shared by the whole process. Resetting them before ASSERT_TRUE, which
    // leaves the test when it fails, keeps scale 1 from reaching later tests.
    DeviceSettings::shared().reset();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), CGSizeMake(4, 2));
    EXPECT_FALSE(UIImage::imageWithContentsOfFile("/Library/Images/missing.png"));
    EXPECT_FALSE(UIImage::imageWithContentsOfFile("/Library/Images/broken.png"));
    EXPECT_FALSE(UIImage::imageWithContentsOfFile("/../../etc/passwd"));
}

TEST(UIColor, GettersAnswerByColourSpace)
{
    // Components run from 0 to 1, so -1 marks an output that no getter has written.
    CGFloat r = -1, g = -1, b = -1, a = -1, w = -1;
    auto rgb = UIColor::colorWithRed(1, 0.5, 0, 0.25);
    EXPECT_TRUE(rgb->getRed(&r, &g, &b, &a));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0.5);
    EXPECT_EQ(a, 0.25);
    EXPECT_FALSE(rgb->getWhite(&w, &a));
    CGFloat h, s, v;
    EXPECT_TRUE(rgb->getHue(&h, &s, &v, &a));
    // Hue is a fraction of a full turn. With red the largest channel it is (0.5 - 0) / (1 - 0) / 6
    // = 1/12, or 30 of 360 degrees.
    EXPECT_NEAR(h, 30.0 / 360, 1e-9);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(v, 1);

    // The getters are not symmetric: a white colour also answers getRed, with its white level in
    // the channels, but refuses getHue, while the RGB colour above refuses getWhite.
    auto white = UIColor::colorWithWhite(0.4, 1);
    EXPECT_TRUE(white->getWhite(&w, &a));
    EXPECT_EQ(w, 0.4);
    EXPECT_TRUE(white->getRed(&r, &g, &b, &a));
    EXPECT_EQ(b, 0.4);
    EXPECT_FALSE(white->getHue(&h, &s, &v, &a));

    auto pattern = UIColor::colorWithPatternImage(UIImage::imageWithCGImage(makeCoordinateImage(2, 2)));
    ASSERT_TRUE(pattern);
    // Earlier getters have filled r, so it is marked again: a getter that refuses must also leave
    // its outputs alone.
    r = -1;
    EXPECT_FALSE(pattern->getRed(&r, &g, &b, &a));
    EXPECT_EQ(r, -1);
    EXPECT_FALSE(pattern->getWhite(&w, &a));
    EXPECT_FALSE(UIColor::colorWithPatternImage(nullptr));

    // Two thirds of a turn is 240 degrees, pure blue. The fraction has no exact binary form, hence
    // the small tolerance.
    auto hsb = UIColor::colorWithHue(2.0 / 3, 1, 1, 1);
    EXPECT_TRUE(hsb->getRed(&r, &g, &b, &a));
    EXPECT_NEAR(b, 1, 1e-9);
    EXPECT_NEAR(r, 0, 1e-9);
    EXPECT_EQ(UIColor::clearColor()->alpha(), 0);
    EXPECT_EQ(UIColor::redColor()->colorWithAlphaComponent(0.5)->alpha(), 0.5);
    EXPECT_TRUE(UIColor::blackColor()->isEqual(UIColor::colorWithWhite(0, 1)));
}

TEST(CGImage, AReducedCopyAveragesEachBoxOfPixelsFromAnyStoredLayout)
{
    // A 5 x 3 picture stored as RGBX: red rises along x, green along y, blue is x * y.
    std::vector<uint8_t> rgbx;
    // The fourth byte is 0 while the expected alpha below is 255: RGBX has no alpha, and the
    // reduction must not take the skipped byte for one.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            rgbx.insert(rgbx.end(), { uint8_t(x * 50), uint8_t(y * 100), uint8_t(x * y * 10), 0 });
    auto image = CGImage::createWithPixels(5, 3, qv::PixelFormat::RGBX, 20, rgbx);
    ASSERT_TRUE(image);
    auto reduced = image->reducedBGRA(2);
    ASSERT_TRUE(reduced);
    // Sides round up so that leftover pixels get a box of their own: 5 by 2 gives 3 columns and 3
    // by 2 gives 2 rows.
    ASSERT_EQ(reduced->width, 3u);
    ASSERT_EQ(reduced->height, 2u);
    // Bytes B, G, R, A; the last column and row average the pixels that are there.
    const struct {
        size_t x, y;
        std::array<int, 4> bgra;
    } cases[] = {
        { 0, 0, { 3, 50, 25, 255 } }, // (0 + 0 + 0 + 10) / 4 rounds to 3
        { 1, 0, { 13, 50, 125, 255 } }, // (0 + 0 + 20 + 30) / 4
        { 2, 0, { 20, 50, 200, 255 } }, // one column: (0 + 40) / 2
        { 0, 1, { 10, 200, 25, 255 } }, // one row: (0 + 20) / 2
        { 2, 1, { 80, 200, 200, 255 } }, // one pixel
    };
    for (const auto& c : cases) {
        const uint8_t* p = reduced->pixels.data() + (c.y * reduced->width + c.x) * 4;
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces.
        EXPECT_EQ((std::array<int, 4> { p[0], p[1], p[2], p[3] }), c.bgra) << c.x << "," << c.y;
    }
    // The copy is kept for the picture's life, and shared with copies of the picture; a factor below 2 or a mask
    // gives none.
    EXPECT_EQ(image->reducedBGRA(2), reduced);
    EXPECT_EQ(CGImageCreateCopy(image)->reducedBGRA(2), reduced);
    EXPECT_FALSE(image->reducedBGRA(1));
    auto mask
        = CGImageMaskCreate(5, 3, 8, 8, 5, CGDataProviderCreateWithData(std::vector<uint8_t>(15, 0)), nullptr, true);
    ASSERT_TRUE(mask);
    EXPECT_FALSE(mask->reducedBGRA(2));
}

TEST(CGImage, AReducedCopyIsTheRoundedAverageOfEveryBoxAtEverySizeAndFactor)
{
    // Boxes cut short at both edges, a factor wider than the picture, and the largest factor the screen uses.
    const struct {
        size_t width, height;
        qv::PixelFormat format;
        unsigned factor;
    } cases[] = {
        { 37, 21, qv::PixelFormat::BGRA, 2 },
        { 64, 64, qv::PixelFormat::BGRA, 4 },
        { 130, 67, qv::PixelFormat::BGRA, 8 },
        { 300, 200, qv::PixelFormat::BGRA, 64 },
        { 9, 5, qv::PixelFormat::BGRA, 16 },
        { 45, 33, qv::PixelFormat::RGBX, 4 },
        { 20, 12, qv::PixelFormat::BGRA, 3 },
    };
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.width * c.height * 4);
        for (auto& b : bytes)
            b = uint8_t(random());
        auto image = CGImage::createWithPixels(c.width, c.height, c.format, c.width * 4, bytes);
        ASSERT_TRUE(image);
        const auto reduced = image->reducedBGRA(c.factor);
        ASSERT_TRUE(reduced);
        // The reference sums read this converted form, in B, G, R, A order whatever the stored
        // layout, so one loop serves both the BGRA and the RGBX cases.
        const auto& whole = *image->premultipliedBGRA();
        // Rounds up: 130 by 8 is 137 / 8 = 17 columns, the last only 2 pixels wide, and 9 by 16 is
        // a single column.
        const size_t f = c.factor, w = (c.width + f - 1) / f, h = (c.height + f - 1) / f;
        ASSERT_EQ(reduced->width, w);
        ASSERT_EQ(reduced->height, h);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                for (size_t ch = 0; ch < 4; ++ch) {
                    // Counts the pixels really inside the box, since boxes at the right and bottom
                    // edges are cut short. The largest sum, 64 * 64 * 255 = 1044480, fits an
                    // unsigned easily.
                    unsigned sum = 0, count = 0;
                    for (size_t v = y * f; v < std::min(c.height, (y + 1) * f); ++v)
                        for (size_t u = x * f; u < std::min(c.width, (x + 1) * f); ++u, ++count)
                            sum += whole[(v * c.width + u) * 4 + ch];
                    // Adding half the count rounds to the nearest value, with halves going up: a
                    // sum of 10 over 4 pixels gives 12 / 4 = 3.
                    ASSERT_EQ(reduced->pixels[(y * w + x) * 4 + ch], (sum + count / 2) / count)
                        << c.width << "x" << c.height << " by " << c.factor << " at " << x << "," << y;
                }
        // A copy that shares the stored bytes (the editor's copy of the photo on screen) shares the reduction.
        if (c.format == qv::PixelFormat::BGRA) {
            EXPECT_EQ(image->copyAsPremultipliedBGRA()->reducedBGRA(c.factor), reduced);
        }
    }
}

TEST(UIImage, ReadingAFileAgainSharesThePicturesPixelsWhileTheyAreInUse)
{
    TempDeviceRoot root;
    const auto first = *qv::encodeJPEG(*makeCoordinateImage(16, 8), 90, 6);
    // Rewritten with other content, the file is another picture.
    const auto other = *qv::encodeJPEG(*makeCoordinateImage(16, 8), 60, 6);
    ASSERT_TRUE(qv::createDirectory("/Media", true));
    ASSERT_TRUE(qv::writeFileAtomically("/Media/a.jpg", first));
    ASSERT_TRUE(qv::writeFileAtomically("/Media/b.jpg", first));

    // Held to the end of the test, because the pixels are shared only while some image still uses
    // them.
    auto shown = UIImage::imageWithContentsOfFile("/Media/a.jpg");
    auto again = UIImage::imageWithContentsOfFile("/Media/a.jpg");
    ASSERT_TRUE(shown && again);
    EXPECT_NE(shown, again) << "each read is an image of its own";
    EXPECT_EQ(again->CGImage(), shown->CGImage());
    EXPECT_EQ(again->imageOrientation(), UIImageOrientation::Right);
    // Both files hold the same bytes, yet their pictures are separate: sharing goes by file, not
    // by content.
    EXPECT_NE(UIImage::imageWithContentsOfFile("/Media/b.jpg")->CGImage(), shown->CGImage()) << "another file";

    ASSERT_TRUE(qv::writeFileAtomically("/Media/a.jpg", other));
    auto rewritten = UIImage::imageWithContentsOfFile("/Media/a.jpg");
    ASSERT_TRUE(rewritten);
    EXPECT_NE(rewritten->CGImage(), shown->CGImage());
    // From now on a read shares with the rewritten picture, even though the old one is still held
    // by shown.
    EXPECT_EQ(UIImage::imageWithContentsOfFile("/Media/a.jpg")->CGImage(), rewritten->CGImage());
}

TEST(ImageCodecs, AJpegEncodedInBandsDecodesToThePixelsOfTheOnePieceEncoding)
{
    // Ragged and exact sides, full and halved chroma, grey, and an orientation tag that must survive.
    const struct {
        size_t width, height;
        int quality;
        qv::PixelFormat layout;
    } cases[] = {
        { 203, 300, 95, qv::PixelFormat::BGRA },
        { 64, 256, 95, qv::PixelFormat::BGRA },
        { 517, 1000, 75, qv::PixelFormat::BGRA }, // 4:2:0
        { 130, 333, 60, qv::PixelFormat::Gray },
    };
    std::mt19937 random(3);
    for (const auto& c : cases) {
        const size_t depth = qv::bytesPerPixel(c.layout);
        std::vector<uint8_t> bytes(c.width * c.height * depth);
        // Each row is a slope of 3 per column with noise of 0 to 39 on top, wrapping at 256:
        // column 100 gives 300 - 256 = 44 plus noise. Only the four-byte layout has an alpha byte
        // to hold at 255; grey uses each byte as a sample.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = depth == 4 && i % 4 == 3 ? 255 : uint8_t((i / depth % c.width) * 3 + random() % 40);
        const auto image = CGImage::createWithPixels(c.width, c.height, c.layout, c.width * depth, bytes);
        ASSERT_TRUE(image);
        const auto banded = qv::encodeJPEG(*image, c.quality, 6);
        // The reference: same pixels, quality and tag, but coded without bands.
        const auto whole = qv::encodeJPEGInOnePiece(*image, c.quality, 6);
        ASSERT_TRUE(banded && whole) << c.width << " x " << c.height;
        const auto a = qv::decodeJPEG(*banded), b = qv::decodeJPEG(*whole);
        ASSERT_TRUE(a && b) << c.width << " x " << c.height;
        EXPECT_EQ(a->exifOrientation, 6);
        ASSERT_EQ(a->image->width(), c.width);
        ASSERT_EQ(a->image->height(), c.height);
        const size_t size = a->image->bytesPerRow() * c.height;
        // No tolerance here: what the quality setting loses is lost on both sides alike, so a
        // differing byte would come from the cutting into bands.
        EXPECT_TRUE(std::equal(a->image->data(), a->image->data() + size, b->image->data()))
            << c.width << " x " << c.height << " at quality " << c.quality;
        // The header has to state the height of the whole picture, not that of one band.
        EXPECT_EQ(qv::readJPEGInfo(*banded)->height, c.height);
    }
}
