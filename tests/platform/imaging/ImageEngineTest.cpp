/*
 * Checks the machinery beneath the filters: name lookup and input values, image extents, rendering
 * limits, transforms, blurs, cell grids and threading. Most tests build a bitmap, wrap it in a
 * CIImage recipe and render it through CIContext, while the blur and fusion tests look at the
 * nodes behind the image. Two coordinate systems meet here: image rectangles count y upwards from
 * the bottom, but pixel reads rows from the top of the rendered bitmap, whose corner is the corner
 * of the rendered rectangle. Positions in the assertions are therefore shifted and flipped against
 * the extents.
 */
#include "ImagingTestSupport.h"

#include "platform/imaging/BlurNode.h"
#include "platform/imaging/PixelNode.h"
#include "platform/runtime/ObjCRuntime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace imagingtest;

namespace {

// Lookup is exact, including case and trailing spaces. Each listed name must yield a filter whose
// first input key is the image and which has no output until that image is set.
TEST(CIFilterNames, UnknownNamesGiveNoFilter)
{
    for (const char* name : { "", "CIFoo", "cisepiatone", "CISepiaTone ", "QVDefaultEmptyFilter" })
        EXPECT_EQ(CIFilter::filterWithName(name), nullptr) << name;
    for (const auto& name : CIFilter::filterNames()) {
        auto filter = CIFilter::filterWithName(name);
        ASSERT_TRUE(filter) << name;
        EXPECT_EQ(filter->inputKeys().front(), kCIInputImageKey);
        EXPECT_EQ(filter->outputImage(), nullptr) << name; // no input image yet
    }
    // Adding or removing a filter in the catalogue means changing this count.
    EXPECT_EQ(CIFilter::filterNames().size(), 24u);
    EXPECT_TRUE(NSClassFromString("CIFilter") && NSClassFromString("CIImage") && NSClassFromString("CIVector")
        && NSClassFromString("CIContext"));
}

// A value of the wrong kind, or one that is not a number, must render just as if the default
// intensity had been left alone.
TEST(CIFilterValues, WrongTypesAndNonNumbersReadAsDefaults)
{
    auto input = solid(1, 1, { 100, 100, 100 });
    auto reference = render(filtered("CISepiaTone", input));
    for (CIFilter::Value bad : { CIFilter::Value { CIVector::vectorWithX(0) }, CIFilter::Value { NAN },
             CIFilter::Value { std::monostate {} }, CIFilter::Value { CGAffineTransformIdentity } }) {
        auto out = render(filtered("CISepiaTone", input, { { kCIInputIntensityKey, bad } }));
        EXPECT_EQ(pixel(out, 0, 0), pixel(reference, 0, 0));
    }
    auto filter = CIFilter::filterWithName("CIBloom");
    filter->setValue(3.0, kCIInputRadiusKey);
    // Setting an unknown key is ignored: reading it back gives the empty alternative rather than
    // 1.0.
    filter->setValue(1.0, "inputNoSuchKey");
    EXPECT_EQ(std::get<double>(filter->valueForKey(kCIInputRadiusKey)), 3.0);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(filter->valueForKey("inputNoSuchKey")));
    // Puts the radius back to 10, overwriting the 3.0 set above, so callers have to set their own
    // values after this call, as filtered does.
    filter->setDefaults();
    EXPECT_EQ(std::get<double>(filter->valueForKey(kCIInputRadiusKey)), 10.0);
    EXPECT_EQ(std::get<double>(filter->attributes().at(kCIInputIntensityKey)), 0.5);
}

TEST(CIImageModel, RoundTripsBitmapsExactly)
{
    // Column 3 is half transparent and the others are opaque, which gives both an exact and a
    // rounded path through premultiplication.
    auto input = makeImage(7, 5, [](int x, int y) { return RGBA { x * 30, y * 50, 77, x == 3 ? 128 : 255 }; });
    auto image = CIImage::imageWithCGImage(input);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->extent(), CGRectMake(0, 0, 7, 5));
    auto out = render(image);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width(), 7u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            RGBA a = pixel(out, x, y), b = pixel(input, x, y);
            EXPECT_EQ(a.a, b.a);
            // At alpha 128 one step of the stored premultiplied code is worth 255 / 128, about two
            // steps of straight colour, hence the tolerance of 2. Opaque pixels have no such loss
            // and must match exactly.
            EXPECT_NEAR(a.r, b.r, 2);
            EXPECT_NEAR(a.g, b.g, 2);
            if (b.a == 255) {
                EXPECT_EQ(a, b);
            }
        }
    EXPECT_EQ(CIImage::imageWithCGImage(nullptr), nullptr);
    EXPECT_EQ(CIImage::initWithImage(nullptr), nullptr);
}

TEST(CIImageModel, BottomLeftOriginAndCrops)
{
    // Top row red, bottom row blue: y = 0 is the bottom.
    auto input = makeImage(4, 2, [](int, int y) { return y == 0 ? RGBA { 255, 0, 0 } : RGBA { 0, 0, 255 }; });
    auto image = CIImage::imageWithCGImage(input);
    auto bottom = image->imageByCroppingToRect(CGRectMake(0, 0, 4, 1));
    EXPECT_EQ(bottom->extent(), CGRectMake(0, 0, 4, 1));
    EXPECT_EQ(pixel(render(bottom), 0, 0), (RGBA { 0, 0, 255 }));
    // Crops widen outwards to whole pixels: x from 0.5 to 1.5 becomes 0 to 2, and y from 0.5 to
    // 0.7 becomes 0 to 1.
    EXPECT_EQ(image->imageByCroppingToRect(CGRectMake(0.5, 0.5, 1, 0.2))->extent(), CGRectMake(0, 0, 2, 1));
    // A crop that misses the image has the zero rectangle as its extent, not one at the requested
    // position.
    EXPECT_EQ(image->imageByCroppingToRect(CGRectMake(10, 10, 4, 4))->extent(), CGRectZero);
    EXPECT_TRUE(image->imageByCroppingToRect(CGRectNull)->isEmpty());
    // A rectangle beyond the extent renders transparent there.
    auto wide = renderOver(image, CGRectMake(-2, -1, 8, 4));
    ASSERT_TRUE(wide);
    EXPECT_EQ(pixel(wide, 0, 0).a, 0);
    // The rectangle spans x from -2 to 6 and y from -1 to 3. Column 2 is therefore x = 0, row 0
    // lies above the image, row 1 is its red top row and row 2 its blue bottom row.
    EXPECT_EQ(pixel(wide, 2, 1), (RGBA { 255, 0, 0 }));
    EXPECT_EQ(pixel(wide, 2, 2), (RGBA { 0, 0, 255 }));
}

TEST(CIContextRender, RefusesWhatCannotBeRendered)
{
    auto image = CIImage::imageWithCGImage(solid(4, 4, { 1, 2, 3 }));
    // Covers empty, null and non-finite rectangles, one of 10^12 pixels, and a small one whose
    // origin lies beyond the range of a 32-bit integer.
    for (CGRect bad : { CGRectZero, CGRectNull, CGRectMake(0, 0, NAN, 4), CGRectMake(0, 0, INFINITY, 4),
             CGRectMake(0, 0, 1e6, 1e6), CGRectMake(-1e12, 0, 4, 4) })
        EXPECT_EQ(renderOver(image, bad), nullptr);
    EXPECT_EQ(renderOver(nullptr, CGRectMake(0, 0, 4, 4)), nullptr);
    // An empty image differs from a null one: it renders, as a fully transparent bitmap.
    auto empty = renderOver(CIImage::emptyImage(), CGRectMake(0, 0, 2, 2));
    ASSERT_TRUE(empty);
    EXPECT_EQ(pixel(empty, 1, 1).a, 0);
}

TEST(AffineTransform, ExtentIsTheTurnedOutline)
{
    auto input = makeImage(4, 2, [](int x, int y) { return RGBA { x * 60, y * 200, 0 }; });
    auto image = CIImage::imageWithCGImage(input);
    struct Case {
        CGAffineTransform t;
        // The quarter turn sends (x, y) to (-y, x), so 4 by 2 becomes x from -2 to 0 and y from 0
        // to 4. The cosine of M_PI / 2 is not quite zero in floating point, and that residue must
        // not widen the extent by a pixel. A shift of 0.5 does widen it: 0.5 to 4.5 becomes 0 to
        // 5.
        CGRect extent;
    } cases[] = { { CGAffineTransformMakeRotation(M_PI / 2), CGRectMake(-2, 0, 2, 4) },
        { CGAffineTransformMakeTranslation(-3, 5), CGRectMake(-3, 5, 4, 2) },
        { CGAffineTransformMakeScale(2, 3), CGRectMake(0, 0, 8, 6) },
        { CGAffineTransformMakeTranslation(0.5, 0), CGRectMake(0, 0, 5, 2) } };
    for (const auto& c : cases)
        EXPECT_EQ(image->imageByApplyingTransform(c.t)->extent(), c.extent);
    // A quarter turn moves pixels exactly: the bitmap's bottom-left pixel ends at the bottom-right.
    auto turned = render(image->imageByApplyingTransform(CGAffineTransformMakeRotation(M_PI / 2)));
    ASSERT_TRUE(turned);
    // The bottom-left pixel has its centre at (0.5, 0.5), which turns to (-0.5, 0.5): the right
    // column of two and the lowest row of four.
    EXPECT_EQ(pixel(turned, 1, 3), pixel(input, 0, 1));
    EXPECT_EQ(pixel(turned, 0, 0), pixel(input, 3, 0));
    // Singular and non-finite transforms give no image rather than a crash.
    EXPECT_TRUE(image->imageByApplyingTransform(CGAffineTransformMakeScale(0, 1))->isEmpty());
    EXPECT_TRUE(image->imageByApplyingTransform(CGAffineTransformMake(NAN, 0, 0, 1, 0, 0))->isEmpty());
}

TEST(AffineTransform, RotationLeavesCornersClearAndDownscaleAverages)
{
    auto image = CIImage::imageWithCGImage(solid(100, 60, { 200, 100, 50 }));
    auto turned = filtered("CIAffineTransform", solid(100, 60, { 200, 100, 50 }),
        { { kCIInputTransformKey, CGAffineTransformMakeRotation(10 * M_PI / 180) } });
    CGRect e = turned->extent();
    EXPECT_EQ(
        e, CGRectIntegral(CGRectApplyAffineTransform(image->extent(), CGAffineTransformMakeRotation(10 * M_PI / 180))));
    auto out = render(turned);
    // The turned rectangle does not fill its bounding box, so the corners stay transparent, while
    // the middle keeps its exact colour.
    EXPECT_EQ(pixel(out, 0, 0).a, 0);
    EXPECT_EQ(pixel(out, int(e.size.width) / 2, int(e.size.height) / 2), (RGBA { 200, 100, 50 }));
    // A one-pixel checkerboard halved is an even grey, not an alias of one of its colours.
    auto checker = CIImage::imageWithCGImage(makeImage(64, 64, [](int x, int y) {
        int v = (x + y) % 2 ? 255 : 0;
        return RGBA { v, v, v };
    }));
    auto half = render(checker->imageByApplyingTransform(CGAffineTransformMakeScale(0.5, 0.5)));
    ASSERT_EQ(half->width(), 32u);
    // Averaging happens in linear light: half of white is 0.5, which encodes to 188. Averaging the
    // stored codes would give about 128.
    int expected = throughLinear(255, [](double v) { return v / 2; });
    // Samples keep clear of the left and right edges, where the average could take in transparent
    // surroundings.
    for (int x = 4; x < 28; x += 5)
        EXPECT_NEAR(pixel(half, x, 13).r, expected, 1);
}

TEST(Glows, GrowTheExtentByTheReachAndStayCentred)
{
    // A white dot in the middle of black.
    auto dot = makeImage(41, 31, [](int x, int y) {
        return x == 20 && y == 15 ? RGBA { 255, 255, 255 } : RGBA { 0, 0, 0 };
    });
    for (const char* name : { "CIBloom", "CIGloom" }) {
        auto out = filtered(name, dot, { { kCIInputRadiusKey, 4.0 } });
        // The reach is three times the radius, 12 pixels on each side, so 41 by 31 grows to 65 by
        // 55 with its origin at (-12, -12).
        EXPECT_EQ(out->extent(), CGRectMake(-12, -12, 65, 55)) << name;
    }
    auto bloom = render(filtered("CIBloom", dot, { { kCIInputRadiusKey, 4.0 }, { kCIInputIntensityKey, 1.0 } }));
    // In the rendered bitmap the dot sits at (12 + 20, 12 + 15).
    for (int d : { 1, 3, 6 }) {
        // Takes the glow at equal distances to the left, to the right and above. The codes must be
        // identical, which catches a half-pixel shift or a difference between the horizontal and
        // vertical passes.
        int l = pixel(bloom, 32 - d, 27).r, r = pixel(bloom, 32 + d, 27).r, u = pixel(bloom, 32, 27 - d).r;
        EXPECT_GT(l, 0) << d;
        EXPECT_EQ(l, r) << d;
        EXPECT_EQ(l, u) << d;
    }
    // Gloom darkens what lies near dark areas and leaves black black.
    auto gloom = render(filtered("CIGloom", dot, { { kCIInputRadiusKey, 4.0 }, { kCIInputIntensityKey, 1.0 } }));
    EXPECT_LT(pixel(gloom, 32, 27).r, 255);
    // Bitmap pixel (12, 12) is the top-left corner of the original picture, far from the dot.
    EXPECT_EQ(pixel(gloom, 12, 12).r, 0);
}

// Moments of the blur of a single opaque pixel, read from the float recipe.
struct Moments {
    // Total alpha, then the mean and variance of its column position, in image coordinates.
    double mass, meanX, varianceX;
};
// Blurs one opaque pixel and sums over the whole extent of the result. Working on the node keeps
// float values, so faint tails are not lost to 8-bit rounding.
Moments blurMoments(double sigma, int size)
{
    // Cropping leaves transparency around the middle pixel, so alpha alone carries the shape of
    // the blur. For size 9 that pixel is number 4, with its centre at 4.5.
    auto pointImage = CIImage::imageWithCGImage(solid(size, size, { 255, 255, 255 }))
                          ->imageByCroppingToRect(CGRectMake(size / 2, size / 2, 1, 1));
    auto node = qv::BlurNode::make(pointImage->node(), sigma);
    node->prepare();
    auto e = node->extent();
    auto pixels = qv::renderRegion(*node, e);
    Moments m { 0, 0, 0 };
    double sx = 0, sxx = 0;
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) {
            // Pixels hold four floats each, with alpha last, in rows as wide as the extent.
            double a = pixels[(size_t(y) * size_t(e.width) + size_t(x)) * 4 + 3];
            // Adding 0.5 measures from pixel centres, and e.x brings the column back to image
            // coordinates, since the extent starts left of the source pixel.
            double px = e.x + x + 0.5;
            m.mass += a;
            sx += a * px;
            sxx += a * px * px;
        }
    m.meanX = sx / m.mass;
    // The variance is the mean of the squares less the square of the mean.
    m.varianceX = sxx / m.mass - m.meanX * m.meanX;
    return m;
}

TEST(GaussianBlur, KeepsMassCentreAndSpreadAtEverySize)
{
    // Small sigmas blur directly, middle ones on a reduced copy per tile, large ones on a reduced copy of the
    // whole image.
    for (double sigma : { 1.5, 5.0, 10.0, 20.0, 40.0 }) {
        Moments m = blurMoments(sigma, 9);
        // The blur is cut off at a finite reach, yet its weights must still add up to about one,
        // or images would darken.
        EXPECT_NEAR(m.mass, 1.0, 0.01) << sigma;
        // Reduced copies may place a lone pixel up to half a reduced cell off; images as a whole do not move.
        EXPECT_NEAR(m.meanX, 4.5, 0.1 * sigma) << sigma;
        // For sigma 40 the spread may be off by 3.2 pixels, for sigma 1.5 by only 0.12.
        EXPECT_NEAR(std::sqrt(m.varianceX), sigma, 0.08 * sigma) << sigma;
    }
    EXPECT_EQ(qv::BlurNode::reachFor(10), 30);
}

TEST(Pixellate, WidensToWholeCellsOfOneColour)
{
    auto input = colourful(10, 10);
    // One cell corner lies on the centre, and the extent grows to the cell edges around the 10 by
    // 10 image. With centre 1 and scale 4 the edges are -3, 1, 5, 9 and 13, giving 16 from -3.
    // With centre 150 and scale 8 they are -2, 6 and 14.
    struct Case {
        double cx, cy, scale;
        CGRect extent;
    } cases[] = { { 0, 0, 4, CGRectMake(0, 0, 12, 12) }, { 1, 1, 4, CGRectMake(-3, -3, 16, 16) },
        { 150, 150, 8, CGRectMake(-2, -2, 16, 16) }, { 5, 5, 10, CGRectMake(-5, -5, 20, 20) } };
    for (const auto& c : cases) {
        auto out = filtered("CIPixellate", input,
            { { kCIInputCenterKey, CIVector::vectorWithX(c.cx, c.cy) }, { kCIInputScaleKey, c.scale } });
        EXPECT_EQ(out->extent(), c.extent) << c.cx << " " << c.scale;
    }
    auto out = render(filtered(
        "CIPixellate", input, { { kCIInputCenterKey, CIVector::vectorWithX(0, 0) }, { kCIInputScaleKey, 4.0 } }));
    ASSERT_TRUE(out);
    // Bitmap rows run top-down over a 12-high extent: rows 0..3 are the top cell row (y 8..11).
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            EXPECT_EQ(pixel(out, x, y), pixel(out, 4, 4));
    EXPECT_NE(pixel(out, 4, 4), pixel(out, 0, 4));
    // Cells whose centre falls outside the image are transparent.
    auto shifted = render(filtered(
        "CIPixellate", input, { { kCIInputCenterKey, CIVector::vectorWithX(1, 1) }, { kCIInputScaleKey, 4.0 } }));
    // The top-left cell covers x from -3 to 1 and y from 9 to 13, so its centre (-1, 11) is
    // outside the image although the cell overlaps it. Pixel (5, 5) belongs to the cell centred on
    // (3, 7), which is inside.
    EXPECT_EQ(pixel(shifted, 0, 0).a, 0);
    EXPECT_EQ(pixel(shifted, 5, 5).a, 255);
    // An absurd cell size is capped rather than overflowing.
    auto huge = filtered("CIPixellate", input, { { kCIInputScaleKey, 1e300 } });
    EXPECT_FALSE(huge->extent().size.width > double(1 << 30));
}

// Four threads render one shared image at the same time, and the bitmaps must agree byte for byte.
TEST(Rendering, ConcurrentRendersOfOneRecipeAgree)
{
    auto image = filtered("CIBloom", colourful(64, 48), { { kCIInputRadiusKey, 40.0 } });
    // Sized before the threads start, so each writes its own slot and the vector never reallocates
    // under them.
    std::vector<CGImageRef> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = render(image); });
    // Joining all the threads comes before any slot is read.
    for (auto& t : threads)
        t.join();
    for (const auto& r : results) {
        ASSERT_TRUE(r);
        ASSERT_EQ(r->width(), results[0]->width());
        EXPECT_EQ(0, std::memcmp(r->data(), results[0]->data(), r->bytesPerRow() * r->height()));
    }
}

// Chains three filters that work pixel by pixel and expects one node holding three stages, so that
// no intermediate image is needed between them.
TEST(Rendering, StackedPerPixelStagesFuseIntoOne)
{
    auto a = filtered("CISepiaTone", colourful());
    auto b = CIFilter::filterWithName("CIExposureAdjust", { { kCIInputImageKey, a }, { kCIInputEVKey, 1.0 } })
                 ->outputImage();
    auto c = CIFilter::filterWithName("CIColorInvert", { { kCIInputImageKey, b } })->outputImage();
    // The cast gives null if the last node is of another kind. If the filters were merely nested,
    // the cast could still succeed, so the stage count is checked as well.
    auto fused = std::dynamic_pointer_cast<const qv::PixelNode>(c->node());
    ASSERT_TRUE(fused);
    EXPECT_EQ(fused->stageCount(), 3u);
}

} // namespace
