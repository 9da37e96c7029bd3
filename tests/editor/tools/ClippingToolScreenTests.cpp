// The crop tool in the editor on the simulated phone, driven as a person would: open a photo, pick Crop, choose
// presets, turn them, drag the handles and the rectangle, OK or Back.

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/clipping/QVClippingCircle.h"
#include "editor/tools/clipping/QVClippingPanel.h"
#include "editor/tools/clipping/QVClippingTool.h"
#include "editor/tools/clipping/QVGridLayar.h"
#include "editor/tools/clipping/QVRatio.h"
#include "editor/tools/clipping/QVRatioMenuItem.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using testimages::RGBA;

// A frame of four coloured quarters, so a crop shows which part it kept: red left-top, green right-top, blue
// left-bottom, yellow right-bottom.
std::shared_ptr<UIImage> quarters(size_t width, size_t height)
{
    // A pixel exactly at the half belongs to the right or bottom quarter. In a 900 x 1200 image
    // column 450 and row 600 are the first yellow ones, so a crop starting there must hold no
    // other colour.
    return testimages::make(width, height, [width, height](size_t x, size_t y) {
        const bool right = x >= width / 2, bottom = y >= height / 2;
        if (!bottom)
            return right ? RGBA { 40, 200, 60, 255 } : RGBA { 220, 40, 40, 255 };
        return right ? RGBA { 240, 220, 40, 255 } : RGBA { 40, 60, 220, 255 };
    });
}

// Each test calls edit() first: it presents the editor, then openCrop() fills `crop`, which the
// other helpers read without checking. Gestures go through the driver in screen coordinates, and
// settle() lets the screen come to rest before a result is read.
class ClippingToolScreen : public EditorScreenFixture {
protected:
    // Opens the editor on `image`; `options` (when given) replace the crop tool's before it starts.
    void edit(const std::shared_ptr<UIImage>& image, std::optional<Value> options = std::nullopt)
    {
        // A fatal assertion only leaves the function it is in. The wrapper makes a failure inside
        // present() or its callback end edit() as well, before it goes on to an editor that never
        // opened.
        ASSERT_NO_FATAL_FAILURE(present(image, {}, [&](QVImageToolInfo& root) {
            if (!options)
                return;
            auto node = root.subToolInfoWithToolName("QVClippingTool", true);
            ASSERT_TRUE(node);
            node->setOptionalInfo(*options);
        }));
        // An alert at this point would mean the photo did not open cleanly and would stand in the
        // way of the taps that follow.
        ASSERT_FALSE(UIAlertView::visibleAlert());
        settle();
        openCrop();
    }

    // Scrolls the editor's menu to the Crop tile and taps it.
    void openCrop()
    {
        ASSERT_TRUE(tapMenuTile("Crop"));
        // Picks up the tool the tap has just started. Every visit replaces `crop`, so a panel
        // taken from an earlier visit is no longer the one on screen.
        crop = currentTool<QVClippingTool>();
        ASSERT_TRUE(crop);
        ASSERT_TRUE(crop->gridView());
    }

    // Read afresh from the row on each call, in row order, so the titles seen after a swap are the
    // current ones.
    std::vector<std::shared_ptr<QVRatioMenuItem>> tiles() const { return tilesOf<QVRatioMenuItem>(crop->menuScroll()); }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> found;
        for (auto& tile : tiles())
            found.push_back(tile->title());
        return found;
    }

    // Scrolls the row so the preset titled `title` shows, then taps it by its title.
    bool tapPreset(const std::string& title)
    {
        // Matches the title as it reads now: "4 : 3" is found only while the presets are turned to
        // landscape. False means no such tile exists or the tap itself failed.
        for (auto& tile : tiles())
            if (tile->title() == title) {
                scrollToShow(*crop->menuScroll(), *tile);
                return driver->tapText(title);
            }
        return false;
    }

    // A handle's centre on screen.
    CGPoint onScreen(const std::shared_ptr<UIView>& view) const
    {
        // A view's centre is expressed in its superview's coordinates, so the conversion starts
        // there and not from the view. A null target means the window. This works for handles,
        // whose superview is not the panel.
        return view->superview()->convertPointToView(view->center(), nullptr);
    }
    // Here the point is in the panel's own coordinates, the same ones clippingRect() uses, so its
    // corners can be passed in directly.
    CGPoint panelPointOnScreen(CGPoint point) const { return crop->gridView()->convertPointToView(point, nullptr); }

    std::shared_ptr<QVClippingTool> crop;
};

// The tolerance is a parameter because rectangles reached by a drag pass through screen
// coordinates and pick up more rounding than computed ones: 1e-6 for drags, 1e-9 for fits.
void expectRectNear(CGRect actual, CGRect expected, double tolerance, const std::string& label = {})
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << label;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << label;
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << label;
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << label;
}

// The photo's longer side decides how the presets are turned at entry. Custom comes first and is
// selected, which means no ratio and a rectangle over the whole photo.
TEST_F(ClippingToolScreen, PresetsFollowThePhotosOrientation)
{
    struct Case {
        size_t width, height;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        { 1200, 900, { "Custom", "1 : 1", "4 : 3", "3 : 2", "16 : 9" } },
        { 900, 1200, { "Custom", "1 : 1", "3 : 4", "2 : 3", "9 : 16" } },
    };
    for (const auto& c : cases) {
        edit(quarters(c.width, c.height));
        EXPECT_EQ(titles(), c.titles);
        EXPECT_EQ(crop->selectedMenu(), tiles().front());
        EXPECT_FALSE(crop->gridView()->clippingRatio());
        EXPECT_EQ(crop->gridView()->clippingRect(), crop->gridView()->bounds()) << "the whole photo at entry";
        EXPECT_EQ(crop->gridView()->frame(), editor->imageView()->frame());
        // The row leaves room for the swap button at the right of the bar.
        EXPECT_EQ(crop->menuContainer()->frame(), CGRectMake(0, 488, 320, 80));
        // The row gives up 70 of the 320 points. The swap button is centred in that strip, at 250
        // + 70 / 2 = 285.
        EXPECT_EQ(crop->menuScroll()->frame(), CGRectMake(0, 0, 250, 80));
        ASSERT_TRUE(crop->rotateButton());
        EXPECT_TRUE(driver->isVisible(*crop->rotateButton()));
        EXPECT_EQ(crop->rotateButton()->superview()->convertPointToView(crop->rotateButton()->center(), nullptr),
            CGPointMake(285, 518));
        ASSERT_TRUE(driver->tapText("Back"));
        settle();
        // Both views are still held by the tool after Back, so what is checked is that they have
        // left the screen, not that they are gone.
        EXPECT_FALSE(crop->gridView()->superview());
        EXPECT_FALSE(crop->menuContainer()->superview());
        // The next round presents the editor from the same host again, so this one has to be
        // dismissed first.
        host->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(ClippingToolScreen, APresetFitsItsRatioAndCustomFreesTheWholePhoto)
{
    edit(quarters(1200, 900));
    auto panel = crop->gridView();
    const CGSize size = panel->bounds().size;
    ASSERT_TRUE(tapPreset("4 : 3"));
    EXPECT_EQ(crop->selectedMenu()->title(), "4 : 3");
    // Has to be read before settle(), which lets the animation run out.
    EXPECT_TRUE(panel->gridLayer()->hasAnimations()) << "the rectangle travels over 0.2 s";
    settle();
    // The photo's size on screen depends on the layout, so the expected rectangle is computed from
    // the panel's actual bounds and not written out.
    expectRectNear(panel->clippingRect(), qv::clippingRectFittingRatio(size, 0.75), 1e-9);
    EXPECT_NEAR(panel->clippingRect().size.height / panel->clippingRect().size.width, 0.75, 1e-9);

    ASSERT_TRUE(tapPreset("16 : 9"));
    settle();
    EXPECT_NEAR(panel->clippingRect().size.height / panel->clippingRect().size.width, 9.0 / 16, 1e-9);
    // 9 / 16 is flatter than the photo's 3 / 4, so the width is the limiting side and stays whole
    // while the height shrinks.
    EXPECT_NEAR(panel->clippingRect().size.width, size.width, 1e-9);

    ASSERT_TRUE(tapPreset("Custom"));
    settle();
    // Custom is represented by no ratio at all, not by a ratio object with zero values.
    EXPECT_FALSE(panel->clippingRatio());
    EXPECT_EQ(panel->clippingRect(), panel->bounds());
}

// The swap button turns all presets, not just the selected one, and then fits the selected one
// again. A square has the same shape either way, so its rectangle must stay exactly as it was.
TEST_F(ClippingToolScreen, SwapTurnsEveryPresetAndReFitsAllButTheSquare)
{
    edit(quarters(900, 1200));
    auto panel = crop->gridView();
    ASSERT_TRUE(tapPreset("1 : 1"));
    settle();
    const CGRect square = panel->clippingRect();
    ASSERT_TRUE(driver->tapView(*crop->rotateButton()));
    settle();
    EXPECT_EQ(titles(), (std::vector<std::string> { "Custom", "1 : 1", "4 : 3", "3 : 2", "16 : 9" }));
    EXPECT_EQ(panel->clippingRect(), square) << "a square is not re-fitted";

    // This title exists only because the swap above turned the portrait presets. The second swap
    // turns them back, so the same selected tile then reads "3 : 4".
    ASSERT_TRUE(tapPreset("4 : 3"));
    settle();
    EXPECT_NEAR(panel->clippingRect().size.height / panel->clippingRect().size.width, 0.75, 1e-9);
    ASSERT_TRUE(driver->tapView(*crop->rotateButton()));
    settle();
    EXPECT_EQ(crop->selectedMenu()->title(), "3 : 4");
    EXPECT_NEAR(panel->clippingRect().size.height / panel->clippingRect().size.width, 4.0 / 3, 1e-9);
    // Each tile's icon shows the photo cut to its turned ratio.
    auto icon = crop->selectedMenu()->iconView()->frame();
    // The icon's longer side is 50 points, and at a height over width of 4 / 3 the other side is
    // 50 / (4 / 3) = 37.5.
    EXPECT_NEAR(icon.size.height, 50, 1e-9);
    EXPECT_NEAR(icon.size.width, 37.5, 1e-9);
}

// With one preset and no swap button there is nothing to choose, so the row stays empty while the
// preset still governs the rectangle.
TEST_F(ClippingToolScreen, ASinglePresetWithoutSwapIsAppliedButNotShown)
{
    Value ratios = Value::array();
    Value preset = Value::dictionary();
    preset.set("value1", 3);
    preset.set("value2", 2);
    preset.set("titleFormat", "%g : %g");
    ratios.append(preset);
    Value options = Value::dictionary();
    options.set("ratios", ratios);
    options.set("swapButtonHidden", true);
    // The photo is portrait on purpose: with the swap button the preset would be turned to "2 :
    // 3", without it the photo's orientation has no say.
    edit(quarters(900, 1200), options);
    EXPECT_TRUE(titles().empty());
    EXPECT_FALSE(crop->rotateButton());
    EXPECT_EQ(crop->menuScroll()->frame().size.width, 320) << "the row takes the full width";
    // The selected item exists although no tile is in the row, so code reading the selection
    // cannot rely on the row's contents.
    ASSERT_TRUE(crop->selectedMenu());
    EXPECT_EQ(crop->selectedMenu()->title(), "3 : 2") << "without the swap button a preset keeps its own side";
    ASSERT_TRUE(crop->gridView()->clippingRatio());
    // The preset 3 : 2 stays landscape, so height over width is 2 / 3.
    EXPECT_NEAR(
        crop->gridView()->clippingRect().size.height / crop->gridView()->clippingRect().size.width, 2.0 / 3, 1e-9);
}

// Options can hold values of the wrong type. Whatever they hold, the tool must open with no ratio
// and the whole photo selected, and OK must work.
TEST_F(ClippingToolScreen, MalformedPresetsGiveAFreeCrop)
{
    struct Case {
        const char* label;
        Value ratios;
        size_t tiles;
    };
    Value mixed = Value::array();
    mixed.append(Value("not a preset"));
    Value bad = Value::dictionary();
    // Text where a number belongs and an array where the format belongs. The entry is a
    // dictionary, so it still gets a tile, but without a usable ratio it acts as a free crop. The
    // plain string before it gets none, hence one tile from two entries.
    bad.set("value1", "wide");
    bad.set("titleFormat", Value::array());
    mixed.append(bad);
    const Case cases[] = {
        { "empty", Value::array(), 0 },
        { "not an array", Value("16:9"), 0 },
        { "junk entries", mixed, 1 },
    };
    for (const auto& c : cases) {
        Value options = Value::dictionary();
        options.set("ratios", c.ratios);
        edit(quarters(900, 1200), options);
        EXPECT_EQ(tiles().size(), c.tiles) << c.label;
        EXPECT_FALSE(crop->gridView()->clippingRatio()) << c.label;
        EXPECT_EQ(crop->gridView()->clippingRect(), crop->gridView()->bounds()) << c.label;
        ASSERT_TRUE(driver->tapText("OK"));
        settle();
        // The rectangle still covers the photo, so OK must not change its size.
        EXPECT_EQ(editor->workingImage()->size(), original->size()) << c.label;
        host->dismissViewControllerAnimated(false);
        settle();
    }
}

// A square in a 3 : 4 photo takes the full width and leaves a band above and below, which gives a
// place to start a drag outside the rectangle and room to move it vertically.
TEST_F(ClippingToolScreen, DragsMoveTheRectangleOnlyFromInsideIt)
{
    edit(quarters(900, 1200));
    auto panel = crop->gridView();
    ASSERT_TRUE(tapPreset("1 : 1"));
    settle();
    const CGRect square = panel->clippingRect();
    // From the dimmed band above the square: nothing moves.
    driver->drag(panelPointOnScreen(CGPointMake(square.origin.x + square.size.width / 2, square.origin.y / 2)),
        panelPointOnScreen(CGPointMake(square.origin.x + square.size.width / 2, square.origin.y / 2 + 60)));
    settle();
    EXPECT_EQ(panel->clippingRect(), square);
    // From inside: it moves down without resizing, and never past the bottom.
    const CGPoint middle
        = CGPointMake(square.origin.x + square.size.width / 2, square.origin.y + square.size.height / 2);
    // 1000 points is far more than the room left, so the move has to stop at the panel's lower
    // edge with the size unchanged.
    driver->drag(panelPointOnScreen(middle), panelPointOnScreen(CGPointMake(middle.x, middle.y + 1000)));
    settle();
    EXPECT_EQ(panel->clippingRect().size, square.size);
    EXPECT_NEAR(panel->clippingRect().origin.y + square.size.height, panel->bounds().size.height, 1e-9);
    EXPECT_NEAR(panel->clippingRect().origin.x, square.origin.x, 1e-9);
    // The handles must travel with the rectangle, or the next corner drag would start from the
    // wrong place.
    EXPECT_EQ(onScreen(panel->rbView()),
        panelPointOnScreen(CGPointMake(CGRectGetMaxX(panel->clippingRect()), CGRectGetMaxY(panel->clippingRect()))));
}

TEST_F(ClippingToolScreen, ASquareCornerFollowsTheSmallerMoveOfTheFinger)
{
    edit(quarters(900, 1200));
    auto panel = crop->gridView();
    ASSERT_TRUE(tapPreset("1 : 1"));
    settle();
    // Shrink first, so the square has room to grow.
    const CGRect fitted = panel->clippingRect();
    // The fitted square spans the photo's width and could not grow. Moving the corner by 100 on
    // both axes keeps the two moves equal, so the result does not depend on which one is chosen.
    driver->drag(onScreen(panel->rbView()),
        panelPointOnScreen(CGPointMake(CGRectGetMaxX(fitted) - 100, CGRectGetMaxY(fitted) - 100)));
    settle();
    const CGRect square = panel->clippingRect();
    EXPECT_NEAR(square.size.width, fitted.size.width - 100, 1e-6);
    EXPECT_NEAR(square.size.height, square.size.width, 1e-6);
    EXPECT_EQ(square.origin, fitted.origin) << "the left-top corner never moves";

    // 50 right and 20 down: 20 more each way.
    const CGPoint corner = onScreen(panel->rbView());
    driver->drag(corner, CGPointMake(corner.x + 50, corner.y + 20));
    settle();
    // Growth is min(50, 20) = 20 on both sides, with the origin unchanged.
    expectRectNear(panel->clippingRect(),
        CGRectMake(square.origin.x, square.origin.y, square.size.width + 20, square.size.height + 20), 1e-6);
}

TEST_F(ClippingToolScreen, DraggingACornerThenOKCropsTheFullImageAndBackRestoresIt)
{
    edit(quarters(900, 1200));
    auto panel = crop->gridView();
    const CGSize size = panel->bounds().size;
    // The left-top handle dragged to the middle of the photo keeps the right-bottom quarter.
    driver->drag(onScreen(panel->ltView()), panelPointOnScreen(CGPointMake(size.width / 2, size.height / 2)));
    settle();
    expectRectNear(
        panel->clippingRect(), CGRectMake(size.width / 2, size.height / 2, size.width / 2, size.height / 2), 1e-6);
    EXPECT_EQ(onScreen(panel->ltView()), panelPointOnScreen(CGPointMake(size.width / 2, size.height / 2)));
    // Outside the rectangle the photo is dimmed, inside it shows as it is.
    auto screen = device->renderScreen();
    // One point lies in the red quarter, outside the rectangle that begins at one half. The other
    // lies in the yellow quarter, inside it.
    auto dimmed = screen.pixelAtPoint(panelPointOnScreen(CGPointMake(size.width / 4, size.height / 4)));
    auto clear = screen.pixelAtPoint(panelPointOnScreen(CGPointMake(size.width * 0.6, size.height * 0.6)));
    ASSERT_TRUE(dimmed && clear);
    // The red quarter washed out by the editor's background, the yellow one as it is.
    EXPECT_GT(dimmed->g, 200);
    EXPECT_GT(dimmed->b, 200);
    EXPECT_GT(clear->r, 200);
    EXPECT_GT(clear->g, 180);
    EXPECT_LT(clear->b, 100);
    screenshot("crop-corner.png");

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    // Half of 900 x 1200 in image pixels, so the crop is taken from the full image and not from
    // its smaller picture on screen.
    EXPECT_EQ(testimages::pixelWidth(result), 450u);
    EXPECT_EQ(testimages::pixelHeight(result), 600u);
    EXPECT_EQ(testimages::at(result, 0, 0), (RGBA { 240, 220, 40, 255 }));
    // The opposite corner as well: a crop off by one pixel at the left or top would bring in
    // another quarter's colour at 0, 0, and the size check covers the far edges.
    EXPECT_EQ(testimages::at(result, 449, 599), (RGBA { 240, 220, 40, 255 }));
    EXPECT_FALSE(panel->superview());
    EXPECT_FALSE(panel->ltView()->superview());

    // A second visit: OK without touching anything keeps the whole image; Back keeps it exactly.
    settle();
    openCrop();
    // Uses the new tool's panel, because `panel` still refers to the one from the first visit. The
    // drag makes a real change that Back then has to discard.
    driver->drag(onScreen(crop->gridView()->rbView()), CGPointMake(100, 150));
    settle();
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    // Compares pointers: Back must leave the same image object in the editor and in its view, not
    // a re-encoded or re-cropped copy.
    EXPECT_EQ(editor->workingImage(), result);
    EXPECT_EQ(editor->imageView()->image(), result);
}

TEST_F(ClippingToolScreen, OKWithoutTouchingKeepsTheWholePhoto)
{
    edit(quarters(900, 1200));
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);
    // Compares the pixel bytes and not only the size, so a shift, blend or colour change in an
    // untouched crop would show.
    EXPECT_EQ(*result->CGImage()->premultipliedBGRA(), *original->CGImage()->premultipliedBGRA());
}

} // namespace
