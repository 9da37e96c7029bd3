#pragma once

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageToolProtocol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSNotification;
class QVImageToolBase;
class UIBarButtonItem;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UINavigationBar;
class UIScrollView;
class UIView;

namespace qv {
class QVImageEditorViewControllerHelpers;
}

// The editor itself, behind the QVImageEditor facade: the photo in a zoomable area between its own navigation bar
// and a tool menu along the bottom, and the object every tool talks to. Main thread only, except where noted.
class QVImageEditorViewController : public QVImageEditor {
    QV_OBJECT(QVImageEditorViewController, QVImageEditor)
public:
    QVImageEditorViewController();
    ~QVImageEditorViewController() override;

    // Creation. The tool tree is built here.
    static std::shared_ptr<QVImageEditorViewController> create();
    static std::shared_ptr<QVImageEditorViewController> createWithImage(
        const std::shared_ptr<UIImage>& image, std::weak_ptr<QVImageEditorDelegate> delegate = {});
    static std::shared_ptr<QVImageEditorViewController> createWithDelegate(
        std::weak_ptr<QVImageEditorDelegate> delegate);

    // Services for tools.
    // The image view inside scrollView(): tools read its image and frame, put previews into it, add views over it.
    const std::shared_ptr<UIImageView>& imageView() const { return m_imageView; }
    void setImageView(std::shared_ptr<UIImageView> imageView) { m_imageView = std::move(imageView); }
    const std::shared_ptr<UIScrollView>& scrollView() const { return m_scrollView; }
    // The editor's tool menu along the bottom; tools lay their own menus over its frame.
    std::shared_ptr<UIScrollView> menuView() const { return m_menuView.lock(); }
    void setMenuView(const std::shared_ptr<UIScrollView>& menuView) { m_menuView = menuView; }
    const std::shared_ptr<QVImageToolBase>& currentTool() const { return m_currentTool; }
    // The image being edited: the input's deep copy with every OK-ed result applied. Previews never touch it.
    const std::shared_ptr<UIImage>& workingImage() const { return m_workingImage; }
    const std::shared_ptr<UINavigationBar>& navigationBar() const { return m_navigationBar; }

    // Freezes the zoom at 0.95 of the current minimum, leaving a margin for a tool's handles.
    void fixZoomScaleWithAnimated(bool animated);
    // Restores the fitted zoom range: minimum 1, maximum until one image pixel covers one point or the image
    // fills the area. Does nothing without an image size.
    void resetZoomScaleWithAnimated(bool animated);
    // Fits the image view, centred, into the scroll view at the current zoom. Does nothing without a size.
    void resetImageViewFrame();
    // Shows the working image, fits it and resets the zoom without animation.
    void refreshImageView();

    std::shared_ptr<QVImageToolInfo> toolInfo() const override { return m_toolInfo; }
    void setToolInfo(std::shared_ptr<QVImageToolInfo> toolInfo) { m_toolInfo = std::move(toolInfo); }

    // Render generations. Every tool activation, and every render a tool begins, takes a new generation; a
    // result is applied only while its tool is current and its generation is the latest, so a preview or final
    // render that finishes after Back, after a newer render or after OK never lands.
    // The latest generation of the current tool; 0 while none is current.
    uint64_t generation() const { return m_generation.load(); }
    // A new generation for `tool`, making its earlier renders stale; 0 when the tool is not current.
    uint64_t beginGeneration(const QVImageToolBase& tool);
    bool isCurrent(const QVImageToolBase& tool, uint64_t generation) const;

    // Tool switching and finishing.
    // Action of every tile of the editor's menu: fades the tile, then starts its node's tool.
    void tappedMenuView(UIGestureRecognizer& recognizer);
    // Creates and starts the node's tool, only while no tool is current and the name resolves to a tool class.
    void setupToolWithToolInfo(const std::shared_ptr<QVImageToolInfo>& toolInfo);
    // The old tool's cleanup, then the new tool's setup, then the bars move. The same tool again does nothing.
    void setCurrentTool(std::shared_ptr<QVImageToolBase> tool);
    void swapToolBarWithEditting(bool editting);
    void swapMenuViewWithEditting(bool editting);
    void swapNavigationBarWithEditting(bool editting);
    // OK: adopts the tool's result. Back: discards what the tool previewed.
    void pushedDoneBtn(UIBarButtonItem* sender);
    void pushedCancelBtn(UIBarButtonItem* sender);
    // Cancel and Done of the editor: the delegate when it answers, else the editor dismisses itself.
    void pushedCloseBtn(UIBarButtonItem* sender);
    void pushedFinishBtn(UIBarButtonItem* sender);

    // Layout passes; each runs again on rotation.
    void initNavigationBar();
    void initMenuScrollView();
    void initImageScrollView();
    // Lays the tiles of the available tools into the menu, one per tool, in menu order.
    void setMenuView();
    void orientationChanged(const std::shared_ptr<NSNotification>& notification);

    // Also retitles the root node.
    void setTitle(std::string title) override;

    // View lifecycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation fromInterfaceOrientation) override;
    bool shouldAutorotate() const override { return true; }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) const override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;

    // Scroll view delegate.
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView& scrollView);
    void scrollViewDidZoom(UIScrollView& scrollView);

    static constexpr double kNavigationBarHeight = 44;
    static constexpr double kMenuHeight = 80;
    static constexpr double kMenuItemWidth = 70;
    static constexpr double kFixedZoomFactor = 0.95;

private:
    friend class qv::QVImageEditorViewControllerHelpers;

    void registerFonts();
    void unregisterFonts();
    void showFontAlert(const std::string& message);

    std::shared_ptr<UINavigationBar> m_navigationBar;
    std::shared_ptr<UIScrollView> m_scrollView;
    std::shared_ptr<UIImage> m_workingImage;
    std::shared_ptr<QVImageToolInfo> m_toolInfo;
    std::shared_ptr<UIImageView> m_imageView;
    std::weak_ptr<UIScrollView> m_menuView;
    std::shared_ptr<QVImageToolBase> m_currentTool;
    // Answers the scroll view's and the bar's delegate questions for the editor.
    std::shared_ptr<qv::QVImageEditorViewControllerHelpers> m_helpers;
    // The tiles of the last setMenuView, removed by the next one.
    std::vector<std::weak_ptr<UIView>> m_menuItems;
    // Font files registered while on screen, unregistered on the way off.
    std::vector<std::string> m_registeredFontFiles;
    bool m_observingOrientation { false };
    std::atomic<uint64_t> m_generation { 0 };
    uint64_t m_generationCounter { 0 };
};

// The class side: the root of the tool tree.
class QVImageEditorViewControllerClass : public QVImageToolProtocol {
public:
    std::optional<std::string> defaultIconImagePath() const override { return std::nullopt; }
    double defaultDockedNumber() const override { return 0; }
    // "QVImageEditor_DefaultTitle", "Edit" by default.
    std::string defaultTitle() const override;
    bool isAvailable() const override { return true; }
    // The nodes of every available tool.
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override;
    Value optionalInfo() const override { return {}; }
};
