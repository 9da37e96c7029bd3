#include "ImagingTestSupport.h"

#include <gtest/gtest.h>

#include "platform/graphics/PrefaultedBytes.h"
#include "platform/imaging/AffineNode.h"
#include "platform/imaging/BlurNode.h"
#include "platform/imaging/CropNode.h"
#include "platform/imaging/ImageNode.h"
#include "platform/imaging/SourceNode.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

using namespace imagingtest;

namespace {

bool sameBytes(const CGImageRef& a, const CGImageRef& b)
{
    return a && b && a->width() == b->width() && a->height() == b->height()
        && std::memcmp(a->data(), b->data(), a->bytesPerRow() * a->height()) == 0;
}

// The same recipe moved by a whole pixel and back, which renders through tiles in float instead of straight from the
// bitmap.
std::shared_ptr<CIImage> renderThroughTilesImage(const std::shared_ptr<CIImage>& image)
{
    return image->imageByApplyingTransform(CGAffineTransformMakeTranslation(3, -2))
        ->imageByApplyingTransform(CGAffineTransformMakeTranslation(-3, 2));
}

CGImageRef renderThroughTiles(const std::shared_ptr<CIImage>& image) { return render(renderThroughTilesImage(image)); }

// The rows a node hands on for a region, put together, and how many runs they came in; each run must follow the last.
struct HandedRows {
    std::vector<float> floats;
    int runs { 0 };
};

HandedRows handedRows(const qv::ImageNode& node, const qv::IntRect& region)
{
    HandedRows rows { std::vector<float>(size_t(region.area()) * 4, -1.0f), 0 };
    int next = 0;
    node.renderRows(region, [&](int first, int count, const float* pixels) {
        EXPECT_EQ(first, next);
        ASSERT_LE(first + count, region.height);
        std::memcpy(rows.floats.data() + size_t(first) * size_t(region.width) * 4, pixels,
            size_t(count) * size_t(region.width) * 4 * sizeof(float));
        next = first + count;
        ++rows.runs;
    });
    EXPECT_EQ(next, region.height);
    return rows;
}

TEST(RenderPaths, BitmapRowsAgreeWithTilesToTheBit)
{
    // Opaque pixels take the per-channel tables or the row pipeline; the half-transparent column and the clear one
    // take the float path within the same rows.
    auto input = makeImage(300, 7, [](int x, int y) {
        return RGBA { (x * 37 + y) % 256, (x * 5 + y * 53) % 256, (x * 11) % 256, x == 260 ? 0 : (x > 270 ? 90 : 255) };
    });
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, CIFilter::Value>> values;
    };
    const Case cases[] = {
        { "CIGammaAdjust", { { "inputPower", 0.6 } } },
        { "CIColorInvert", {} },
        { "CIExposureAdjust", { { kCIInputEVKey, 0.7 } } },
        { "CIColorPosterize", { { "inputLevels", 5.0 } } },
        { "CIColorControls", { { kCIInputBrightnessKey, 0.1 }, { kCIInputContrastKey, 1.3 } } },
        { "CISepiaTone", {} },
        { "CIHighlightShadowAdjust", { { "inputShadowAmount", 0.6 }, { "inputHighlightAmount", 0.4 } } },
        { "CIVignetteEffect", { { kCIInputRadiusKey, 60.0 } } },
        { "CIPhotoEffectFade", {} },
    };
    for (const auto& c : cases) {
        auto image = filtered(c.name, input, c.values);
        ASSERT_TRUE(image) << c.name;
        EXPECT_TRUE(sameBytes(render(image), renderThroughTiles(image))) << c.name;
    }
    // Grey and alpha-less bitmaps too.
    std::vector<uint8_t> grey(64 * 3);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i * 7);
    auto greyImage = CIImage::imageWithCGImage(CGImage::createWithPixels(64, 3, qv::PixelFormat::Gray, 64, grey));
    auto gamma = CIFilter::filterWithName("CIGammaAdjust", { { kCIInputImageKey, greyImage }, { "inputPower", 1.7 } });
    EXPECT_TRUE(sameBytes(render(gamma->outputImage()), renderThroughTiles(gamma->outputImage())));
}

TEST(RenderPaths, ABlurRendersTheSameWhateverTheTiles)
{
    // Wide enough that the whole render takes the larger tiles a blur's margin asks for; a small window of it is
    // cut into tiles of its own.
    auto input = makeImage(4096, 1536, [](int x, int y) {
        return RGBA { (x * 37 + y) % 256, (x * 5 + y * 53) % 256, (x ^ y) % 256, (x / 64 + y / 64) % 5 ? 255 : 120 };
    });
    for (double sigma : { 4.0, 10.0, 24.0 }) {
        SCOPED_TRACE(testing::Message() << "sigma " << sigma);
        auto source = CIImage::imageWithCGImage(input);
        auto image = std::make_shared<CIImage>(qv::BlurNode::make(source->node(), sigma));
        auto whole = render(image);
        const CGRect window = CGRectMake(image->extent().origin.x + 777, image->extent().origin.y + 301, 300, 200);
        auto part = renderOver(image, window);
        ASSERT_TRUE(whole && part);
        const size_t top = size_t(CGRectGetMaxY(image->extent()) - CGRectGetMaxY(window));
        bool same = true;
        for (size_t y = 0; y < part->height(); ++y)
            same = same && std::memcmp(part->row(y), whole->row(top + y) + 777 * 4, part->width() * 4) == 0;
        EXPECT_TRUE(same);
    }
}

// Hands its input's pixels on unchanged, as a stage that is not a bitmap: a blur or a turn over it renders whole
// regions of it.
class Forwarded final : public qv::ImageNode {
public:
    explicit Forwarded(qv::ImageNodePtr input)
        : ImageNode(input->extent())
        , m_input(std::move(input))
    {
    }
    void render(const qv::IntRect& region, float* out) const override { m_input->render(region, out); }

private:
    qv::ImageNodePtr m_input;
};

TEST(RenderPaths, ABlurSumsABitmapsRowsAsItsDecodedPixels)
{
    // A reduced blur straight over a bitmap decodes its 8-bit rows as it sums them; over any other stage it sums the
    // floats the stage renders. Both must agree to the bit: opaque runs, partly covered and clear pixels, every
    // layout, reductions of 2 to 16 with cells across the bitmap's edges (odd reaches), bitmaps narrower than a cell.
    struct Case {
        int width, height;
        qv::PixelFormat format;
    };
    const Case cases[]
        = { { 301, 203, qv::PixelFormat::BGRA }, { 97, 130, qv::PixelFormat::BGRX }, { 130, 41, qv::PixelFormat::RGBA },
              { 70, 33, qv::PixelFormat::Gray }, { 5, 3, qv::PixelFormat::BGRA }, { 1, 40, qv::PixelFormat::BGRA } };
    for (const auto& c : cases) {
        const int channels = c.format == qv::PixelFormat::Gray ? 1 : 4;
        std::vector<uint8_t> bytes(size_t(c.width) * size_t(c.height) * size_t(channels));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                uint8_t* p = bytes.data() + (size_t(y) * size_t(c.width) + size_t(x)) * size_t(channels);
                const int alpha = (x / 16 + y / 8) % 4 == 0 ? ((x + y) % 3 ? 140 : 0) : 255;
                for (int k = 0; k < channels; ++k)
                    p[k] = uint8_t((x * 37 + y * 11 + k * 71) % 256 * alpha / 255);
                if (channels == 4)
                    p[3] = uint8_t(alpha);
            }
        auto bitmap = CGImage::createWithPixels(
            size_t(c.width), size_t(c.height), c.format, size_t(c.width) * size_t(channels), std::move(bytes));
        auto source = CIImage::imageWithCGImage(bitmap);
        ASSERT_TRUE(source);
        const auto forwarded = std::make_shared<Forwarded>(source->node());
        for (double sigma : { 9.0, 10.0, 17.0, 33.0, 70.0 }) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", sigma " << sigma);
            const auto direct = qv::BlurNode::make(source->node(), sigma);
            const auto staged = qv::BlurNode::make(forwarded, sigma);
            const auto a = qv::renderRegion(*direct, direct->extent());
            const auto b = qv::renderRegion(*staged, direct->extent());
            EXPECT_TRUE(a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
        }
    }
}

TEST(RenderPaths, TurningABitmapReadsOnlyWhatItsSamplesNeed)
{
    // Straight from the bitmap a turn decodes only the rows' spans its samples read; through another stage it
    // reads whole tiles. Both give the same bytes, from any angle, near and across the bitmap's edges.
    auto input = makeImage(700, 450, [](int x, int y) {
        return RGBA { (x * 37 + y) % 256, (x * 5 + y * 53) % 256, (x ^ y) % 256, x % 97 == 3 ? 0 : 255 };
    });
    auto bitmap = CIImage::imageWithCGImage(input);
    auto staged = renderThroughTilesImage(bitmap);
    for (double degrees : { 10.0, -33.0, 45.0, 90.0, 171.0 })
        for (double scale : { 1.0, 1.7 }) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees, scale " << scale);
            const auto turn = CGAffineTransformScale(CGAffineTransformMakeRotation(degrees * M_PI / 180), scale, scale);
            EXPECT_TRUE(sameBytes(
                render(bitmap->imageByApplyingTransform(turn)), render(staged->imageByApplyingTransform(turn))));
        }
}

TEST(RenderPaths, ATurnHandedOnInStripsSamplesWhereTheWholeRegionDoes)
{
    // A turn from a bitmap keeps only the source rows a few output rows read and hands those rows on; each strip's
    // sample positions come from the region as a whole, so the floats are those of the region rendered whole from
    // every source row, near and across the bitmap's edges, at angles whose rows read many source rows.
    auto input = makeImage(300, 200, [](int x, int y) {
        return RGBA { (x * 37 + y) % 256, (x * 5 + y * 53) % 256, (x ^ y) % 256,
            x % 41 == 3 ? 0 : (y % 23 == 5 ? 90 : 255) };
    });
    auto bitmap = qv::SourceNode::make(input);
    auto whole = std::make_shared<Forwarded>(bitmap);
    const qv::IntRect regions[] = { { 0, 0, 256, 128 }, { -40, -30, 256, 128 }, { 100, 150, 256, 128 },
        { 37, 11, 1, 1 }, { 5, 60, 300, 3 }, { 120, 40, 7, 90 }, { -300, 60, 900, 9 } };
    for (double degrees : { 10.0, -33.0, 45.0, 100.0, 171.0, 0.25 }) {
        const auto turn = CGAffineTransformMakeRotation(degrees * M_PI / 180);
        auto strips = qv::AffineNode::make(bitmap, turn);
        auto reference = qv::AffineNode::make(whole, turn);
        ASSERT_TRUE(strips && reference);
        for (const auto& r : regions) {
            SCOPED_TRACE(testing::Message()
                << degrees << " degrees, region " << r.x << "," << r.y << " " << r.width << "x" << r.height);
            const qv::IntRect region { strips->extent().x + r.x, strips->extent().y + r.y, r.width, r.height };
            std::vector<float> expected = qv::renderRegion(*reference, region);
            const HandedRows rows = handedRows(*strips, region);
            const std::vector<float>& handed = rows.floats;
            if (region.height > 8) {
                EXPECT_GT(rows.runs, 1);
            }
            // A render of the region alone, as a stage above the turn asks for it, takes the same strips.
            const std::vector<float> rendered = qv::renderRegion(*strips, region);
#ifdef __SANITIZE_ADDRESS__
            // The sanitizer's checks decide where multiplies and adds fuse, so a pixel sampled in a block or alone
            // may differ by an ulp or two there.
            for (size_t k = 0; k < expected.size(); ++k) {
                ASSERT_NEAR(handed[k], expected[k], 5e-7f * std::fabs(expected[k]) + 1e-30f) << "float " << k;
                ASSERT_NEAR(rendered[k], expected[k], 5e-7f * std::fabs(expected[k]) + 1e-30f) << "float " << k;
            }
#else
            EXPECT_EQ(std::memcmp(handed.data(), expected.data(), expected.size() * sizeof(float)), 0);
            EXPECT_EQ(rendered, expected);
#endif
        }
    }
}

// A reduced blur hands its enlarged rows on a few at a time, through a crop too; they are the rows its render of the
// whole region gives, for a blur reduced by 2 and 4 (each region blurred on its own) and by 8 (the whole picture
// blurred once), inside the extent and across its edge.
TEST(RenderPaths, ABlurHandedOnInRowsIsItsWholeRender)
{
    auto input = makeImage(300, 200, [](int x, int y) {
        return RGBA { (x * 37 + y) % 256, (x * 5 + y * 53) % 256, (x ^ y) % 256, x % 41 == 3 ? 0 : 255 };
    });
    auto bitmap = qv::SourceNode::make(input);
    const qv::IntRect regions[] = { { 40, 30, 256, 128 }, { 37, 11, 1, 1 }, { 5, 60, 300, 3 }, { -20, -10, 100, 50 } };
    for (double sigma : { 3.0, 10.0, 20.0, 40.0 }) {
        auto blur = qv::BlurNode::make(bitmap, sigma);
        const qv::IntRect& e = blur->extent();
        auto cropped = qv::CropNode::make(blur, { e.x + 10, e.y + 10, e.width - 20, e.height - 20 });
        ASSERT_TRUE(blur && cropped);
        for (const auto& node : { blur, cropped })
            for (const auto& r : regions) {
                SCOPED_TRACE(testing::Message() << "sigma " << sigma << (node == blur ? "" : " cropped") << ", region "
                                                << r.x << "," << r.y << " " << r.width << "x" << r.height);
                const qv::IntRect region { e.x + 10 + r.x, e.y + 10 + r.y, r.width, r.height };
                EXPECT_EQ(handedRows(*node, region).floats, qv::renderRegion(*node, region));
            }
    }
}

TEST(RenderPaths, LargeOutputsAreWholeAndClearOutsideTheImage)
{
    // Large enough for the output to be faulted in ahead of the fill; the rectangle reaches past the image.
    auto image = CIImage::imageWithCGImage(solid(2000, 1100, { 10, 200, 250 }));
    auto out = renderOver(image, CGRectMake(-8, 0, 2016, 1100));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(out, 0, 0).a, 0);
    EXPECT_EQ(pixel(out, 7, 500).a, 0);
    EXPECT_EQ(pixel(out, 8, 0), (RGBA { 10, 200, 250 }));
    EXPECT_EQ(pixel(out, 2007, 1099), (RGBA { 10, 200, 250 }));
    EXPECT_EQ(pixel(out, 2015, 1099).a, 0);
}

TEST(RenderPaths, MirrorAndScaleWithoutTurning)
{
    auto input = makeImage(9, 4, [](int x, int y) { return RGBA { x * 28, y * 60, 100 }; });
    auto image = CIImage::imageWithCGImage(input);
    // A mirror is exact, pixel for pixel.
    auto mirrored
        = render(image->imageByApplyingTransform(CGAffineTransformTranslate(CGAffineTransformMakeScale(-1, 1), -9, 0)));
    ASSERT_TRUE(mirrored);
    ASSERT_EQ(mirrored->width(), 9u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(pixel(mirrored, x, y), pixel(input, 8 - x, y)) << x << "," << y;
    // Downscales by a third keep a flat colour flat up to the edges of the image.
    auto flat = CIImage::imageWithCGImage(solid(90, 60, { 30, 140, 220 }));
    auto third = render(flat->imageByApplyingTransform(CGAffineTransformMakeScale(1.0 / 3, 1.0 / 3)));
    ASSERT_TRUE(third);
    ASSERT_EQ(third->width(), 30u);
    for (int y : { 1, 10, 18 })
        for (int x : { 1, 15, 28 })
            EXPECT_EQ(pixel(third, x, y), (RGBA { 30, 140, 220 })) << x << "," << y;
}

TEST(RenderPaths, AnItemThatThrowsReachesTheCallerAfterEveryItemHasFinished)
{
    // Whichever thread runs the failing item, the exception comes back to the caller, and only once no other
    // thread can still be using the body.
    for (int failing : { 0, 7, 63 }) {
        std::atomic<int> running { 0 };
        auto body = [&](int index) {
            running.fetch_add(1);
            if (index == failing) {
                running.fetch_sub(1);
                throw std::bad_alloc();
            }
            std::this_thread::yield();
            running.fetch_sub(1);
        };
        EXPECT_THROW(qv::imagingParallelFor(64, body), std::bad_alloc) << failing;
        EXPECT_EQ(running.load(), 0) << failing;
    }
    // The pool still works afterwards.
    std::atomic<int> count { 0 };
    qv::imagingParallelFor(64, [&](int) { count.fetch_add(1); });
    EXPECT_EQ(count.load(), 64);
}

TEST(RenderPaths, AKeptBufferFullOfOldPixelsRendersAsAFreshOne)
{
    // The output is not cleared before a render: every path must write what the image does not cover as well.
    auto image = CIImage::imageWithCGImage(colourful(1000, 900));
    auto turned = image->imageByApplyingTransform(CGAffineTransformMakeRotation(0.17));
    const CGRect around = CGRectMake(-300, -200, 1600, 1500);
    struct Case {
        const char* name;
        std::shared_ptr<CIImage> image;
        CGRect rect;
    };
    const Case cases[] = {
        { "rows", image, around },
        { "tiles", renderThroughTilesImage(image), around },
        { "turned", turned, around },
        { "nothing covered", image, CGRectMake(2000, 2000, 1600, 1500) },
    };
    for (const auto& c : cases) {
        qv::releaseRecycledBytes();
        CGImageRef fresh = renderOver(c.image, c.rect);
        ASSERT_TRUE(fresh) << c.name;
        std::vector<uint8_t> old = qv::prefaultedZeroBytes(fresh->bytesPerRow() * fresh->height());
        std::fill(old.begin(), old.end(), uint8_t(0xA5));
        const uint8_t* storage = old.data();
        qv::recycleBytes(std::move(old));
        CGImageRef again = renderOver(c.image, c.rect);
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->data(), storage) << c.name;
        EXPECT_TRUE(sameBytes(fresh, again)) << c.name;
    }
    qv::releaseRecycledBytes();
}

} // namespace
