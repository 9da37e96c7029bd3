// The filter, effect and adjustment tools in the editor on the simulated phone, driven as a person would: open a
// photo, pick the tool, use its controls, OK or Back. Renders are let through with the run loop and the worker pool.

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/adjustment/QVAdjustmentTool.h"
#include "editor/tools/effect/QVEffectTool.h"
#include "editor/tools/effect/QVHueEffect.h"
#include "editor/tools/effect/QVPosterizeEffect.h"
#include "editor/tools/effect/QVSpotCircle.h"
#include "editor/tools/effect/QVSpotEffect.h"
#include "editor/tools/filter/QVFilterTool.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using testimages::RGBA;
using testimages::samePixels;

// Sky over a meadow with a sun up right, 900 x 1200.
std::shared_ptr<UIImage> photo()
{
    // Built on the first call and shared by every later one in the process, so no test may draw
    // into it.
    static auto image = testimages::meadowPhoto(900, 1200);
    return image;
}

// Adds tile lookup by title to the editor fixture. The tests take the current tool from the
// editor, drive it, and call settle() before they compare images, because renders finish on
// workers and are handed over by the main loop.
class ToolScreen : public EditorScreenFixture {
protected:
    ToolScreen()
        : EditorScreenFixture({ .photo = photo })
    {
    }

    // A failed ASSERT in here returns from open() alone, not from the test that called it. That is
    // why tests that go on to use the tool's members check the cast pointer again.
    void open(const char* title)
    {
        ASSERT_TRUE(tapMenuTile(title));
        ASSERT_TRUE(editor->currentTool()) << title;
    }

    // Gives the first tile with exactly this title, or null when the strip has none.
    std::shared_ptr<QVToolbarMenuItem> tileTitled(const std::shared_ptr<UIScrollView>& strip, const std::string& title)
    {
        for (auto& tile : tilesOf(strip))
            if (tile->title() == title)
                return tile;
        return nullptr;
    }

    // Scrolls the tool's strip so the tile titled `title` shows, then taps it by its title.
    bool tapTile(const std::shared_ptr<UIScrollView>& strip, const std::string& title)
    {
        auto tile = tileTitled(strip, title);
        if (!strip || !tile)
            return false;
        // tapText() needs the title on screen: a tile scrolled out of the strip is not found by
        // its text. Without this step a tap on "Invert" would fail while the strip is at its
        // start.
        scrollToShow(*strip, *tile);
        return driver->tapText(title);
    }

    std::optional<qv::ScreenImage::Pixel> screenPixel(CGPoint point)
    {
        return device->renderScreen().pixelAtPoint(point);
    }
};

// MARK: filter tool

TEST_F(ToolScreen, FilterThumbnailsThenATapThenOKChangeTheFullImage)
{
    open("Filter");
    auto filter = currentTool<QVFilterTool>();
    ASSERT_TRUE(filter);
    auto tiles = tilesOf(filter->menuScroll());
    std::vector<std::string> titles;
    for (auto& tile : tiles)
        titles.push_back(tile->title());
    EXPECT_EQ(titles,
        (std::vector<std::string> { "None", "Linear", "Vignette", "Instant", "Process", "Transfer", "Sepia", "Chrome",
            "Fade", "Curve", "Tonal", "Noir", "Mono", "Invert" }));
    EXPECT_EQ(filter->menuScroll()->frame(), CGRectMake(0, 488, 320, 80));
    // Fourteen tiles of 70 points make 980, against a visible width of 320. At the start only the
    // first four and part of the fifth fit, so "Vignette", the third, is found below and "Invert",
    // the last, is not.
    EXPECT_EQ(filter->menuScroll()->contentSize().width, 14 * 70);
    for (auto& tile : tiles) {
        ASSERT_TRUE(tile->iconImage()) << tile->title();
        EXPECT_EQ(tile->iconImage()->size(), CGSizeMake(50, 50)) << tile->title();
    }
    // Mono's thumbnail is grey, Sepia's warm.
    auto mono = testimages::at(tileTitled(filter->menuScroll(), "Mono")->iconImage(), 25, 10);
    // Grey means red and blue agree; the tolerance of 1 allows for rounding.
    EXPECT_NEAR(mono[0], mono[2], 1);
    EXPECT_TRUE(driver->findFirstText("Vignette"));
    EXPECT_FALSE(driver->findFirstText("Invert")) << "scrolled off to the right";
    screenshot("filter-menu.png");

    ASSERT_TRUE(tapTile(filter->menuScroll(), "Sepia"));
    settle();
    EXPECT_FALSE(filter->isBusy());
    // Kept before OK so that the working image can be compared with it by pointer afterwards.
    auto shown = editor->imageView()->image();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, original);
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    auto result = editor->workingImage();
    // The same object, not just equal pixels: the filter tool has already rendered at 900 x 1200
    // for the preview, and OK hands that image over without a second render. The effect and
    // adjustment tools preview on a reduced copy instead.
    EXPECT_EQ(result, shown) << "OK keeps what the tool showed";
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);
    auto sky = testimages::at(result, 100, 100);
    // The source sky has more blue than red, so more red than blue can only come from the filter.
    EXPECT_GT(sky[0], sky[2]) << "the blue sky went sepia";
    EXPECT_FALSE(filter->menuScroll()->superview()) << "the strip slid away and was removed";
}

TEST_F(ToolScreen, FiltersStartFromTheOriginalAndBackRestoresIt)
{
    open("Filter");
    auto strip = currentTool<QVFilterTool>()->menuScroll();
    ASSERT_TRUE(tapTile(strip, "Sepia"));
    settle();
    ASSERT_TRUE(tapTile(strip, "Invert"));
    settle();
    auto inverted = editor->imageView()->image();
    auto p = testimages::at(inverted, 100, 1000);
    // The meadow here is (60, 170, 70), and 255 minus each gives 195, 85, 185 with alpha left
    // alone. Had the filters stacked, the sepia colours would have been inverted and given other
    // numbers.
    EXPECT_EQ(p, (RGBA { 195, 85, 185, 255 })) << "invert of the meadow itself, not of its sepia";
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    // Compared by pointer: Back must put the very same image object back, not a copy or a render
    // that looks like it.
    EXPECT_EQ(editor->workingImage(), original);
    EXPECT_EQ(editor->imageView()->image(), original);
}

TEST_F(ToolScreen, AFilterRenderFinishingAfterBackNeverLands)
{
    open("Filter");
    auto filter = currentTool<QVFilterTool>();
    auto invert = tileTitled(filter->menuScroll(), "Invert");
    // front() on an empty list of recognizers is undefined, so the tile and its recognizer are
    // checked first.
    ASSERT_TRUE(invert && !invert->gestureRecognizers().empty());
    filter->tappedFilterPanel(*invert->gestureRecognizers().front());
    // The render finishes and posts its image; Back comes before the main loop hands it over.
    qv::WorkerPool::shared().waitUntilIdle();
    // Waiting for the pool runs no main loop, so the finished image is still queued at this point.
    // settle() then delivers it to a tool that has been cancelled, which must drop it and still
    // clear its busy state.
    editor->pushedCancelBtn(nullptr);
    settle();
    EXPECT_EQ(editor->imageView()->image(), original);
    EXPECT_FALSE(filter->isBusy());
}

// MARK: effect tool

TEST_F(ToolScreen, EffectSliderThenOKRendersTheFullImage)
{
    open("Effect");
    auto effects = currentTool<QVEffectTool>();
    ASSERT_TRUE(effects);
    EXPECT_EQ(effects->selectedMenu(), tileTitled(effects->menuScroll(), "None"));
    // Previews are rendered from this reduced copy, so the image view holds a smaller image than
    // the original as soon as the tool opens. Only OK goes back to full size.
    EXPECT_EQ(effects->thumbnailImage()->size(), editor->imageView()->image()->size()) << "None shows the reduced copy";
    EXPECT_TRUE(samePixels(editor->imageView()->image(), effects->thumbnailImage()));

    ASSERT_TRUE(driver->tapText("Hue"));
    settle();
    // The cast gives null for any other effect, so it also proves that the tapped tile selected
    // the right class.
    auto hue = std::dynamic_pointer_cast<QVHueEffect>(effects->selectedEffect());
    ASSERT_TRUE(hue);
    // This is the visible rectangle of the whole slider, not of its knob alone; the drag starts
    // from its centre and goes 90 points right.
    auto thumb = driver->visibleRect(*hue->hueSlider());
    ASSERT_TRUE(thumb);
    const CGPoint middle
        = CGPointMake(thumb->origin.x + thumb->size.width / 2, thumb->origin.y + thumb->size.height / 2);
    driver->drag(middle, CGPointMake(middle.x + 90, middle.y));
    settle();
    EXPECT_GT(hue->hue(), 1.0f);
    EXPECT_FALSE(effects->isBusy());
    auto preview = editor->imageView()->image();
    EXPECT_FALSE(samePixels(preview, effects->thumbnailImage())) << "the preview shows the turned hue";
    EXPECT_EQ(preview->size(), effects->thumbnailImage()->size());
    screenshot("effect-hue-slider.png");

    ASSERT_TRUE(driver->tapText("OK"));
    // Runs the main loop without settling, so the indicator can be looked for before the full
    // render is waited for.
    device->runUntilIdle();
    EXPECT_TRUE(effects->indicatorView()) << "the busy indicator shows while the full image renders";
    settle();
    EXPECT_FALSE(editor->currentTool());
    auto result = editor->workingImage();
    EXPECT_NE(result, original);
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);
    EXPECT_EQ(editor->imageView()->image(), result);
    // The tool still holds the indicator after the render, so its removal shows in the missing
    // superview and not in a null pointer.
    EXPECT_FALSE(effects->indicatorView()->superview());
}

TEST_F(ToolScreen, TheSpotFollowsAPanAndRendersWhenTheFingerLifts)
{
    open("Effect");
    ASSERT_TRUE(driver->tapText("Spot"));
    settle();
    auto effects = currentTool<QVEffectTool>();
    auto spot = std::dynamic_pointer_cast<QVSpotEffect>(effects->selectedEffect());
    ASSERT_TRUE(spot);
    auto area = driver->visibleRect(*spot->containerView());
    ASSERT_TRUE(area);
    const CGPoint from = CGPointMake(area->origin.x + area->size.width / 2, area->origin.y + area->size.height / 2);
    const CGPoint to = CGPointMake(area->origin.x + area->size.width * 0.25, area->origin.y + area->size.height * 0.25);
    auto before = editor->imageView()->image();
    driver->drag(from, to);
    // X and Y are fractions of the container, while the circle's centre is in points: in a
    // container 200 points wide, 0.25 puts the centre at 50. All three are read before settle(),
    // since the position follows the finger and does not wait for a render.
    EXPECT_NEAR(spot->X(), 0.25, 0.02);
    EXPECT_NEAR(spot->Y(), 0.25, 0.02);
    EXPECT_NEAR(spot->circleView()->center().x, area->size.width * 0.25, 2);
    settle();
    EXPECT_NE(editor->imageView()->image(), before) << "one preview once the finger lifted";

    // Beyond the image the spot stays on its edge.
    driver->drag(to, CGPointMake(area->origin.x + area->size.width + 40, area->origin.y - 30));
    // The finger ends 40 points past the right edge and 30 above the top, which unclamped would
    // give X above 1 and Y below 0. The values are compared exactly because clamping yields the
    // limits themselves.
    EXPECT_EQ(spot->X(), 1);
    EXPECT_EQ(spot->Y(), 0);
    settle();
    screenshot("effect-spot.png");

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    auto result = editor->workingImage();
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    // Both samples lie five pixels or less from their corners of the 900 x 1200 result. The spot
    // at (1, 0) must land top right here too, so its fractions have to carry over from the preview
    // to the full size.
    auto corner = testimages::at(result, 895, 5), far = testimages::at(result, 5, 1195);
    EXPECT_GT(corner[2], far[2] + 60) << "lit at the top right, dark at the bottom left";
}

TEST_F(ToolScreen, APinchSizesTheSpotWithinItsLimits)
{
    open("Effect");
    ASSERT_TRUE(driver->tapText("Spot"));
    settle();
    auto spot = std::dynamic_pointer_cast<QVSpotEffect>(currentTool<QVEffectTool>()->selectedEffect());
    ASSERT_TRUE(spot);
    auto area = driver->visibleRect(*spot->containerView());
    const CGPoint center = CGPointMake(area->origin.x + area->size.width / 2, area->origin.y + area->size.height / 2);
    driver->pinch(center, 0.05);
    EXPECT_NEAR(spot->R(), 0, 1e-9);
    // This pinch starts from R = 0 and still reaches 1, so the size cannot simply be R times the
    // scale: 0 times 30 would stay 0. Keep that in mind when changing the pinch, or a spot shrunk
    // to nothing could not grow again.
    driver->pinch(center, 30);
    EXPECT_NEAR(spot->R(), 1, 1e-9);
    settle();
}

TEST_F(ToolScreen, NoEffectPreviewLandsAfterAnotherSelectionOrOK)
{
    open("Effect");
    auto effects = currentTool<QVEffectTool>();
    auto posterize = tileTitled(effects->menuScroll(), "Posterize");
    auto none = tileTitled(effects->menuScroll(), "None");
    ASSERT_TRUE(posterize && none);

    // Posterize's first preview finishes, but None is picked before it is handed over.
    effects->setSelectedMenu(posterize);
    qv::WorkerPool::shared().waitUntilIdle();
    effects->setSelectedMenu(none);
    settle();
    EXPECT_TRUE(samePixels(editor->imageView()->image(), effects->thumbnailImage()));

    // A preview still waiting when OK is pressed never replaces the result.
    effects->setSelectedMenu(posterize);
    qv::WorkerPool::shared().waitUntilIdle();
    // OK starts the full render while the finished preview is still queued, so both results reach
    // the main loop during settle().
    editor->pushedDoneBtn(nullptr);
    settle();
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(editor->imageView()->image(), editor->workingImage());
    // The width tells the two apart: the late preview would be narrower than 900.
    EXPECT_EQ(testimages::pixelWidth(editor->imageView()->image()), 900u);
}

TEST_F(ToolScreen, EffectBackRestoresTheImageExactly)
{
    open("Effect");
    ASSERT_TRUE(tapTile(currentTool<QVEffectTool>()->menuScroll(), "Posterize"));
    settle();
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    // The preview had replaced the shown image with a reduced one, so the original object has to
    // be put back, not merely left alone.
    EXPECT_EQ(editor->imageView()->image(), original);
    EXPECT_EQ(editor->workingImage(), original);
}

// MARK: adjustment tool

TEST_F(ToolScreen, AdjustmentSlidersPreviewAndOKRendersFullSize)
{
    open("Adjustment");
    auto adjustment = currentTool<QVAdjustmentTool>();
    ASSERT_TRUE(adjustment);
    // Unlike the effect tool, this one keeps the original on show at first instead of its reduced
    // copy.
    EXPECT_EQ(editor->imageView()->image(), original) << "nothing renders until a slider moves";
    // Held from here so that its removal can be checked after OK.
    auto saturationPill = adjustment->saturationSlider()->superview();
    EXPECT_EQ(saturationPill->center(), CGPointMake(160, 458));
    // Brightness and contrast share y = 290.5 and mirror each other, 140 points either side of the
    // saturation pill's centre at 160.
    EXPECT_EQ(adjustment->brightnessSlider()->superview()->center(), CGPointMake(20, 458 - 17.5 - 150));
    EXPECT_EQ(adjustment->contrastSlider()->superview()->center(), CGPointMake(300, 458 - 17.5 - 150));

    auto thumb = driver->visibleRect(*adjustment->saturationSlider());
    ASSERT_TRUE(thumb);
    driver->drag(CGPointMake(160, 458), CGPointMake(10, 458));
    settle();
    // An exact 0 means the drag has to run to the slider's minimum, not just near it.
    EXPECT_EQ(adjustment->values().saturation, 0);
    auto preview = editor->imageView()->image();
    EXPECT_EQ(preview->size(), adjustment->thumbnailImage()->size());
    auto grey = testimages::at(preview, 40, 40);
    EXPECT_LE(std::abs(grey[0] - grey[2]), 1) << "saturation 0 shows grey, the preview rests on the last value";
    screenshot("adjustment-sliders.png");

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    // OK renders again from the slider values at full size, so the grey has to be checked on this
    // image as well as on the preview.
    auto result = editor->workingImage();
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);
    auto sky = testimages::at(result, 100, 100);
    EXPECT_LE(std::abs(sky[0] - sky[2]), 1);
    EXPECT_FALSE(saturationPill->superview());
}

TEST_F(ToolScreen, AdjustmentRendersOnceMoreWhenTheSlidersMovedDuringARender)
{
    open("Adjustment");
    auto adjustment = currentTool<QVAdjustmentTool>();
    auto saturation = adjustment->saturationSlider();
    // Two changes in a row: the second arrives while the first renders (and is dropped) or after it; either way
    // the preview ends on the second.
    saturation->setValue(2);
    adjustment->sliderDidChange(saturation.get());
    saturation->setValue(0);
    adjustment->sliderDidChange(saturation.get());
    settle();
    auto grey = testimages::at(editor->imageView()->image(), 40, 40);
    EXPECT_LE(std::abs(grey[0] - grey[2]), 1);
    // The repeat must also come to an end: with no further change, the tool goes idle.
    EXPECT_FALSE(adjustment->isBusy());

    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_EQ(editor->imageView()->image(), original);
    EXPECT_EQ(editor->workingImage(), original);
}

} // namespace
