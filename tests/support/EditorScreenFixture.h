#pragma once

#include "support/TempDeviceRoot.h"

#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QVImageEditorDelegate;
class QVImageToolInfo;
class UIImage;

// The editor on the simulated phone as a person meets it: the staged device files in a temporary device root with
// a preferences folder, a portrait phone on the manual clock with its driver, a host controller as the window's
// root and, when the options name a photo, the editor presented on it (and a tool opened from its menu). Renders
// and animations are let through with settle(); tear-down closes the editor before the phone goes.
class EditorScreenFixture : public ::testing::Test {
public:
    struct Options {
        // The photo the editor opens on at set-up; none leaves presenting to the test.
        std::function<std::shared_ptr<UIImage>()> photo {};
        // The title of the editor's menu tile to open once the editor shows; empty opens none.
        std::string tool {};
        // Keeps the bundle's fonts. Most tools use none, and without them no registration can clash with the
        // machine's own fonts.
        bool bundleFonts { false };
        // Leaves the custom stickers tool in the menu, which the host integration takes out.
        bool customStickers { false };
        // The screen in points; empty keeps the phone's own.
        CGSize screen {};
    };

protected:
    EditorScreenFixture();
    explicit EditorScreenFixture(Options options);
    ~EditorScreenFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Creates the editor on `image` as the host integration does and presents it without animation; `prepare` may
    // change the tool tree first. `original` becomes the editor's working image.
    void present(const std::shared_ptr<UIImage>& image, std::weak_ptr<QVImageEditorDelegate> delegate = {},
        const std::function<void(QVImageToolInfo&)>& prepare = {});
    // Lets every render finish and land, and every animation end.
    void settle();

    // Scrolls the editor's menu when the tile titled `title` is off the screen, taps the title and settles. False
    // when nothing took the tap.
    bool tapMenuTile(const std::string& title);
    // The tool a tap on the menu tile titled `title` starts, as `Tool`.
    template<class Tool> std::shared_ptr<Tool> openTool(const std::string& title)
    {
        EXPECT_TRUE(tapMenuTile(title)) << title;
        return currentTool<Tool>();
    }
    template<class Tool> std::shared_ptr<Tool> currentTool() const
    {
        return editor ? std::dynamic_pointer_cast<Tool>(editor->currentTool()) : nullptr;
    }

    // The tiles of a strip (the editor's menu or a tool's), in subview order.
    template<class Tile = QVToolbarMenuItem>
    static std::vector<std::shared_ptr<Tile>> tilesOf(const std::shared_ptr<UIScrollView>& strip)
    {
        std::vector<std::shared_ptr<Tile>> tiles;
        for (auto& view : strip ? strip->subviews() : std::vector<std::shared_ptr<UIView>>())
            if (auto tile = std::dynamic_pointer_cast<Tile>(view))
                tiles.push_back(tile);
        return tiles;
    }
    // Scrolls `strip` so `tile` shows near its left edge, as a finger does before a tap.
    void scrollToShow(UIScrollView& strip, const UIView& tile);

    // Kept when QV_SCREENSHOT_DIR names a folder, for a person to look at.
    void screenshot(const std::string& name);

    TempDeviceRoot m_root { TempDeviceRoot::Options { .stagedDeviceFiles = true } };
    std::unique_ptr<qv::Device> device;
    std::unique_ptr<qv::DeviceDriver> driver;
    std::shared_ptr<UIViewController> host;
    std::shared_ptr<QVImageEditorViewController> editor;
    // The editor's working image as it opened.
    std::shared_ptr<UIImage> original;

private:
    Options m_options;
};
