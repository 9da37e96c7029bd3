#pragma once

#include "editor/framework/QVImageToolBase.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>

class QVClippingPanel;
class QVRatioMenuItem;
class UIButton;
class UIGestureRecognizer;
class UIImage;
class UIScrollView;
class UIView;

// The crop tool: the photo under a crop panel, a row of preset ratios along the bottom and, beside it, a button
// that turns every preset between landscape and portrait. OK crops the working image to the panel's rectangle.
class QVClippingTool : public QVImageToolBase {
    QV_OBJECT(QVClippingTool, QVImageToolBase)
public:
    void setup() override;
    void cleanup() override;
    // Crops at once and answers on the calling thread (the main thread).
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    // Fills the row with one tile per preset; the first preset is selected.
    void setCropMenu();
    void tappedMenu(UIGestureRecognizer& sender);
    const std::shared_ptr<QVRatioMenuItem>& selectedMenu() const { return m_selectedMenu; }
    // Highlights the tile and constrains the panel to its ratio (none for the free preset).
    void setSelectedMenu(std::shared_ptr<QVRatioMenuItem> menu);
    // Turns every preset; a rectangle on a non-square ratio is re-fitted to the turned ratio.
    void pushedRotateBtn(UIButton* sender);

    // The part of `image` under `clippingRect`, a rectangle in a view of `viewWidth` points that shows the
    // whole image across its width, snapped to whole pixels inside the image. The image itself when the
    // rectangle cannot be mapped.
    static std::shared_ptr<UIImage> croppedImage(
        const std::shared_ptr<UIImage>& image, CGFloat viewWidth, CGRect clippingRect);

    // The five crop presets: dictionaries of "value1", "value2" (integers) and "titleFormat"; the first is the
    // free "Custom" crop (0 : 0).
    static Value defaultPresetRatios();
    static Value defaultSwapButtonHidden() { return Value(false); }

    const std::shared_ptr<QVClippingPanel>& gridView() const { return m_gridView; }
    const std::shared_ptr<UIView>& menuContainer() const { return m_menuContainer; }
    const std::shared_ptr<UIScrollView>& menuScroll() const { return m_menuScroll; }
    const std::shared_ptr<UIButton>& rotateButton() const { return m_rotateButton; }

    static constexpr CGFloat kTileWidth = 70;
    static constexpr CGFloat kSwapPanelWidth = 70;

private:
    // The tool node's options, taken from the class the first time.
    Value options();

    std::shared_ptr<QVClippingPanel> m_gridView;
    std::shared_ptr<UIView> m_menuContainer;
    std::shared_ptr<UIScrollView> m_menuScroll;
    std::shared_ptr<UIButton> m_rotateButton;
    std::shared_ptr<QVRatioMenuItem> m_selectedMenu;
};

class QVClippingToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    // Crop works on every system version.
    bool isAvailable() const override { return true; }
    Value optionalInfo() const override;
};

// Registers the crop tool's views, layer and ratio with the runtime. Safe to call more than once.
void qvRegisterClippingToolClasses();
