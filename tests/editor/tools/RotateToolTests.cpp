// The rotate tool: quarter-turn snapping, the turned outline and its fit, the final render's pixels for turns and
// mirrors, and the tool on the simulated phone.

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/rotate/QVRotatePanel.h"
#include "editor/tools/rotate/QVRotateTool.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIViewController.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

using testimages::RGBA;

// MARK: pure rules

TEST(RotateTool, AQuarterTurnSnapsUpToTheNextQuarterAndWraps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The value counts half turns: 0.5 is a quarter clockwise, and 1 and -1 are the same half
    // turn, so both go on to -0.5. A value already on a quarter moves to the next one (0.5 to 1),
    // while one in between only completes its quarter (0.2 to 0.5).
    const struct {
        float value;
        float expected;
    } cases[] = {
        { 0, 0.5f },
        { 0.2f, 0.5f },
        { 0.5f, 1 },
        { 0.75f, 1 },
        { 1, -0.5f },
        { -1, -0.5f },
        { -0.9f, -0.5f },
        { -0.5f, 0 },
        { -0.1f, 0 },
        // Outside the slider's range or not a number: still a quarter within it.
        { 7, -0.5f },
        { -7, -0.5f },
        { nan, 0.5f },
    };
    // Exact comparison works because -0.5, 0, 0.5 and 1 have exact float values.
    for (const auto& c : cases)
        EXPECT_EQ(QVRotateTool::nextQuarterTurn(c.value), c.expected) << c.value;
}

TEST(RotateTool, TheTurnedOutlineAndItsFit)
{
    const CGSize photo = CGSizeMake(300, 400), area = CGSizeMake(320, 400);
    // The scale is the smaller of the two side ratios, times 0.95 for a margin. Upright, min(320 /
    // 300, 400 / 400) = 1 gives 0.95. On its side the outline is 400 x 300 and min(320 / 400, 400
    // / 300) = 0.8 gives 0.76. At an eighth turn both sides are (300 + 400) / sqrt(2), about 495,
    // which gives about 0.61.
    const struct {
        double angle;
        CGSize turned;
        double scale;
    } cases[] = {
        { 0, { 300, 400 }, 0.95 },
        { M_PI / 2, { 400, 300 }, 0.8 * 0.95 },
        { -M_PI, { 300, 400 }, 0.95 },
        { M_PI / 4, { 700 / M_SQRT2, 700 / M_SQRT2 }, 320 / (700 / M_SQRT2) * 0.95 },
    };
    for (const auto& c : cases) {
        // Compared with a tolerance because the sine and cosine of multiples of pi are not exact
        // in floating point.
        const CGSize turned = QVRotateTool::turnedSize(photo, c.angle);
        EXPECT_NEAR(turned.width, c.turned.width, 1e-9) << c.angle;
        EXPECT_NEAR(turned.height, c.turned.height, 1e-9) << c.angle;
        EXPECT_NEAR(QVRotateTool::fitScale(photo, c.angle, area), c.scale, 1e-9) << c.angle;
    }
    // Nothing to fit, or nowhere to fit it: the preview keeps its size rather than vanishing or blowing up.
    EXPECT_EQ(QVRotateTool::fitScale(CGSizeMake(0, 0), 1, area), 1);
    EXPECT_EQ(QVRotateTool::fitScale(photo, 1, CGSizeMake(0, 400)), 1);
}

// The render works with y up, the preview with y down: the same picture means the preview's transform seen through
// a vertical flip.
TEST(RotateTool, TheRenderTurnsTheWayThePreviewShows)
{
    for (float value : { 0.f, 0.1f, 0.5f, -0.3f, 1.f })
        for (long flip1 : { 0, 1 })
            for (long flip2 : { 0, 1 }) {
                // The preview's transform is three-dimensional, so it is reduced to its affine
                // part before the two can be compared.
                const CGAffineTransform preview = CATransform3DGetAffineTransform(
                    QVRotateTool::rotateTransform(CATransform3DIdentity, value, flip1, flip2, true));
                const CGAffineTransform render = QVRotateTool::renderTransform(value, flip1, flip2);
                SCOPED_TRACE(testing::Message() << value << " " << flip1 << " " << flip2);
                // Flipping the y axis before and after a matrix negates b and c and leaves a and d
                // alone, which is the pattern of signs checked here. The translation is not
                // compared.
                EXPECT_NEAR(render.a, preview.a, 1e-9);
                EXPECT_NEAR(render.b, -preview.b, 1e-9);
                EXPECT_NEAR(render.c, -preview.c, 1e-9);
                EXPECT_NEAR(render.d, preview.d, 1e-9);
            }
}

// MARK: final render

// 3 x 2, every pixel its own colour.
std::shared_ptr<UIImage> tiny()
{
    // Red tells the column (40, 100, 160) and green the row (50, 200), so a misplaced pixel can be
    // recognised. The unequal sides make a forgotten swap of width and height show as well.
    return testimages::make(3, 2, [](size_t x, size_t y) {
        return RGBA { int(40 + 60 * x), int(50 + 150 * y), 9, 255 };
    });
}

TEST(RotateTool, TurnsAndMirrorsMovePixelsExactly)
{
    const auto in = tiny();
    const size_t W = 3, H = 2;
    // Where the pixel (x, y) of the photo lands, as the preview shows it (y down, positive turns clockwise).
    using Map = std::function<std::pair<size_t, size_t>(size_t, size_t)>;
    // The width and height in a row are those of the result, so quarter turns list them swapped.
    // For example, a quarter clockwise takes the top left pixel (0, 0) to (H - 1 - 0, 0) = (1, 0),
    // the top right of a picture two wide and three high.
    const struct {
        const char* name;
        float value;
        long flip1, flip2;
        size_t width, height;
        Map map;
    } cases[] = {
        { "none", 0, 0, 0, W, H,
            [](size_t x, size_t y) {
                return std::pair { x, y };
            } },
        { "quarter clockwise", 0.5f, 0, 0, H, W,
            [](size_t x, size_t y) {
                return std::pair { H - 1 - y, x };
            } },
        { "quarter back", -0.5f, 0, 0, H, W,
            [](size_t x, size_t y) {
                return std::pair { y, W - 1 - x };
            } },
        { "half", 1, 0, 0, W, H,
            [](size_t x, size_t y) {
                return std::pair { W - 1 - x, H - 1 - y };
            } },
        { "mirror left-right", 0, 1, 0, W, H,
            [](size_t x, size_t y) {
                return std::pair { W - 1 - x, y };
            } },
        { "mirror top-bottom", 0, 0, 1, W, H,
            [](size_t x, size_t y) {
                return std::pair { x, H - 1 - y };
            } },
        { "both mirrors", 0, 1, 1, W, H,
            [](size_t x, size_t y) {
                // Two mirrors together equal a half turn, so this map is the same as the one for
                // the value 1 without mirrors.
                return std::pair { W - 1 - x, H - 1 - y };
            } },
        // Mirrored first, then turned: as the preview composes them.
        { "mirror then quarter", 0.5f, 1, 0, H, W,
            [](size_t x, size_t y) {
                // The order shows in the result: mirrored first, (0, 0) goes to (2, 0) and then to
                // (1, 2). Turned first and mirrored afterwards, it would land on (0, 0).
                return std::pair { H - 1 - y, W - 1 - x };
            } },
    };
    for (const auto& c : cases) {
        auto out = QVRotateTool::buildImage(in, QVRotateTool::renderTransform(c.value, c.flip1, c.flip2));
        ASSERT_TRUE(out) << c.name;
        // The size is settled before any pixel is read, because the map's coordinates are valid
        // only in a picture of the expected size.
        ASSERT_EQ(testimages::pixelWidth(out), c.width) << c.name;
        ASSERT_EQ(testimages::pixelHeight(out), c.height) << c.name;
        EXPECT_EQ(out->scale(), 1) << c.name;
        // The map sends the six source pixels to six different places in a result of six pixels,
        // so this loop checks the whole result.
        for (size_t y = 0; y < H; ++y)
            for (size_t x = 0; x < W; ++x) {
                const auto [ox, oy] = c.map(x, y);
                // Exact equality, since a quarter turn or a mirror moves whole pixels and must not
                // blend neighbours.
                EXPECT_EQ(testimages::at(out, ox, oy), testimages::at(in, x, y)) << c.name << " " << x << "," << y;
            }
    }
}

TEST(RotateTool, AnEighthTurnGrowsToTheOutlineWithClearCorners)
{
    auto in = testimages::solid(40, 20, { 200, 30, 30, 255 });
    // 0.25 is 45 degrees, where the outline of a 40 x 20 photo is a square with sides of (40 + 20)
    // / sqrt(2), about 42.4.
    auto out = QVRotateTool::buildImage(in, QVRotateTool::renderTransform(0.25f, 0, 0));
    ASSERT_TRUE(out);
    const double side = 60 / M_SQRT2;
    // Whole pixels enclosing the outline.
    for (size_t length : { testimages::pixelWidth(out), testimages::pixelHeight(out) }) {
        // With a side of about 42.4, lengths of 43 and 44 pass: the outline must fit in, with at
        // most two pixels to spare.
        EXPECT_GE(double(length), side);
        EXPECT_LE(double(length), side + 2);
    }
    // Index 3 is alpha. The turned photo does not reach the corners of its bounding square, so
    // they stay transparent.
    EXPECT_EQ(testimages::at(out, 0, 0)[3], 0);
    EXPECT_EQ(testimages::at(out, testimages::pixelWidth(out) - 1, testimages::pixelHeight(out) - 1)[3], 0);
    EXPECT_EQ(testimages::at(out, testimages::pixelWidth(out) / 2, testimages::pixelHeight(out) / 2),
        (RGBA { 200, 30, 30, 255 }));
}

TEST(RotateTool, NothingToRenderGivesNoImage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(QVRotateTool::buildImage(nullptr, QVRotateTool::renderTransform(0.5f, 0, 0)));
    // A matrix of zeros squeezes the photo to a point, so there is no area to make an image of.
    // The next line puts a NaN in the matrix, from which no usable size can be computed.
    EXPECT_FALSE(QVRotateTool::buildImage(tiny(), CGAffineTransform { 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE(QVRotateTool::buildImage(tiny(), CGAffineTransform { nan, 0, 0, 1, 0, 0 }));
}

// MARK: on the phone

// Sky over a meadow with a sun up right, 900 x 1200.
std::shared_ptr<UIImage> photo()
{
    // Built once and shared by the tests in this file, which compare against it and do not draw on
    // it.
    static auto image = testimages::meadowPhoto(900, 1200);
    return image;
}

class RotateToolScreen : public EditorScreenFixture {
protected:
    RotateToolScreen()
        : EditorScreenFixture({ .photo = photo })
    {
    }

    std::shared_ptr<QVRotateTool> openRotate() { return openTool<QVRotateTool>("Rotate"); }

    std::shared_ptr<QVToolbarMenuItem> tile(const QVRotateTool& tool, long tag) const
    {
        // Tiles are looked up by tag, and the cast skips any subview of the strip that is not a
        // menu item.
        for (auto& view : tool.menuScroll()->subviews())
            if (auto item = std::dynamic_pointer_cast<QVToolbarMenuItem>(view); item && item->tag() == tag)
                return item;
        return nullptr;
    }

    bool tapTile(const QVRotateTool& tool, long tag)
    {
        auto item = tile(tool, tag);
        // A missing tile counts as a failed tap, so the caller's assertion reports it.
        return item && driver->tapView(*item);
    }
};

TEST_F(RotateToolScreen, AQuarterTurnAndAMirrorThenOKTurnTheFullImage)
{
    auto rotate = openRotate();
    ASSERT_TRUE(rotate);
    EXPECT_EQ(rotate->menuScroll()->frame(), CGRectMake(0, 488, 320, 80));
    // Three 70-point tiles would fill only 210 points. The content is one point wider than the
    // 320-point strip, which keeps it scrollable.
    EXPECT_EQ(rotate->menuScroll()->contentSize().width, 321);
    for (long tag : { 0, 1, 2 }) {
        auto item = tile(*rotate, tag);
        ASSERT_TRUE(item) << tag;
        EXPECT_EQ(item->frame(), CGRectMake(70 * tag, 0, 70, 80));
        EXPECT_TRUE(item->iconImage()) << tag;
        EXPECT_EQ(item->title(), " ");
    }
    // The pill is reachable only through the slider's superview, so it is held here to check after
    // OK that it was taken off the screen.
    auto pill = rotate->rotateSlider()->superview();
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->center(), CGPointMake(160, 458));
    ASSERT_TRUE(rotate->rotateImageView());
    EXPECT_TRUE(editor->imageView()->isHidden()) << "the turned copy stands in for the image view";
    EXPECT_EQ(rotate->rotateImageView()->image(), original);

    ASSERT_TRUE(tapTile(*rotate, 0));
    settle();
    EXPECT_EQ(rotate->rotateSlider()->value(), 0.5f);
    EXPECT_FALSE(rotate->gridView()->isHidden()) << "the outline is back once the turn ended";
    const CGRect turned = rotate->rotateImageView()->frame();
    EXPECT_GT(turned.size.width, turned.size.height) << "the portrait photo lies on its side";
    // The outline must follow the turned picture exactly, as it is drawn around the frame and not
    // around the image's own bounds.
    EXPECT_EQ(rotate->gridView()->gridRect(), turned);
    const CGRect area = rotate->gridView()->bounds();
    // The fit leaves a margin of five percent. The small allowance covers rounding in the
    // transform.
    EXPECT_LE(turned.size.width, area.size.width * 0.95 + 1e-6);
    EXPECT_LE(turned.size.height, area.size.height * 0.95 + 1e-6);

    // Tag 2 drives the second flip, the top to bottom mirror. It comes after the turn here, yet
    // the render mirrors first, as the expected pixels below show.
    ASSERT_TRUE(tapTile(*rotate, 2));
    settle();
    EXPECT_EQ(rotate->flipState2(), 1);
    screenshot("rotate-quarter-mirrored.png");

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    EXPECT_TRUE(rotate->executed());
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    ASSERT_EQ(testimages::pixelWidth(result), 1200u);
    ASSERT_EQ(testimages::pixelHeight(result), 900u);
    // Mirrored top to bottom, then a quarter clockwise: (x, y) lands on (y, x). The sun at (648, 240) of the photo.
    EXPECT_EQ(testimages::at(result, 240, 648), (RGBA { 250, 210, 40, 255 }));
    // With the quarter turn alone, the photo's (50, 100) would be at (1199 - 100, 50) = (1099,
    // 50). The mirror brings it to (100, 50).
    EXPECT_EQ(testimages::at(result, 100, 50), testimages::at(original, 50, 100));
    EXPECT_EQ(testimages::at(result, 1100, 850), testimages::at(original, 850, 1100));
    // Opening the tool hid the image view behind the turned copy, so leaving has to show it again
    // as well as remove the copy.
    EXPECT_FALSE(editor->imageView()->isHidden());
    EXPECT_FALSE(rotate->rotateImageView()->superview());
    EXPECT_FALSE(rotate->gridView()->superview());
    EXPECT_FALSE(pill->superview());
    EXPECT_FALSE(rotate->menuScroll()->superview());
}

TEST_F(RotateToolScreen, TheSliderTurnsFreelyAndBackRestoresTheImage)
{
    auto rotate = openRotate();
    ASSERT_TRUE(rotate);
    const CGRect before = rotate->rotateImageView()->frame();
    // The slider's middle is the value 0, so the drag starts on the thumb and moves it 60 points
    // to the right.
    driver->drag(CGPointMake(160, 458), CGPointMake(220, 458));
    settle();
    const float value = rotate->rotateSlider()->value();
    // The bounds are loose because the exact value depends on the length of the track. They show
    // that the thumb moved but did not reach the end.
    EXPECT_GT(value, 0.05f);
    EXPECT_LT(value, 0.95f);
    EXPECT_NE(rotate->rotateImageView()->frame(), before);
    EXPECT_EQ(rotate->gridView()->gridRect(), rotate->rotateImageView()->frame());
    screenshot("rotate-slider.png");

    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    // Back must leave without rendering, so the flag that OK sets stays false.
    EXPECT_FALSE(rotate->executed());
    EXPECT_EQ(editor->workingImage(), original);
    EXPECT_EQ(editor->imageView()->image(), original);
    EXPECT_FALSE(editor->imageView()->isHidden());
}

TEST_F(RotateToolScreen, BackDuringTheSlideInLeavesTheImageShowing)
{
    settle();
    ASSERT_TRUE(driver->tapText("Rotate"));
    // Running until idle, where the other tests settle, leaves the slide-in unfinished: the tool
    // is current but has not made its turned copy yet.
    device->runUntilIdle();
    auto rotate = std::dynamic_pointer_cast<QVRotateTool>(editor->currentTool());
    ASSERT_TRUE(rotate);
    EXPECT_FALSE(rotate->rotateImageView());
    editor->pushedCancelBtn(nullptr);
    settle();
    EXPECT_FALSE(editor->imageView()->isHidden());
    // The end of the slide-in comes after the cancel. It must not create the copy then, or the
    // image view would be hidden with no tool left to show it again.
    EXPECT_FALSE(rotate->rotateImageView());
    EXPECT_EQ(editor->imageView()->image(), original);
}

TEST_F(RotateToolScreen, ATurnMadeDuringTheSlideInShowsOnThePreview)
{
    settle();
    ASSERT_TRUE(driver->tapText("Rotate"));
    device->runUntilIdle();
    auto rotate = std::dynamic_pointer_cast<QVRotateTool>(editor->currentTool());
    ASSERT_TRUE(rotate);
    rotate->rotateSlider()->setValue(0.5f);
    // The test calls the handler itself, as a moving thumb would, while there is no preview to
    // turn yet. The tool has to apply the value when it creates one.
    rotate->sliderDidChange(rotate->rotateSlider().get());
    settle();
    ASSERT_TRUE(rotate->rotateImageView());
    const CGRect frame = rotate->rotateImageView()->frame();
    // The photo is 900 x 1200, so a frame wider than it is high means the early quarter turn was
    // applied.
    EXPECT_GT(frame.size.width, frame.size.height);
}

TEST_F(RotateToolScreen, ARenderWithNothingToTurnLeavesTheToolOpenWithoutASpinner)
{
    auto rotate = openRotate();
    ASSERT_TRUE(rotate);
    // Takes the picture away from under the open tool, so that the render started by OK has no
    // input.
    editor->imageView()->setImage(nullptr);
    editor->pushedDoneBtn(nullptr);
    settle();
    EXPECT_EQ(editor->currentTool(), rotate);
    EXPECT_FALSE(rotate->executed());
    // The spinner exists, so the tool got as far as making one. Having no superview means it was
    // taken down again although no image came.
    ASSERT_TRUE(rotate->indicatorView());
    EXPECT_FALSE(rotate->indicatorView()->superview());
    EXPECT_EQ(editor->workingImage(), original);
    editor->pushedCancelBtn(nullptr);
    settle();
    // The test itself emptied the image view, so Back has to put the picture back, not just leave
    // the view as it finds it.
    EXPECT_EQ(editor->imageView()->image(), original);
}

} // namespace
