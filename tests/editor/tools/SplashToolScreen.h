// The editor on the simulated phone with a colourful photo, for the painting tools' screen tests.
#pragma once

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "../framework/TempDeviceRoot.h"
#include "SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace painttest {

using testimages::RGBA;

// Red over blue, 900 x 1200: every part has a colour that greys visibly.
inline std::shared_ptr<UIImage> colourfulPhoto()
{
    static auto image = testimages::make(900, 1200, [](size_t, size_t y) {
        return y < 600 ? RGBA { 220, 40, 40, 255 } : RGBA { 40, 60, 220, 255 };
    });
    return image;
}

inline bool isGrey(const RGBA& p) { return std::abs(p[0] - p[2]) <= 2 && std::abs(p[0] - p[1]) <= 2; }

class PaintScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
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

        editor = std::dynamic_pointer_cast<QVImageEditorViewController>(QVImageEditor::initWithImage(colourfulPhoto()));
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
        qv::WorkerPool::shared().waitUntilIdle();
        if (device)
            device->advance(1.5);
        qv::RunLoop::main().runUntilSettled();
    }

    template<class Tool> std::shared_ptr<Tool> open(const char* title)
    {
        settle();
        // Scroll the editor's menu until the tile shows, as a person would.
        if (auto menu = editor->menuView()) {
            for (auto& view : menu->subviews()) {
                auto tile = std::dynamic_pointer_cast<QVToolbarMenuItem>(view);
                if (!tile || tile->title() != title)
                    continue;
                const CGFloat most = std::max<CGFloat>(0, menu->contentSize().width - menu->bounds().size.width);
                menu->setContentOffset(CGPointMake(std::clamp<CGFloat>(tile->frame().origin.x - 100, 0, most), 0));
                device->runUntilIdle();
            }
        }
        EXPECT_TRUE(driver->tapText(title)) << title;
        settle();
        return std::dynamic_pointer_cast<Tool>(editor->currentTool());
    }

    // The screen point at a fraction of the drawing layer's visible rectangle.
    CGPoint onLayer(const UIView& layer, CGFloat fx, CGFloat fy) const
    {
        auto area = driver->visibleRect(layer);
        if (!area)
            return CGPointZero;
        return CGPointMake(area->origin.x + area->size.width * fx, area->origin.y + area->size.height * fy);
    }

    void screenshot(const std::string& name)
    {
        const char* folder = std::getenv("QV_SCREENSHOT_DIR");
        if (!folder || !*folder)
            return;
        std::string error;
        EXPECT_TRUE(device->saveScreenshot((std::filesystem::path(folder) / name).string(), &error)) << error;
    }

    TempDeviceRoot m_root;
    std::unique_ptr<qv::Device> device;
    std::unique_ptr<qv::DeviceDriver> driver;
    std::shared_ptr<UIViewController> host;
    std::shared_ptr<QVImageEditorViewController> editor;
    std::shared_ptr<UIImage> original;
};

} // namespace painttest
