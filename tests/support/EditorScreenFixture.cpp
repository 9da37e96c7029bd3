/*
 * Brings up a phone with the editor on it and takes it down again. Set-up prepares files and
 * shared state, makes the phone, then presents a photo and opens a tool if the options ask for
 * them. Most steps end in settle(), which drains the main loop and moves the manual clock, so
 * tests look at a screen at rest.
 */
#include "support/EditorScreenFixture.h"

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/tools/text/QVTextView.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

EditorScreenFixture::EditorScreenFixture()
    : EditorScreenFixture(Options {})
{
}

EditorScreenFixture::EditorScreenFixture(Options options)
    : m_options(std::move(options))
{
}

EditorScreenFixture::~EditorScreenFixture() = default;

void EditorScreenFixture::SetUp()
{
    ASSERT_TRUE(m_root.ok());
    ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
    if (!m_options.bundleFonts)
        fs::remove_all(m_root.real("/Library/Application Support/Quillora8/Quillora8.bundle/QuilFonts"));
    qv::PlatformContext::shared().resetForTesting();
    // Both sides must be positive, or the phone keeps its own size. The size is set before the
    // device is created, so it is in place when the phone starts.
    if (m_options.screen.width > 0 && m_options.screen.height > 0)
        DeviceSettings::shared().setScreenSize(m_options.screen.width, m_options.screen.height);
    device = std::make_unique<qv::Device>(qv::DeviceClock::Manual);
    driver = std::make_unique<qv::DeviceDriver>(*device);
    host = std::make_shared<UIViewController>();
    UIViewController::setRootViewControllerOfWindow(device->window(), host);
    device->runUntilIdle();
    if (!m_options.photo)
        return;
    // A failed ASSERT inside present() returns from present() alone; this wrapper makes set-up
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(present(m_options.photo()));
    ASSERT_FALSE(UIAlertView::visibleAlert());
    if (m_options.tool.empty())
        return;
    ASSERT_TRUE(tapMenuTile(m_options.tool)) << m_options.tool;
    ASSERT_TRUE(editor->currentTool()) << m_options.tool;
}

void EditorScreenFixture::TearDown()
{
    // Every worker finishes and the editor closes before the phone goes.
    settle();
    // The host is null when set-up stopped early, so it is tested first.
    if (host && host->presentedViewController())
        host->dismissViewControllerAnimated(false);
    if (auto alert = UIAlertView::visibleAlert())
        alert->dismissWithClickedButtonIndex(0, false);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::Portrait);
    settle();
    QVTextView::setActiveTextView(nullptr);
    editor.reset();
    host.reset();
    driver.reset();
    device.reset();
    qv::PlatformContext::shared().resetForTesting();
}

void EditorScreenFixture::present(const std::shared_ptr<UIImage>& image, std::weak_ptr<QVImageEditorDelegate> delegate,
    const std::function<void(QVImageToolInfo&)>& prepare)
{
    editor = std::dynamic_pointer_cast<QVImageEditorViewController>(
        QVImageEditor::initWithImage(image, std::move(delegate)));
    ASSERT_TRUE(editor);
    auto root = editor->toolInfo();
    ASSERT_TRUE(root);
    // The tool tree is changed before the editor is presented, and `prepare` runs after this step,
    // so a test can still override it.
    if (!m_options.customStickers)
        if (auto custom = root->subToolInfoWithToolName("QVCustomStickersTool", true))
            custom->setAvailable(false);
    if (prepare)
        prepare(*root);
    ASSERT_TRUE(host->presentViewController(editor, false));
    device->runUntilIdle();
    original = editor->workingImage();
}

// The first drain lands finished renders, the 1.5 simulated seconds carry animations to their end,
// and the second drain handles what those set off. The device may be missing when set-up failed
// early.
void EditorScreenFixture::settle()
{
    qv::RunLoop::main().runUntilSettled();
    if (device)
        device->advance(1.5);
    qv::RunLoop::main().runUntilSettled();
}

bool EditorScreenFixture::tapMenuTile(const std::string& title)
{
    settle();
    if (auto menu = editor ? editor->menuView() : nullptr) {
        for (auto& tile : tilesOf(menu)) {
            // The tile's centre in the visible strip: a tile at x 400, 70 wide, with an offset of
            // 100 gives 335, beyond a 320 wide menu, so it is scrolled into view.
            const CGFloat centre = tile->frame().origin.x + tile->frame().size.width / 2 - menu->contentOffset().x;
            if (tile->title() == title && (centre < 0 || centre > menu->bounds().size.width))
                scrollToShow(*menu, *tile);
        }
    }
    const bool tapped = driver->tapText(title);
    settle();
    return tapped;
}

void EditorScreenFixture::scrollToShow(UIScrollView& strip, const UIView& tile)
{
    // The furthest offset is held at 0 for content narrower than the strip; std::clamp needs its
    // upper bound not below the lower. With 700 of content in a 320 strip it is 380, so a tile at
    // x 400 gets offset 300 and shows 100 points from the left edge.
    const CGFloat most = std::max<CGFloat>(0, strip.contentSize().width - strip.bounds().size.width);
    strip.setContentOffset(CGPointMake(std::clamp<CGFloat>(tile.frame().origin.x - 100, 0, most), 0));
    device->runUntilIdle();
}

void EditorScreenFixture::screenshot(const std::string& name)
{
    const char* folder = std::getenv("QV_SCREENSHOT_DIR");
    // With the variable unset or empty nothing is written, so ordinary runs leave no pictures
    // behind.
    if (!folder || !*folder)
        return;
    std::string error;
    EXPECT_TRUE(device->saveScreenshot((fs::path(folder) / name).string(), &error)) << error;
}
