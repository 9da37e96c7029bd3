/*
 * Draws small pictures into bitmap and image contexts and compares the resulting bytes with values
 * worked out by hand. Bitmap contexts are created directly and have y pointing up; image contexts
 * are pushed on a stack by a begin call, become the current context, have y pointing down, and
 * must be ended in balance. Pixels are read either from the context or from an image made from it,
 * with rows counted from the top and bytes in the order blue, green, red, alpha unless a test
 * picks another layout. The later tests deal with ownership: when an image may take over a
 * context's pixels and when it must copy them.
 */
#include "GraphicsTestSupport.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/internal/CairoContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

using Pixel = std::array<uint8_t, 4>;

TEST(CGContext, PremultipliedArgbIsBgraInMemory)
{
    auto c = makeBGRAContext(2, 1);
    CGContextSetRGBFillColor(c, 1, 0, 0, 0.5);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    // Half of 255 rounds to 128, and premultiplying scales red by the same alpha, so both bytes
    // are 128. Read as a little-endian 32-bit word, the alpha byte is the highest and therefore
    // comes last in memory.
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 0, 0, 128, 128 }));
    EXPECT_EQ(pixelAt(c, 1, 0), (Pixel { 0, 0, 0, 0 }));
    auto image = CGBitmapContextCreateImage(c);
    ASSERT_TRUE(image);
    EXPECT_EQ(CGImageGetBitsPerPixel(image), 32u);
    EXPECT_EQ(CGImageGetAlphaInfo(image), CGImageAlphaInfo::PremultipliedFirst);
    EXPECT_EQ(CGImageGetBitmapInfo(image) & kCGBitmapByteOrderMask, kCGBitmapByteOrder32Little);
    EXPECT_EQ(image->data()[2], 128);
}

TEST(CGContext, BitmapContextsAreYUpAndImageContextsYDown)
{
    auto bitmap = makeBGRAContext(1, 2);
    EXPECT_EQ(CGContextGetCTM(bitmap), CGAffineTransformIdentity);
    // No colour has been set, so this also relies on the default fill being opaque.
    CGContextFillRect(bitmap, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(pixelAt(bitmap, 0, 1)[3], 255) << "y = 0 is the bottom row";
    EXPECT_EQ(pixelAt(bitmap, 0, 0)[3], 0);

    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 2), false, 2);
    auto ui = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(ui);
    // At scale 2 the context is 4 pixels high. The matrix sends y = 0 to 4, the top edge in
    // cairo-independent y-up terms, and y = 1 to 2, so the unit square covers pixel rows 0 and 1.
    EXPECT_EQ(CGContextGetCTM(ui), CGAffineTransformMake(2, 0, 0, -2, 0, 4));
    CGContextFillRect(ui, CGRectMake(0, 0, 1, 1));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), CGSizeMake(1, 2));
    ASSERT_EQ(CGImageGetWidth(image->CGImage()), 2u);
    const auto* px = image->CGImage()->data();
    // The stride comes from the image, since a row may be longer than width times 4. The last
    // check reads the alpha of the first pixel in row 3, which the fill did not reach.
    size_t bpr = image->CGImage()->bytesPerRow();
    EXPECT_EQ(px[3], 255) << "y = 0 is the top row";
    EXPECT_EQ(px[3 * bpr + 3], 0);
}

TEST(CGContext, DrawImagePutsRowZeroAtMaxY)
{
    auto image = makeCoordinateImage(1, 2); // row 0 has green 0, row 1 green 1
    auto bitmap = makeBGRAContext(1, 2);
    CGContextDrawImage(bitmap, CGRectMake(0, 0, 1, 2), image);
    EXPECT_EQ(pixelAt(bitmap, 0, 0)[1], 0) << "upright in a y-up bitmap";
    EXPECT_EQ(pixelAt(bitmap, 0, 1)[1], 1);

    // Row 0 goes to the largest y in both kinds of context. With y pointing down that is the
    // bottom edge, so the same call turns the picture over.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(1, 2), false, 1);
    CGContextDrawImage(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 1, 2), image);
    auto flipped = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->CGImage()->row(0)[1], 1) << "upside down in a UIKit context";
    EXPECT_EQ(flipped->CGImage()->row(1)[1], 0);
}

TEST(CGContext, BlendModesOnExactPixels)
{
    // Destination: opaque red left, transparent right. Source: blue at alpha 0.5 over both.
    struct Case {
        CGBlendMode mode;
        Pixel left, right;
    };
    // Values follow from premultiplied blending with a source of { 128, 0, 0, 128 }. Normal leaves
    // 255 * (1 - 128/255) = 127 of the red and adds 128 blue; DestinationIn scales the red by the
    // source alpha to 128, DestinationOut by the remainder to 127. SourceAtop and SourceIn depend
    // on destination alpha, so the transparent right pixel stays empty.
    const Case cases[] = {
        { CGBlendMode::Normal, { 128, 0, 127, 255 }, { 128, 0, 0, 128 } },
        { CGBlendMode::DestinationIn, { 0, 0, 128, 128 }, { 0, 0, 0, 0 } },
        { CGBlendMode::SourceAtop, { 128, 0, 127, 255 }, { 0, 0, 0, 0 } },
        { CGBlendMode::DestinationOut, { 0, 0, 127, 127 }, { 0, 0, 0, 0 } },
        { CGBlendMode::SourceIn, { 128, 0, 0, 128 }, { 0, 0, 0, 0 } },
        { CGBlendMode::Copy, { 128, 0, 0, 128 }, { 128, 0, 0, 128 } },
        { CGBlendMode::Clear, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& k : cases) {
        auto c = makeBGRAContext(3, 1);
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
        // The third pixel is a witness outside the later fill. Cairo's IN and DEST_IN operators
        // are unbounded and would clear it unless the drawing is confined to the shape.
        CGContextFillRect(c, CGRectMake(2, 0, 1, 1));
        CGContextSetBlendMode(c, k.mode);
        CGContextSetRGBFillColor(c, 0, 0, 1, 0.5);
        CGContextFillRect(c, CGRectMake(0, 0, 2, 1));
        // One step of tolerance allows for different rounding of the half alpha.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(pixelAt(c, 0, 0)[i], k.left[i], 1) << "mode " << int(k.mode) << " channel " << i;
            EXPECT_NEAR(pixelAt(c, 1, 0)[i], k.right[i], 1) << "mode " << int(k.mode) << " channel " << i;
        }
        // Pixels outside the drawn shape are never touched, whatever the operator.
        EXPECT_EQ(pixelAt(c, 2, 0), (Pixel { 0, 0, 255, 255 })) << "mode " << int(k.mode);
    }
}

TEST(CGContext, TintRecipeKeepsOnlyTheShape)
{
    // A black glyph pixel on a transparent background, tinted red with destination-in.
    std::vector<uint8_t> glyph = { 0, 0, 0, 255, 0, 0, 0, 0 };
    auto icon = UIImage::imageWithCGImage(CGImage::createWithPixels(2, 1, qv::PixelFormat::BGRA, 8, glyph));
    UIGraphicsBeginImageContextWithOptions(icon->size(), false, 1);
    auto c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 1));
    // Destination-in multiplies the red by the glyph's alpha: the left pixel stays { 0, 0, 255,
    // 255 } and the right one becomes empty.
    icon->drawInRect(CGRectMake(0, 0, 2, 1), CGBlendMode::DestinationIn, 1);
    // Drawing the black glyph on top at half strength darkens red to 255 - 128 = 127. Source-atop
    // keeps the destination's alpha, so the left pixel stays opaque and the empty one stays empty.
    icon->drawInRect(CGRectMake(0, 0, 2, 1), CGBlendMode::SourceAtop, 0.5);
    auto tinted = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(tinted);
    const uint8_t* p = tinted->CGImage()->data();
    EXPECT_EQ((Pixel { p[0], p[1], p[2], p[3] }), (Pixel { 0, 0, 127, 255 }));
    EXPECT_EQ((Pixel { p[4], p[5], p[6], p[7] }), (Pixel { 0, 0, 0, 0 }));
}

TEST(CGContext, ImageMaskWhiteMasksOutBlackLetsThrough)
{
    auto image = makeCoordinateImage(2, 1);
    // A 32-bit mask as the editor builds them from UIKit images: white left, black right.
    std::vector<uint8_t> maskBytes = { 255, 255, 255, 255, 0, 0, 0, 255 };
    auto provider = CGDataProviderCreateWithData(maskBytes);
    // In an image mask a sample acts as inverse alpha: 255 hides the image and 0 shows it. The
    // arguments describe 32-bit pixels with 8 bytes per row, so the mask need not be a
    // single-channel one.
    auto mask = CGImageMaskCreate(2, 1, 8, 32, 8, provider, nullptr, false);
    ASSERT_TRUE(mask);
    auto masked = CGImageCreateWithMask(image, mask);
    ASSERT_TRUE(masked);
    auto c = makeBGRAContext(2, 1);
    CGContextDrawImage(c, CGRectMake(0, 0, 2, 1), masked);
    EXPECT_EQ(pixelAt(c, 0, 0), (Pixel { 0, 0, 0, 0 }));
    // The test image stores the column in blue and the row in green, so an untouched pixel at
    // column 1, row 0 starts with 1, 0.
    EXPECT_EQ(pixelAt(c, 1, 0), (Pixel { 1, 0, 100, 255 }));

    // A plain grey image as mask reads the other way round: white shows.
    auto grey = CGImage::createWithPixels(2, 1, qv::PixelFormat::Gray, 2, { 255, 0 });
    auto alphaMasked = CGImageCreateWithMask(image, grey);
    ASSERT_TRUE(alphaMasked);
    auto d = makeBGRAContext(2, 1);
    CGContextDrawImage(d, CGRectMake(0, 0, 2, 1), alphaMasked);
    EXPECT_EQ(pixelAt(d, 0, 0)[3], 255);
    EXPECT_EQ(pixelAt(d, 1, 0)[3], 0);

    EXPECT_FALSE(CGImageCreateWithMask(image, nullptr));
    // The result of masking is itself an image with a mask, so the first call's output is refused
    // as input to a second.
    EXPECT_FALSE(CGImageCreateWithMask(masked, mask)) << "an image that carries a mask takes no second one";
}

TEST(CGContext, ClipToMaskLimitsDrawing)
{
    // The samples are 0 and 255, so the left pixel lets drawing through and the right one blocks
    // it.
    auto mask = CGImageMaskCreate(
        2, 1, 8, 8, 2, CGDataProviderCreateWithData(std::vector<uint8_t> { 0, 255 }), nullptr, false);
    auto c = makeBGRAContext(2, 1);
    // The clip belongs to the graphics state and can only be narrowed within it, so the state has
    // to be saved before the mask is applied.
    CGContextSaveGState(c);
    CGContextClipToMask(c, CGRectMake(0, 0, 2, 1), mask);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 1));
    CGContextRestoreGState(c);
    EXPECT_EQ(pixelAt(c, 0, 0)[3], 255);
    EXPECT_EQ(pixelAt(c, 1, 0)[3], 0);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 1));
    EXPECT_EQ(pixelAt(c, 1, 0)[3], 255) << "restore lifts the mask";
}

TEST(CGContext, GreyAndRgbxLayoutsConvertOnRead)
{
    // Grey: luminance of the drawing over black.
    auto grey = CGBitmapContextCreate(nullptr, 2, 1, 8, 0, CGColorSpaceCreateDeviceGray(), CGImageAlphaInfo::None);
    ASSERT_TRUE(grey);
    CGContextSetRGBFillColor(grey, 1, 1, 1, 1);
    CGContextFillRect(grey, CGRectMake(0, 0, 1, 1));
    CGContextSetRGBFillColor(grey, 1, 0, 0, 1);
    CGContextFillRect(grey, CGRectMake(1, 0, 1, 1));
    auto* g = static_cast<uint8_t*>(CGBitmapContextGetData(grey));
    EXPECT_EQ(g[0], 255);
    // Red contributes about 0.3 of the luminance, and 0.3 * 255 = 76.5, which gives 77. An average
    // of the channels would give 85.
    EXPECT_EQ(g[1], 77);
    auto greyImage = CGBitmapContextCreateImage(grey);
    EXPECT_EQ(CGImageGetBitsPerPixel(greyImage), 8u);
    EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(greyImage)), CGColorSpaceModel::Monochrome);

    // RGBX over a caller's buffer: its bytes are the initial picture, and the skipped byte reads 255.
    std::vector<uint8_t> buffer = { 10, 20, 30, 0, 40, 50, 60, 0 };
    auto rgbx = CGBitmapContextCreate(
        buffer.data(), 2, 1, 8, 8, CGColorSpaceCreateDeviceRGB(), CGImageAlphaInfo::NoneSkipLast);
    ASSERT_TRUE(rgbx);
    // This image is made before any drawing, so it still shows the caller's bytes unchanged, with
    // the skipped ones at 0.
    auto image = CGBitmapContextCreateImage(rgbx);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::vector<uint8_t>(image->data(), image->data() + 8),
        (std::vector<uint8_t> { 10, 20, 30, 0, 40, 50, 60, 0 }));
    CGContextSetRGBFillColor(rgbx, 0, 0, 1, 1);
    CGContextFillRect(rgbx, CGRectMake(1, 0, 1, 1));
    // The returned pointer is not needed here. The call is made so that the drawing is present in
    // the caller's buffer before the comparison; the skipped byte is then 255 in the left pixel
    // too, although only the right one was painted.
    CGBitmapContextGetData(rgbx);
    EXPECT_EQ(buffer, (std::vector<uint8_t> { 10, 20, 30, 255, 0, 0, 255, 255 }));
    // Writes into the buffer after reading it are seen by later drawing.
    buffer[0] = 99;
    // Only the right pixel is filled, so the left one must keep the 99 written directly into the
    // buffer. A context that drew from an older private copy would bring back 10.
    CGContextFillRect(rgbx, CGRectMake(1, 0, 1, 1));
    EXPECT_EQ(static_cast<uint8_t*>(CGBitmapContextGetData(rgbx))[0], 99);
}

TEST(CGContext, RefusesSizesWithoutPixelsOrAbsurdOnes)
{
    auto rgb = CGColorSpaceCreateDeviceRGB();
    auto info = CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little;
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 0, 10, 8, 0, rgb, info));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 10, 0, 8, 0, rgb, info));
    // A width of 2^40 tests the range of a single side. In the next call each side is more modest,
    // but the product is 10^10 pixels, or 40 GB at four bytes each, so the area has to be limited
    // as well.
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, size_t(1) << 40, 1, 8, 0, rgb, info));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 100000, 100000, 8, 0, rgb, info));
    // Ten pixels of four bytes need rows of 40 bytes, and 4 is offered. The two calls after it ask
    // for 16-bit components and for alpha that is not premultiplied, which are refused too.
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 10, 10, 8, 4, rgb, info)) << "rows too short";
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 10, 10, 16, 0, rgb, info));
    EXPECT_FALSE(CGBitmapContextCreate(nullptr, 10, 10, 8, 0, rgb, CGBitmapInfoFromAlpha(CGImageAlphaInfo::Last)));

    for (CGSize size :
        { CGSizeMake(0, 10), CGSizeMake(10, 0), CGSizeMake(-5, 5), CGSizeMake(NAN, 1), CGSizeMake(1e12, 1e12) }) {
        // A begin call with an unusable size still adds an entry to the stack, one without a
        // context. That is why each pass needs its end call, and why the calls in between must
        // accept a null context.
        UIGraphicsBeginImageContextWithOptions(size, false, 1);
        EXPECT_FALSE(UIGraphicsGetCurrentContext());
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 1, 1));
        EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
        UIGraphicsEndImageContext();
    }
    // The entries stayed balanced: an outer context is current again.
    UIGraphicsBeginImageContext(CGSizeMake(1, 1));
    auto outer = UIGraphicsGetCurrentContext();
    UIGraphicsBeginImageContext(CGSizeZero);
    // This removes the empty entry and not the outer context, which is what keeps nested begin and
    // end pairs balanced when one of them fails.
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsEndImageContext();
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
}

TEST(CGContext, HostileStateNeverBreaksTheContext)
{
    auto c = makeBGRAContext(2, 2);
    // Cairo keeps the first error of a context and ignores all drawing after it, so a single bad
    // call passed through would silently disable the context. An unmatched restore is one such
    // error.
    CGContextRestoreGState(c); // unbalanced
    CGFloat zeros[] = { 0, 0 };
    // Cairo rejects a dash pattern whose lengths are all zero, so it must not be handed over as it
    // is.
    CGContextSetLineDash(c, 0, zeros, 2);
    CGContextSetLineWidth(c, NAN);
    CGContextSaveGState(c);
    // Scaling by zero gives a matrix without an inverse, which cairo also treats as an error. The
    // fill and the move that follow run under that state, until the restore brings back the usable
    // matrix.
    CGContextScaleCTM(c, 0, 0);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
    CGContextMoveToPoint(c, NAN, 1);
    CGContextRestoreGState(c);
    CGContextStrokeRect(c, CGRectMake(0.5, 0.5, 1, 1));
    CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
    // The status shows that no error stuck, and the alpha check shows that the last fill really
    // reached the pixels.
    EXPECT_EQ(cairo_status(qv::CairoContext::cairo(*c)), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(pixelAt(c, 0, 0)[3], 255);
    // Nil everywhere does nothing.
    CGContextRef none;
    CGContextFillRect(none, CGRectMake(0, 0, 1, 1));
    CGContextDrawImage(none, CGRectMake(0, 0, 1, 1), nullptr);
    EXPECT_EQ(CGBitmapContextGetData(none), nullptr);
}

TEST(CGContext, PathsArcsAndGradients)
{
    auto path = CGPathCreateMutable();
    CGPathAddArc(path, nullptr, 10, 10, 5, 0, std::numbers::pi, false);
    // The upper half of a circle around (10, 10) with radius 5 spans x from 5 to 15 and y from 10
    // to 15. Going the other way round would put the lower edge at 5.
    CGRect box = CGPathGetPathBoundingBox(path);
    EXPECT_NEAR(box.origin.x, 5, 1e-6);
    EXPECT_NEAR(box.origin.y, 10, 1e-6);
    EXPECT_NEAR(box.size.height, 5, 1e-3) << "counterclockwise from 0 to pi passes through +y";
    auto ellipse = CGPathCreateWithEllipseInRect(CGRectMake(0, 0, 10, 20), nullptr);
    EXPECT_TRUE(CGPathContainsPoint(ellipse, nullptr, CGPointMake(5, 10), false));
    // The point lies in the ellipse's bounding rectangle but not in the ellipse: (4.5/5)^2 +
    // (9.5/10)^2 is about 1.71, and inside points stay at or below 1.
    EXPECT_FALSE(CGPathContainsPoint(ellipse, nullptr, CGPointMake(0.5, 0.5), false));
    EXPECT_FALSE(CGPathContainsPoint(nullptr, nullptr, CGPointMake(0, 0), false));
    // An empty path has the null rectangle as its box, which differs from a rectangle of zero size
    // at the origin.
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(CGPathCreateMutable())));

    auto c = makeBGRAContext(4, 1);
    CGFloat components[] = { 0, 0, 0, 1, 1, 1, 1, 1 };
    // Each stop takes four components, so the array holds opaque black and opaque white. Without
    // locations the stops are spread evenly, here at 0 and 1.
    auto gradient = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components, nullptr, 2);
    // The axis spans the full width, so all four pixels lie between the stops and no extension
    // beyond the ends is needed.
    CGContextDrawLinearGradient(c, gradient, CGPointMake(0, 0), CGPointMake(4, 0), 0);
    EXPECT_LT(pixelAt(c, 0, 0)[0], pixelAt(c, 3, 0)[0]);
    EXPECT_EQ(pixelAt(c, 3, 0)[3], 255);
}

TEST(CGContext, PatternColourTilesTheImage)
{
    auto tile = UIImage::imageWithCGImage(makeCoordinateImage(2, 1));
    auto pattern = UIColor::colorWithPatternImage(tile);
    ASSERT_TRUE(pattern);
    auto c = makeBGRAContext(4, 1);
    CGContextSetFillColorWithColor(c, pattern->CGColor());
    CGContextFillRect(c, CGRectMake(0, 0, 4, 1));
    // Blue holds the tile's column, so repeating a tile two pixels wide must read 0, 1, 0, 1.
    EXPECT_EQ(pixelAt(c, 0, 0)[0], 0);
    EXPECT_EQ(pixelAt(c, 1, 0)[0], 1);
    EXPECT_EQ(pixelAt(c, 2, 0)[0], 0);
    EXPECT_EQ(pixelAt(c, 3, 0)[0], 1);
}

TEST(CGContext, ArcsContinueTheCurrentSubpath)
{
    // A rounded rectangle of lines and corner arcs must fill as one shape, middle included.
    auto c = makeBGRAContext(40, 40);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    const CGFloat r = 8, x0 = 0, y0 = 0, x1 = 40, y1 = 40;
    CGContextMoveToPoint(c, x0 + r, y0);
    CGContextAddLineToPoint(c, x1 - r, y0);
    // The arc begins at (32, 0), exactly where the line before it ended, and turns from -90
    // degrees to 0 around the corner. If it opened a new subpath, the outline would fall apart
    // into separate pieces and the middle could stay unfilled.
    CGContextAddArc(c, x1 - r, y0 + r, r, -std::numbers::pi / 2, 0, false);
    CGContextAddLineToPoint(c, x1, y1 - r);
    CGContextAddArc(c, x1 - r, y1 - r, r, 0, std::numbers::pi / 2, false);
    CGContextAddLineToPoint(c, x0 + r, y1);
    CGContextAddArc(c, x0 + r, y1 - r, r, std::numbers::pi / 2, std::numbers::pi, false);
    CGContextAddLineToPoint(c, x0, y0 + r);
    // The last corner uses the tangent form: the curve touches the lines towards (0, 0) and (8, 0)
    // with radius 8, so it ends at the path's starting point.
    CGContextAddArcToPoint(c, x0, y0, x0 + r, y0, r);
    CGContextClosePath(c);
    CGContextFillPath(c);
    EXPECT_EQ(pixelAt(c, 20, 20), (Pixel { 0, 0, 255, 255 }));
    // The corner pixel's nearest point to the arc centre is 7 away in both directions, about 9.9
    // in all, which is beyond the radius of 8.
    EXPECT_EQ(pixelAt(c, 0, 0)[3], 0) << "corners stay round";
}

TEST(CGContext, AnImageOnWholePixelsAtItsOwnSizeLandsExactlyWhateverPathDrawsIt)
{
    // A 5 x 4 picture into an 8 x 6 context filled with opaque grey; rectangles in the context's y-up space.
    const size_t w = 8, h = 6;
    std::vector<uint8_t> translucentBytes(5 * 4 * 4);
    for (size_t i = 0; i < 20; ++i) {
        // Alpha runs from 40 to 230 and each colour is a fraction of it, so no channel exceeds its
        // alpha and the bytes are valid premultiplied pixels.
        const uint8_t a = uint8_t(40 + i * 10);
        translucentBytes[i * 4] = uint8_t(a / 2);
        translucentBytes[i * 4 + 1] = uint8_t(a / 3);
        translucentBytes[i * 4 + 2] = uint8_t(a / 4);
        translucentBytes[i * 4 + 3] = a;
    }
    const auto opaque = makeCoordinateImage(5, 4);
    const auto translucent = CGImage::createWithPixels(5, 4, qv::PixelFormat::BGRA, 20, translucentBytes);
    const struct {
        const char* what;
        CGImageRef image;
        CGRect rect;
        CGBlendMode mode;
    } cases[] = {
        { "opaque", opaque, CGRectMake(2, 1, 5, 4), CGBlendMode::Normal },
        { "opaque, partly outside", opaque, CGRectMake(-2, 4, 5, 4), CGBlendMode::Normal },
        { "translucent over grey", translucent, CGRectMake(1, 2, 5, 4), CGBlendMode::Normal },
        { "translucent copied", translucent, CGRectMake(3, 0, 5, 4), CGBlendMode::Copy },
    };
    for (const auto& c : cases) {
        auto context = makeBGRAContext(w, h);
        // Dividing by 255 makes the background exactly 50 in each colour byte, which the expected
        // values below build on.
        CGContextSetRGBFillColor(context, 50 / 255.0, 50 / 255.0, 50 / 255.0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, CGFloat(w), CGFloat(h)));
        CGContextSetBlendMode(context, c.mode);
        CGContextDrawImage(context, c.rect, c.image);
        // The rectangle is given with y up while rows count from the top. For y = 1 and height 4
        // in a context 6 high, the picture starts at row 6 - 5 = 1; for y = 4 it starts at row -2,
        // so its first two rows are cut off.
        const int left = int(c.rect.origin.x), top = int(h) - int(c.rect.origin.y + c.rect.size.height);
        for (size_t row = 0; row < h; ++row)
            for (size_t x = 0; x < w; ++x) {
                const int u = int(x) - left, v = int(row) - top;
                Pixel expected { 50, 50, 50, 255 };
                // Pixels outside the picture keep the grey background, in copy mode as well.
                if (u >= 0 && u < 5 && v >= 0 && v < 4) {
                    const uint8_t* s = c.image->row(size_t(v)) + size_t(u) * 4;
                    for (size_t k = 0; k < 4; ++k) {
                        // Over grey: source plus grey through what the source leaves, rounded as 8-bit blending.
                        const int under = k == 3 ? 255 : 50;
                        // Adding 127 before dividing by 255 rounds to nearest. The first
                        // translucent pixel has blue 20 and alpha 40: (50 * 215 + 127) / 255 = 42,
                        // so 62 is expected.
                        expected[k]
                            = c.mode == CGBlendMode::Copy ? s[k] : uint8_t(s[k] + (under * (255 - s[3]) + 127) / 255);
                    }
                }
                const Pixel drawn = pixelAt(context, x, row);
                // Opaque and copied pixels involve no blending and must match exactly; blended
                // ones may differ by one step.
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(drawn[k], expected[k], c.image == opaque || c.mode == CGBlendMode::Copy ? 0 : 1)
                        << c.what << " at " << x << "," << row << " channel " << k;
            }
    }
}

namespace {

// Fills a 3 x 2 point image context at scale 2 the way both image calls below are shown.
void drawSample()
{
    // Draws into whatever context is current, so the caller must have begun one. The two
    // rectangles meet only at a corner and leave areas empty, and the first is translucent, so
    // differences in how opaque and transparent layouts treat alpha become visible.
    auto c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 1, 0, 0, 0.5);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 1));
    CGContextSetRGBFillColor(c, 0, 0.25, 1, 1);
    CGContextFillRect(c, CGRectMake(1, 1, 2, 1));
}

std::vector<uint8_t> imageBytes(const std::shared_ptr<UIImage>& image)
{
    const auto& cg = image->CGImage();
    // Whole rows are copied, any padding included, into a separate vector that later drawing
    // cannot alter.
    return { cg->data(), cg->data() + cg->bytesPerRow() * cg->height() };
}

} // namespace

// Taking the image as the context ends gives what copying it does, in both layouts.
TEST(CGContext, ImageTakenAtTheEndEqualsTheCopy)
{
    // The same picture is drawn twice in separate contexts, because the call that takes the image
    // also ends its context.
    for (bool opaque : { false, true }) {
        SCOPED_TRACE(opaque);
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 2), opaque, 2);
        drawSample();
        auto copied = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 2), opaque, 2);
        drawSample();
        auto taken = UIGraphicsGetImageAndEndImageContext();
        EXPECT_FALSE(UIGraphicsGetCurrentContext());
        ASSERT_TRUE(copied && taken);
        EXPECT_EQ(taken->scale(), 2);
        EXPECT_EQ(taken->size().width, 3);
        EXPECT_EQ(CGImageGetBitmapInfo(taken->CGImage()), CGImageGetBitmapInfo(copied->CGImage()));
        EXPECT_EQ(imageBytes(taken), imageBytes(copied));
    }
}

// The image keeps the context's pixels, and whatever is drawn through the context afterwards, by any route (a fill,
// an image copied in as rows, cairo itself), leaves it as it was.
TEST(CGContext, ATakenImageNeverChangesAfterwards)
{
    const CGSize size = CGSizeMake(1024, 768);
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    // This reference keeps the context usable after it has left the stack, which the drawing below
    // depends on.
    auto context = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(context);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
    const void* pixels = CGBitmapContextGetData(context);
    auto image = UIGraphicsGetImageAndEndImageContext();
    ASSERT_TRUE(image);
    // Equal addresses prove that the image took over the context's memory and did not copy it.
    EXPECT_EQ(static_cast<const void*>(image->CGImage()->data()), pixels);
    // A snapshot by value is needed here, since comparing the image with its own memory would hide
    // a change.
    const auto before = imageBytes(image);

    auto coordinates = makeCoordinateImage(size_t(size.width), size_t(size.height));
    const std::vector<std::function<void()>> drawings {
        [&] {
            CGContextSetRGBFillColor(context, 1, 0, 0, 1);
            CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
        },
        [&] { CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), coordinates); },
        [&] {
            cairo_t* cr = qv::CairoContext::cairo(*context);
            cairo_set_source_rgb(cr, 0, 1, 0);
            cairo_paint(cr);
        },
    };
    // The comparison follows each route separately, so the trace index tells which one altered the
    // image.
    for (size_t i = 0; i < drawings.size(); ++i) {
        SCOPED_TRACE(i);
        drawings[i]();
        EXPECT_EQ(imageBytes(image), before);
    }
    // After giving up its pixels the context has none left to make another image from.
    EXPECT_FALSE(context->makeImage());
}

// A surface someone else holds may still be drawn into, so the image gets a copy and the context draws on.
TEST(CGContext, AnImageOfAHeldSurfaceIsACopy)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), false, 1);
    auto context = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(context);
    // The extra reference stands for another owner of the surface. It must exist before the image
    // is taken, and it is released at the end to balance the count.
    cairo_surface_t* held = cairo_surface_reference(qv::CairoContext::surface(*context));
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 4));
    auto image = UIGraphicsGetImageAndEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_NE(static_cast<const void*>(image->CGImage()->data()), CGBitmapContextGetData(context));
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 4, 4));
    // The context shows red while the image's first byte, blue, is still 255, so the two no longer
    // share memory.
    EXPECT_EQ(pixelAt(context, 0, 0), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(image->CGImage()->data()[0], 255);
    cairo_surface_destroy(held);
}

// Only an image context is ended; one without pixels ends with no image.
TEST(CGContext, TakingAnImageEndsOnlyAnImageContext)
{
    auto bitmap = makeBGRAContext(2, 2);
    UIGraphicsPushContext(bitmap);
    // The pushed bitmap is not an image context, so the call returns nothing and leaves it on the
    // stack; it still needs its own pop.
    EXPECT_FALSE(UIGraphicsGetImageAndEndImageContext());
    EXPECT_EQ(UIGraphicsGetCurrentContext(), bitmap);
    UIGraphicsPopContext();

    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 4), false, 1);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 4), false, 1);
    // The inner context has no pixels, so there is no image, yet its entry is removed. The outer
    // one is then current again and can be taken normally.
    EXPECT_FALSE(UIGraphicsGetImageAndEndImageContext());
    EXPECT_TRUE(UIGraphicsGetCurrentContext());
    EXPECT_TRUE(UIGraphicsGetImageAndEndImageContext());
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
}
