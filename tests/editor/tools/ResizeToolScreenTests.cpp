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

#include "../framework/TempDeviceRoot.h"
#include "SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testimages::RGBA;
using Fields = std::pair<std::string, std::string>;

// Left half red, right half blue, 1000 x 750.
std::shared_ptr<UIImage> photo()
{
    static auto image = testimages::make(1000, 750, [](size_t x, size_t) {
        return x < 500 ? RGBA { 220, 30, 30, 255 } : RGBA { 30, 40, 220, 255 };
    });
    return image;
}

class ResizeScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path stage = fs::path(QV_BINARY_DIR) / "device-files";
        ASSERT_TRUE(fs::is_directory(stage)) << "the staged device files are missing: build qv_resources";
        fs::copy(stage, m_root.real("/"), fs::copy_options::recursive);
        ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
        fs::remove_all(m_root.real("/Library/Application Support/Quillora8/Quillora8.bundle/QuilFonts"));
        DeviceSettings::shared().reset();
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::Portrait);
        qv::RunLoop::main().reset();
        device = std::make_unique<qv::Device>(qv::DeviceClock::Manual);
        driver = std::make_unique<qv::DeviceDriver>(*device);
        host = std::make_shared<UIViewController>();
        UIViewController::setRootViewControllerOfWindow(device->window(), host);
        device->runUntilIdle();
        editor = std::dynamic_pointer_cast<QVImageEditorViewController>(QVImageEditor::initWithImage(photo()));
        ASSERT_TRUE(editor);
        if (auto custom = editor->toolInfo()->subToolInfoWithToolName("QVCustomStickersTool", true))
            custom->setAvailable(false);
        ASSERT_TRUE(host->presentViewController(editor, false));
        device->runUntilIdle();
        ASSERT_FALSE(UIAlertView::visibleAlert());
        original = editor->workingImage();
    }

    void TearDown() override
    {
        settle();
        if (host && host->presentedViewController())
            host->dismissViewControllerAnimated(false);
        settle();
        editor.reset();
        host.reset();
        driver.reset();
        device.reset();
        qv::RunLoop::main().reset();
        DeviceSettings::shared().reset();
    }

    void settle()
    {
        qv::RunLoop::main().runUntilSettled();
        if (device)
            device->advance(1.5);
        qv::RunLoop::main().runUntilSettled();
    }

    // Scrolls `strip` so `tile` shows and taps it as a finger would.
    bool tapInStrip(const std::shared_ptr<UIScrollView>& strip, const std::shared_ptr<UIView>& tile)
    {
        if (!strip || !tile)
            return false;
        const CGFloat most = std::max<CGFloat>(0, strip->contentSize().width - strip->bounds().size.width);
        strip->setContentOffset(CGPointMake(std::clamp<CGFloat>(tile->frame().origin.x - 100, 0, most), 0));
        device->runUntilIdle();
        const bool tapped = driver->tapView(*tile);
        settle();
        return tapped;
    }

    std::shared_ptr<QVResizeTool> open()
    {
        settle();
        auto menu = editor->menuView();
        std::shared_ptr<UIView> tile;
        for (auto& view : menu ? menu->subviews() : std::vector<std::shared_ptr<UIView>>())
            if (auto item = std::dynamic_pointer_cast<QVToolbarMenuItem>(view); item && item->title() == "Resize")
                tile = item;
        EXPECT_TRUE(tapInStrip(menu, tile));
        return std::dynamic_pointer_cast<QVResizeTool>(editor->currentTool());
    }

    std::shared_ptr<UIView> preset(const QVResizeTool& tool, size_t index) const
    {
        auto tiles = tool.menuScroll()->subviews();
        return index < tiles.size() ? tiles[index] : nullptr;
    }

    static Fields fields(const QVResizeTool& tool)
    {
        return { tool.resizePanel()->fieldW()->text(), tool.resizePanel()->fieldH()->text() };
    }

    void screenshot(const std::string& name)
    {
        const char* folder = std::getenv("QV_SCREENSHOT_DIR");
        if (!folder || !*folder)
            return;
        std::string error;
        EXPECT_TRUE(device->saveScreenshot((fs::path(folder) / name).string(), &error)) << error;
    }

    TempDeviceRoot m_root;
    std::unique_ptr<qv::Device> device;
    std::unique_ptr<qv::DeviceDriver> driver;
    std::shared_ptr<UIViewController> host;
    std::shared_ptr<QVImageEditorViewController> editor;
    std::shared_ptr<UIImage> original;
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
    EXPECT_EQ(fields(*tool), Fields("2048", "1536"));
    ASSERT_TRUE(driver->tapView(*tool->switchBtn()));
    settle();
    EXPECT_EQ(tool->switchBtn()->tag(), 1);
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 7)));
    EXPECT_EQ(fields(*tool), Fields("2730", "2048"));

    // Typing in the width field: the keyboard lifts the box; clearing it empties the height with the chain on.
    auto panel = tool->resizePanel();
    const CGFloat middle = panel->infoPanel()->center().y;
    ASSERT_TRUE(driver->tapView(*panel->fieldW()));
    settle();
    EXPECT_TRUE(qv::UIKeyboard::shared().isVisible());
    EXPECT_LT(panel->infoPanel()->center().y, middle);
    ASSERT_TRUE(driver->type("\b\b\b\b"));
    EXPECT_EQ(fields(*tool), Fields("", ""));
    ASSERT_TRUE(driver->type("0640"));
    EXPECT_EQ(fields(*tool), Fields("640", "480")) << "the leading zero was refused";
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
    EXPECT_EQ(testimages::at(result, 100, 240)[0], 220) << "red stays left";
    EXPECT_EQ(testimages::at(result, 540, 240)[2], 220) << "blue stays right";
    EXPECT_FALSE(tool->resizePanel()->superview());
    EXPECT_FALSE(tool->menuContainer()->superview()) << "the menu slid away and was removed";
}

TEST_F(ResizeScreen, AnEmptySideKeepsTheToolOpenAndBackRestoresTheImage)
{
    auto tool = open();
    ASSERT_TRUE(tool);
    auto panel = tool->resizePanel();
    ASSERT_TRUE(driver->tapView(*panel->fieldH()));
    ASSERT_TRUE(driver->type("\b\b\b"));
    EXPECT_EQ(fields(*tool), Fields("", ""));
    driver->tap(CGPointMake(160, 80));
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_EQ(editor->currentTool(), tool) << "no image and no error: the tool stays";
    EXPECT_EQ(editor->workingImage(), original);

    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 0)));
    EXPECT_EQ(fields(*tool), Fields("240", "180"));
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(editor->workingImage(), original);
    EXPECT_EQ(*editor->imageView()->image()->CGImage()->premultipliedBGRA(), *original->CGImage()->premultipliedBGRA());
}

TEST_F(ResizeScreen, OptionsOfTheWrongKindFallBack)
{
    auto info = editor->toolInfo()->subToolInfoWithToolName("QVResizeTool", true);
    ASSERT_TRUE(info);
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
    options.remove("limitSize");
    info->setOptionalInfo(options);
    auto tool = open();
    ASSERT_TRUE(tool);
    ASSERT_EQ(tool->menuScroll()->subviews().size(), 3u);
    EXPECT_EQ(tool->menuScroll()->contentSize().width, tool->menuScroll()->frame().size.width + 1);
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 0)));
    EXPECT_EQ(fields(*tool), Fields("300", "225"));
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 1)));
    EXPECT_EQ(fields(*tool), Fields("400", "300"));
    ASSERT_TRUE(tapInStrip(tool->menuScroll(), preset(*tool, 2)));
    EXPECT_EQ(fields(*tool), Fields("400", "300"));
}

} // namespace
