// The blur and focus tool: its compositions on small pictures with exact expected pixels, the guides' geometry and
// limits, and the tool on the simulated phone driven as a person would.

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/tools/blur/QVBlurBand.h"
#include "editor/tools/blur/QVBlurCircle.h"
#include "editor/tools/blur/QVBlurTool.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace {

using testimages::RGBA;
using testimages::samePixels;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Two plain colours, so that a single pixel of a result tells which of the two inputs it was taken
// from.
const RGBA kSharp { 230, 20, 20, 255 };
const RGBA kBlurred { 20, 20, 230, 255 };

// A 100 x 80 photo area over an original three times as large; the band as the tool lays it out.
QVBlurTool::Geometry areaGeometry(unsigned type)
{
    QVBlurTool::Geometry geometry;
    geometry.blurType = type;
    geometry.handlerSize = CGSizeMake(100, 80);
    geometry.originalWidth = 300;
    geometry.circleFrame = CGRectMake(20, 10, 60, 60);
    // The band image is as long as the area's diagonal, about 128 points, so it still reaches
    // across when turned. circleFrame is in area points, whereas the band rectangle is in original
    // pixels, three to a point: its x starts near -42 and its width is about 384.
    const CGFloat diagonal = std::sqrt(100.0 * 100 + 80 * 80);
    geometry.bandImageRect = CGRectMake((50 - diagonal / 2) * 3, 0, diagonal * 3, 80 * 3);
    return geometry;
}

struct MaskCase {
    const char* name;
    unsigned type;
    double rotation, offset, scale;
    std::vector<CGPoint> sharp, blurred; // in photo-area points
};

TEST(BlurComposition, SharpInsideTheGuideBlurredOutsideAtAnySize)
{
    const double up = M_PI / 2;
    // The points bracket the borders. The circle's frame reaches 30 from its centre (50, 40), yet
    // (50, 55), 15 away, is already fully blurred. A band at scale 1 is still sharp 14 points from
    // its centre line, and at scale 0.5 it is blurred 11 points away. Offset 20 moves the level
    // band's line from y = 40 to 60.
    const std::vector<MaskCase> cases {
        { "circle", QVBlurTool::kCircle, 0, 0, 1, { { 50, 40 }, { 44, 40 } }, { { 5, 5 }, { 50, 55 }, { 95, 75 } } },
        { "band level", QVBlurTool::kBand, 0, 0, 1, { { 50, 40 }, { 2, 26 }, { 98, 54 } }, { { 50, 10 }, { 50, 70 } } },
        { "band moved down", QVBlurTool::kBand, 0, 20, 1, { { 50, 60 }, { 5, 74 } }, { { 50, 35 } } },
        { "band thinned", QVBlurTool::kBand, 0, 0, 0.5, { { 50, 40 } }, { { 50, 29 }, { 50, 51 } } },
        { "band upright", QVBlurTool::kBand, up, 0, 1, { { 50, 2 }, { 40, 78 } }, { { 10, 40 }, { 90, 40 } } },
        // The normal of an upright band points left: a positive offset moves it left.
        { "band upright moved", QVBlurTool::kBand, up, 20, 1, { { 30, 40 } }, { { 70, 40 }, { 90, 10 } } },
    };
    // The same geometry is applied to 100 x 80 and 300 x 240 images, so the mask has to be scaled
    // to the image at hand; a mask of fixed pixel size would fail one of the two runs.
    for (const CGFloat factor : { 1.0, 3.0 }) {
        const auto w = size_t(100 * factor), h = size_t(80 * factor);
        auto sharp = testimages::solid(w, h, kSharp);
        auto blurred = testimages::solid(w, h, kBlurred);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(int(factor)));
            auto geometry = areaGeometry(c.type);
            geometry.bandRotation = c.rotation;
            geometry.bandOffset = c.offset;
            geometry.bandScale = c.scale;
            auto result = QVBlurTool::buildResultImage(sharp, blurred, geometry);
            ASSERT_TRUE(result);
            EXPECT_EQ(testimages::pixelWidth(result), w);
            for (auto p : c.sharp)
                EXPECT_EQ(testimages::at(result, size_t(p.x * factor), size_t(p.y * factor)), kSharp)
                    << p.x << "," << p.y;
            for (auto p : c.blurred)
                EXPECT_EQ(testimages::at(result, size_t(p.x * factor), size_t(p.y * factor)), kBlurred)
                    << p.x << "," << p.y;
        }
    }
}

TEST(BlurComposition, NormalIsTheBlurredImageAndBadInputAnswersNothing)
{
    auto sharp = testimages::solid(10, 8, kSharp);
    auto blurred = testimages::solid(10, 8, kBlurred);
    // The comparison is between pointers: normal mode hands back the blurred image itself, with
    // nothing composed.
    EXPECT_EQ(QVBlurTool::buildResultImage(sharp, blurred, areaGeometry(QVBlurTool::kNormal)), blurred);

    auto noArea = areaGeometry(QVBlurTool::kCircle);
    noArea.handlerSize = CGSizeZero;
    auto noOriginal = areaGeometry(QVBlurTool::kBand);
    noOriginal.originalWidth = 0;
    // A mode value other than the known ones is not refused. A missing image or a zero size is,
    // since the latter leaves nothing to scale by.
    auto unknownMode = areaGeometry(7);
    const struct {
        const char* name;
        std::shared_ptr<UIImage> sharp, blurred;
        QVBlurTool::Geometry geometry;
        bool answers;
    } cases[] {
        { "no sharp image", nullptr, blurred, areaGeometry(QVBlurTool::kCircle), false },
        { "no blurred image", sharp, nullptr, areaGeometry(QVBlurTool::kBand), false },
        { "photo area of no size", sharp, blurred, noArea, false },
        { "original of no width", sharp, blurred, noOriginal, false },
        { "unknown mode blurs all", sharp, blurred, unknownMode, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(bool(QVBlurTool::buildResultImage(c.sharp, c.blurred, c.geometry)), c.answers) << c.name;
    EXPECT_FALSE(QVBlurTool::blurImage(sharp, blurred, nullptr));
}

TEST(BlurGuides, ATapPutsTheBandsCentreLineThroughItAtAnyAngle)
{
    const CGSize area = CGSizeMake(300, 400);
    const CGPoint centre = CGPointMake(150, 200);
    for (const double rotation : { 0.0, 0.3, -0.7, M_PI / 2, -M_PI / 2 })
        for (const CGPoint p :
            { CGPointMake(150, 200), CGPointMake(10, 390), CGPointMake(290, 20), CGPointMake(-80, 600) }) {
            // The offset is a signed distance along the band's normal. For (10, 390) it is 190
            // with a level band, since 390 - 200 = 190, and 140 at a positive quarter turn, where
            // the normal points left and 150 - 10 = 140. The point (-80, 600) shows that the
            // offset is not limited to the area.
            const double offset = QVBlurTool::bandOffsetThrough(p, area, rotation);
            const CGAffineTransform t = QVBlurBand::transformFor(rotation, 1.7, offset);
            // The centre line runs through centre + (tx, ty) along (a, b).
            const double dx = p.x - centre.x - t.tx, dy = p.y - centre.y - t.ty;
            // The cross product of the vector from the line to the point with the line's
            // direction, divided by the length of that direction, is the distance to the line. The
            // division also removes the band scale of 1.7.
            EXPECT_NEAR((dx * t.b - dy * t.a) / std::hypot(t.a, t.b), 0, 1e-9) << rotation << " " << p.x;
        }
}

TEST(BlurGuides, PinchAndRotationStayWithinTheirLimits)
{
    const CGSize area = CGSizeMake(100, 80);
    // The side is start x scale, held between 0.3 of the shorter side, 0.3 x 80 = 24, and 3 times
    // the longer, 300. A NaN or infinite scale keeps the start value, so infinity gives 100 and
    // not 300, while a negative scale ends at the minimum.
    const struct {
        double start, scale, side;
    } sides[] { { 100, 1, 100 }, { 100, 0.01, 24 }, { 100, 10, 300 }, { 100, kNaN, 100 }, { 100, kInf, 100 },
        { 100, -2, 24 } };
    for (const auto& c : sides)
        EXPECT_DOUBLE_EQ(QVBlurTool::circleSide(c.start, c.scale, area), c.side) << c.scale;
    EXPECT_DOUBLE_EQ(QVBlurTool::circleSide(50, 1, CGSizeZero), 0) << "no photo area, no crash";

    const struct {
        double start, scale, result;
    } scales[] { { 1, 1.5, 1.5 }, { 1, 0.1, 0.2 }, { 1.5, 3, 2 }, { 1, kNaN, 1 }, { 1, -1, 0.2 } };
    for (const auto& c : scales)
        EXPECT_DOUBLE_EQ(QVBlurTool::bandScale(c.start, c.scale), c.result) << c.scale;

    // Turns are added rather than multiplied and stop at a quarter turn either way: 1 + 1 = 2
    // becomes M_PI / 2, about 1.57. NaN again leaves the start value.
    const struct {
        double start, rotation, result;
    } turns[] { { 0, 0.5, 0.5 }, { 1, 1, M_PI / 2 }, { -1, -1, -M_PI / 2 }, { 0.2, kNaN, 0.2 } };
    for (const auto& c : turns)
        EXPECT_DOUBLE_EQ(QVBlurTool::bandRotation(c.start, c.rotation), c.result) << c.rotation;
}

// MARK: on the phone

// Blocks of deterministic noise, so a blurred pixel almost never equals its sharp one.
std::shared_ptr<UIImage> photo()
{
    // The static builds the picture once, and later calls return the same image. Colours come from
    // a hash of the 3 x 3 block's position, with no random generator, so they are the same in each
    // run.
    static auto image = testimages::make(900, 1200, [](size_t x, size_t y) {
        uint32_t v = uint32_t(x / 3) * 2654435761u ^ uint32_t(y / 3) * 40503u;
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        v ^= v >> 15;
        return RGBA { int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255), 255 };
    });
    return image;
}

// How many pixels of the 5 x 5 window around (x, y) equal those of `reference`.
int matching(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& reference, size_t x, size_t y)
{
    // A result of 25 means that the whole window agrees. x and y must be at least 2, because the
    // unsigned subtraction would otherwise wrap, and both images must have the same pixel size for
    // the positions to correspond.
    int count = 0;
    for (size_t j = y - 2; j <= y + 2; ++j)
        for (size_t i = x - 2; i <= x + 2; ++i)
            count += testimages::at(image, i, j) == testimages::at(reference, i, j);
    return count;
}

class BlurScreen : public EditorScreenFixture {
protected:
    BlurScreen()
        : EditorScreenFixture({ .photo = photo, .tool = "Blur & Focus", .customStickers = true })
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EditorScreenFixture::SetUp());
        blur = currentTool<QVBlurTool>();
        ASSERT_TRUE(blur);
    }
    void TearDown() override
    {
        // The fixture's own reference to the tool goes first, so that it does not keep the tool
        // alive while the base class takes the screen down.
        blur.reset();
        EditorScreenFixture::TearDown();
    }

    // A point of the photo area on the screen.
    CGPoint onScreen(CGPoint p) const
    {
        // Adds the area's place on the screen, taking one area point as one screen point. If the
        // area is not visible, p comes back unchanged.
        auto area = driver->visibleRect(*blur->handlerView());
        return area ? CGPointMake(area->origin.x + p.x, area->origin.y + p.y) : p;
    }
    CGSize area() const { return blur->handlerView()->bounds().size; }
    std::shared_ptr<UIImage> shown() const { return editor->imageView()->image(); }

    std::shared_ptr<QVBlurTool> blur;
};

TEST_F(BlurScreen, EntersBlurredInNormalModeWhereGesturesDoNothing)
{
    std::vector<std::string> titles;
    for (auto& view : blur->menuScroll()->subviews())
        if (auto tile = std::dynamic_pointer_cast<QVToolbarMenuItem>(view))
            titles.push_back(tile->title());
    EXPECT_EQ(titles, (std::vector<std::string> { "Normal", "Circle", "Band" }));
    auto normal = std::dynamic_pointer_cast<QVToolbarMenuItem>(blur->selectedMenu());
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->title(), "Normal");
    EXPECT_TRUE(normal->selected());
    EXPECT_FLOAT_EQ(blur->blurSlider()->value(), 0.2f);
    EXPECT_FALSE(blur->blurSlider()->isContinuous());

    EXPECT_EQ(shown(), blur->currentBlurImage()) << "the whole reduced photo blurred";
    EXPECT_TRUE(samePixels(shown(), gaussBlurQuillora(blur->thumbnailImage(), 0.2)));

    // The frame is recorded before the gestures, since in normal mode a tap or a pinch must leave
    // the guides' state untouched even though they are not shown.
    const CGRect circle = blur->circleView()->frame();
    driver->tap(onScreen(CGPointMake(30, 30)));
    driver->pinch(onScreen(CGPointMake(area().width / 2, area().height / 2)), 0.5);
    settle();
    EXPECT_EQ(blur->circleView()->frame(), circle);
    EXPECT_EQ(blur->bandView()->offset(), 0);
    EXPECT_EQ(blur->bandView()->scale(), 1);
    EXPECT_TRUE(blur->handlerView()->subviews().empty()) << "no guide shows";
    EXPECT_FALSE(blur->isBusy());
}

TEST_F(BlurScreen, TheCircleKeepsItsMiddleSharpFollowsTheFingerAndPinchesWithinLimits)
{
    ASSERT_TRUE(driver->tapText("Circle"));
    auto circle = blur->circleView();
    EXPECT_EQ(circle->superview(), blur->handlerView());
    const CGSize a = area();
    const CGFloat side = 1.5 * std::min(a.width, a.height);
    EXPECT_EQ(circle->frame(), CGRectMake(a.width / 2 - side / 2, a.height / 2 - side / 2, side, side));
    // Drawn when the screen shows it: visible for a second, then faded.
    device->renderScreen();
    // The two advances add up to 1.3 seconds: at 0.9 the ring is still fully visible, at 1.3 it is
    // gone. Rendering comes first because the time runs from the moment the ring is displayed.
    device->advance(0.9);
    EXPECT_EQ(circle->layer()->presentationLayer()->opacity(), 1);
    device->advance(0.4);
    EXPECT_EQ(circle->layer()->presentationLayer()->opacity(), 0);

    // The preview is the thumbnail in the ring, the blur in the corners. It renders on the worker pool and lands once
    // the pool has settled.
    qv::RunLoop::main().runUntilSettled();
    auto preview = shown();
    const auto cx = size_t(a.width / 2), cy = size_t(a.height / 2);
    EXPECT_EQ(matching(preview, blur->thumbnailImage(), cx, cy), 25);
    // Gives the check before it its meaning: at the centre the blurred image itself hardly matches
    // the thumbnail, so the 25 hits cannot come from it.
    EXPECT_LT(matching(blur->currentBlurImage(), blur->thumbnailImage(), cx, cy), 5);
    EXPECT_EQ(matching(preview, blur->currentBlurImage(), 4, 4), 25);

    driver->drag(onScreen(CGPointMake(a.width / 2, a.height / 2)), onScreen(CGPointMake(60, 70)));
    EXPECT_NEAR(circle->center().x, 60, 1);
    EXPECT_NEAR(circle->center().y, 70, 1);
    settle();
    EXPECT_EQ(matching(shown(), blur->thumbnailImage(), 60, 70), 25) << "the last position shows";
    EXPECT_TRUE(samePixels(shown(), blur->buildResultImage(blur->thumbnailImage(), blur->currentBlurImage())));

    const CGPoint centre = circle->center();
    // The side is 1.5 times the shorter side of the area, and 0.02 of that falls below the limit,
    // so it stops at 0.3. The 40-fold pinch then runs into the upper limit the same way, and
    // neither may move the centre.
    driver->pinch(onScreen(centre), 0.02);
    EXPECT_NEAR(circle->frame().size.width, 0.3 * std::min(a.width, a.height), 1e-9);
    driver->pinch(onScreen(centre), 40);
    EXPECT_NEAR(circle->frame().size.width, 3 * std::max(a.width, a.height), 1e-9);
    EXPECT_NEAR(circle->center().x, centre.x, 1e-9);
    EXPECT_NEAR(circle->center().y, centre.y, 1e-9);
    settle();
}

TEST_F(BlurScreen, TheBandTurnsThinsAndGoesThroughATap)
{
    ASSERT_TRUE(driver->tapText("Band"));
    auto band = blur->bandView();
    const CGSize a = area();
    EXPECT_EQ(band->superview(), blur->handlerView());
    EXPECT_NEAR(band->bounds().size.width, std::hypot(a.width, a.height), 1e-9);
    EXPECT_EQ(blur->circleView()->superview(), nullptr);

    const CGPoint middle = onScreen(CGPointMake(a.width / 2, a.height / 2));
    driver->rotate(middle, 2.5);
    EXPECT_NEAR(band->rotation(), M_PI / 2, 1e-9);
    // The limit applies to the stored angle: 2.5 stops at about 1.57 and the next turn starts from
    // there, giving about 0.67. Had 2.5 been kept, 2.5 - 0.9 = 1.6 would still sit at the limit.
    driver->rotate(middle, -0.9);
    EXPECT_NEAR(band->rotation(), M_PI / 2 - 0.9, 0.05);
    driver->pinch(middle, 9);
    EXPECT_NEAR(band->scale(), 2, 1e-9);
    driver->pinch(middle, 0.01);
    EXPECT_NEAR(band->scale(), 0.2, 1e-9);
    driver->pinch(middle, 3);
    const double thickness = band->scale();
    EXPECT_GT(thickness, 0.2);

    const CGPoint p = CGPointMake(a.width * 0.3, a.height * 0.7);
    driver->tap(onScreen(p));
    EXPECT_NEAR(band->offset(), QVBlurTool::bandOffsetThrough(p, a, band->rotation()), 1e-9);
    settle();
    EXPECT_EQ(matching(shown(), blur->thumbnailImage(), size_t(p.x), size_t(p.y)), 25);
    EXPECT_TRUE(samePixels(shown(), blur->buildResultImage(blur->thumbnailImage(), blur->currentBlurImage())));
    screenshot("blur-band.png");
}

TEST_F(BlurScreen, TheSliderSetsTheStrengthOnRelease)
{
    auto thumb = driver->visibleRect(*blur->blurSlider());
    ASSERT_TRUE(thumb);
    auto before = shown();
    const CGFloat y = thumb->origin.y + thumb->size.height / 2;
    // The drag has to begin where the thumb stands, near 0.2 of the track. The end is compared
    // only loosely with 0.5, and the blur is then checked with the value the slider really
    // reached.
    driver->drag(CGPointMake(thumb->origin.x + 0.2 * thumb->size.width, y),
        CGPointMake(thumb->origin.x + 0.8 * thumb->size.width, y));
    settle();
    const float level = blur->blurSlider()->value();
    EXPECT_GT(level, 0.5f);
    EXPECT_NE(shown(), before);
    EXPECT_TRUE(samePixels(shown(), gaussBlurQuillora(blur->thumbnailImage(), level)));
}

TEST_F(BlurScreen, OKComposesTheFullImageAndBackRestoresIt)
{
    ASSERT_TRUE(driver->tapText("Circle"));
    settle();
    auto preview = shown();
    ASSERT_TRUE(driver->tapText("OK"));
    // The indicator is checked between this call and settle(), because once the render has landed
    // the tool is closed and the busy state is over.
    device->runUntilIdle();
    EXPECT_TRUE(blur->indicatorView()) << "the busy indicator shows while the full image renders";
    settle();
    EXPECT_FALSE(editor->currentTool());
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    EXPECT_NE(result, preview);
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);
    EXPECT_EQ(matching(result, original, 450, 600), 25) << "sharp in the circle";
    // The corner is compared with a blur of the full original and not of the thumbnail: the kernel
    // grows with the picture, so an enlarged preview would not match.
    EXPECT_EQ(matching(result, gaussBlurQuillora(original, 0.2), 10, 10), 25) << "blurred in the corner";
    EXPECT_FALSE(blur->handlerView()->superview());
    EXPECT_FALSE(driver->isVisible(*blur->blurSlider()));

    settle();
    ASSERT_TRUE(driver->tapText("Blur & Focus"));
    settle();
    // Nothing was confirmed this time, so Back has to restore the very same image object; pointers
    // are compared, not pixels.
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_EQ(editor->workingImage(), result);
    EXPECT_EQ(shown(), result);
}

TEST_F(BlurScreen, APreviewFinishingAfterBackNeverLands)
{
    ASSERT_TRUE(driver->tapText("Band"));
    settle();
    blur->bandView()->setOffset(40);
    blur->buildThumbnailImage();
    // The order is the point here. The worker finishes the preview first, while its delivery to
    // the main run loop is still waiting; then the cancel goes in, and settle() gives the delivery
    // its chance to run. It has to be dropped, leaving the original on screen.
    qv::WorkerPool::shared().waitUntilIdle();
    editor->pushedCancelBtn(nullptr);
    settle();
    EXPECT_EQ(shown(), original);
    EXPECT_EQ(editor->workingImage(), original);
    EXPECT_FALSE(blur->isBusy());
}

} // namespace
