// The resize tool in the editor on the simulated phone: open a photo, pick Resize, use the presets, the switch, the
// chain and the keyboard, then OK or Back.

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/resize/QVResizePanel.h"
#include "editor/tools/resize/QVResizeTool.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using testimages::RGBA;
using Fields = std::pair<std::string, std::string>;

// Left half red, right half blue, 1000 x 750.
std::shared_ptr<UIImage> photo()
{
    // Static, so the pixels are computed on the first call and later calls return the same object.
    // The colours meet at x = 500, which lets a test tell left from right after a resize.
    static auto image = testimages::make(1000, 750, [](size_t x, size_t) {
        return x < 500 ? RGBA { 220, 30, 30, 255 } : RGBA { 30, 40, 220, 255 };
    });
    return image;
}

class ResizeScreen : public EditorScreenFixture {
protected:
    explicit ResizeScreen(Options options = { .photo = photo })
        : EditorScreenFixture(std::move(options))
    {
    }

    // Scrolls `strip` so `tile` shows and taps it as a finger would.
    bool tapInStrip(const std::shared_ptr<UIScrollView>& strip, const std::shared_ptr<UIView>& tile)
    {
        // preset() answers null for an index past the last tile, and the check turns that into a
        // failed assertion in the test instead of a null dereference.
        if (!strip || !tile)
            return false;
        // Eight 70-point tiles take 560 points on a 320-point screen, so the later ones must be
        // scrolled into view before a tap can reach them.
        scrollToShow(*strip, *tile);
        const bool tapped = driver->tapView(*tile);
        settle();
        return tapped;
    }

    std::shared_ptr<QVResizeTool> open() { return openTool<QVResizeTool>("Resize"); }

    std::shared_ptr<UIView> preset(const QVResizeTool& tool, size_t index) const
    {
        // Tiles are found by their order among the strip's subviews, so a view of another kind
        // added to the strip would shift the indices used in the tests.
        auto tiles = tool.menuScroll()->subviews();
        return index < tiles.size() ? tiles[index] : nullptr;
    }

    static Fields fields(const QVResizeTool& tool)
    {
        // Both sides are compared as text, which keeps an empty field distinct from a zero and
        // shows a leading zero if one gets in.
        return { tool.resizePanel()->fieldW()->text(), tool.resizePanel()->fieldH()->text() };
    }
};

TEST_F(ResizeScreen, PresetsTypingAndOKResizeTheFullImage)
{
    auto tool = open();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(driver->findFirstText("Original Image Size:"));
    EXPECT_TRUE(driver->findFirstText("1000 x 750"));
    EXPECT_EQ(fields(*tool), Fields("1000", "750"));
    EXPECT_EQ(tool->menuScroll()->subviews().size(), 8u);
    EXPECT_EQ(tool->menuScroll()->contentSize().width, 8 * 70);
    EXPECT_EQ(tool->menuContainer()->frame(), CGRectMake(0, 488, 320, 80));

    // The last preset, 2048, sets the width; switched to heights, it sets the height.
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 7)));
    // The photo is 4:3, so the chained height is 2048 * 750 / 1000 = 1536.
    EXPECT_EQ(fields(*tool), Fields("2048", "1536"));
    ASSERT_TRUE(driver->tapView(*tool->switchBtn()));
    settle();
    EXPECT_EQ(tool->switchBtn()->tag(), 1);
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 7)));
    // 2048 * 1000 / 750 is 2730.67 and the field shows 2730: the fraction is dropped, not rounded.
    EXPECT_EQ(fields(*tool), Fields("2730", "2048"));

    // Typing in the width field: the keyboard lifts the box; clearing it empties the height with the chain on.
    auto panel = tool->resizePanel();
    // Taken before the keyboard appears, as the reference for both the lift and the exact return
    // further down.
    const CGFloat middle = panel->infoPanel()->center().y;
    ASSERT_TRUE(driver->tapView(*panel->fieldW()));
    settle();
    EXPECT_TRUE(qv::UIKeyboard::shared().isVisible());
    EXPECT_LT(panel->infoPanel()->center().y, middle);
    // One backspace for each digit of 2730.
    ASSERT_TRUE(driver->type("\b\b\b\b"));
    EXPECT_EQ(fields(*tool), Fields("", ""));
    ASSERT_TRUE(driver->type("0640"));
    EXPECT_EQ(fields(*tool), Fields("640", "480")) << "the leading zero was refused";
    // The digit makes 6401, the width is set to 3200, and the height follows from the held width
    // (3200 * 0.75 = 2400), not from the typed one.
    ASSERT_TRUE(driver->type("1"));
    EXPECT_EQ(fields(*tool), Fields("3200", "2400")) << "6401 is held to the limit";
    ASSERT_TRUE(driver->type("\b\b\b\b640"));
    EXPECT_EQ(fields(*tool), Fields("640", "480"));
    screenshot("resize-panel.png");

    // A tap on the panel closes the keyboard and the box returns to the middle.
    driver->tap(CGPointMake(160, 80));
    settle();
    EXPECT_FALSE(qv::UIKeyboard::shared().isVisible());
    EXPECT_EQ(panel->infoPanel()->center().y, middle);

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 640u);
    EXPECT_EQ(testimages::pixelHeight(result), 480u);
    // At 640 pixels wide the colours meet at x = 320. Both probes lie 220 pixels from that seam,
    // so blending during the resize cannot reach them.
    EXPECT_EQ(testimages::at(result, 100, 240)[0], 220) << "red stays left";
    EXPECT_EQ(testimages::at(result, 540, 240)[2], 220) << "blue stays right";
    // The test's own pointer keeps the tool alive after the editor has let go of it, so its views
    // can still be asked whether they left the screen.
    EXPECT_FALSE(tool->resizePanel()->superview());
    EXPECT_FALSE(tool->menuContainer()->superview()) << "the menu slid away and was removed";
}

// A phone shorter than any the editor was drawn for: the part above the keyboard is lower than the size box.
class ShortResizeScreen : public ResizeScreen {
protected:
    ShortResizeScreen()
        : ResizeScreen({ .photo = photo, .screen = { 320, 400 } })
    {
    }
};

TEST_F(ShortResizeScreen, TheKeyboardLeavesTheBoxWithinThePanelAndOKInReach)
{
    auto tool = open();
    ASSERT_TRUE(tool);
    auto panel = tool->resizePanel();
    ASSERT_TRUE(driver->tapView(*panel->fieldW()));
    settle();
    ASSERT_TRUE(qv::UIKeyboard::shared().isVisible());
    auto box = panel->infoPanel();
    // Confirms the situation the test is about: the room between the panel's top and the keyboard
    // is smaller than the box. With a layout where the box fits, the next check would prove
    // nothing, so the test stops here instead.
    ASSERT_LT(qv::UIKeyboard::shownFrame().origin.y - panel->frame().origin.y, box->frame().size.height);
    EXPECT_EQ(box->frame().origin.y, 0) << "the box may not rise over the bar with OK and Back";
    screenshot("resize-short-screen-keyboard.png");
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_FALSE(editor->currentTool());
}

TEST_F(ResizeScreen, AnEmptySideKeepsTheToolOpenAndBackRestoresTheImage)
{
    auto tool = open();
    ASSERT_TRUE(tool);
    auto panel = tool->resizePanel();
    ASSERT_TRUE(driver->tapView(*panel->fieldH()));
    // Three backspaces clear 750. The chain works from the height field too, so the width empties
    // with it.
    ASSERT_TRUE(driver->type("\b\b\b"));
    EXPECT_EQ(fields(*tool), Fields("", ""));
    driver->tap(CGPointMake(160, 80));
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_EQ(editor->currentTool(), tool) << "no image and no error: the tool stays";
    EXPECT_EQ(editor->workingImage(), original);

    // Shows that the refused OK left the tool usable: a preset fills both empty fields again, 240
    // wide and 240 * 0.75 = 180 high.
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 0)));
    EXPECT_EQ(fields(*tool), Fields("240", "180"));
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(editor->workingImage(), original);
    // The pointer check above covers the working image. This one compares the bytes of the picture
    // on display, which the image view holds separately.
    EXPECT_EQ(*editor->imageView()->image()->CGImage()->premultipliedBGRA(), *original->CGImage()->premultipliedBGRA());
}

TEST_F(ResizeScreen, OptionsOfTheWrongKindFallBack)
{
    auto info = editor->toolInfo()->subToolInfoWithToolName("QVResizeTool", true);
    ASSERT_TRUE(info);
    // A presets value that is text, an empty array, a dictionary or null gives the eight standard
    // tiles. A limit of 500 holds 1000 x 750 to 500 x 375, a dictionary sets no limit, and the
    // text "0" counts as a number and brings both sides down to 1.
    struct Case {
        Value presets;
        Value limit;
        size_t tiles;
        Fields fields;
    } cases[] = {
        { Value("240"), Value(), 8, { "1000", "750" } },
        { Value::array(), Value(500), 8, { "500", "375" } },
        { Value::dictionary(), Value::dictionary(), 8, { "1000", "750" } },
        { Value(), Value("0"), 8, { "1", "1" } },
    };
    for (auto& c : cases) {
        Value options = info->optionalInfo();
        options.set("presetSizes", c.presets);
        // The options start from what the previous case stored, so a case without a limit has to
        // remove the key or it would inherit the earlier one.
        if (c.limit.isNull())
            options.remove("limitSize");
        else
            options.set("limitSize", c.limit);
        info->setOptionalInfo(options);
        auto tool = open();
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->menuScroll()->subviews().size(), c.tiles) << c.presets.description();
        EXPECT_EQ(fields(*tool), c.fields) << c.limit.description();
        ASSERT_TRUE(driver->tapText("Back"));
        settle();
    }

    // Presets of any kind: numbers and numeric text set a side, anything else only blinks.
    Value presets = Value::array();
    presets.append(Value(300.5));
    presets.append(Value("400"));
    presets.append(Value::dictionary());
    Value options = info->optionalInfo();
    options.set("presetSizes", presets);
    // The last case left the limit at "0", which would hold the fields at 1 whatever preset is
    // tapped.
    options.remove("limitSize");
    info->setOptionalInfo(options);
    auto tool = open();
    ASSERT_TRUE(tool);
    ASSERT_EQ(tool->menuScroll()->subviews().size(), 3u);
    // Three tiles take 210 points, less than the strip, yet the content is made one point wider
    // than the frame so the strip can still scroll.
    EXPECT_EQ(tool->menuScroll()->contentSize().width, tool->menuScroll()->frame().size.width + 1);
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 0)));
    // 300.5 loses its fraction before the height is worked out: 300 * 0.75 = 225.
    EXPECT_EQ(fields(*tool), Fields("300", "225"));
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 1)));
    EXPECT_EQ(fields(*tool), Fields("400", "300"));
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 2)));
    // The fields still hold what the previous preset set, so a dictionary neither clears them nor
    // writes a zero.
    EXPECT_EQ(fields(*tool), Fields("400", "300"));
}

} // namespace
