#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"

#include <memory>
#include <string>

class QVResizePanel;
class QVToolbarMenuItem;
class UIGestureRecognizer;
class UIScrollView;
class UIView;

// Scales the working image to a new pixel size: a panel over the image with the width and height fields and the
// aspect chain, and a menu of preset sizes with a switch choosing whether a preset sets the width or the height.
// OK resizes the original in the background; an empty or zero side answers with neither image nor error, which
// leaves the tool open.
class QVResizeTool : public QVImageToolBase {
    QV_OBJECT(QVResizeTool, QVImageToolBase)
public:
    // The preset widths and heights offered, in menu order.
    static Value defaultPresetSizes();
    // The largest width or height accepted.
    static Value defaultLimitSize() { return Value(3200); }

    void setup() override;
    void cleanup() override;
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    // Fills the preset row from the "presetSizes" option.
    void setResizeMenu();
    // The preset tile's icon: the text in the menu's colours inverted, 100 x 100 points.
    static std::shared_ptr<UIImage> imageWithString(const std::string& text);
    // Tag 0: presets set the width; 1: the height.
    void pushedSwitchBtn(UIGestureRecognizer& recognizer);
    void tappedResizePanel(UIGestureRecognizer& recognizer);

    // The options in force: the tool information's, else the defaults.
    Value option(const std::string& key) const;
    // The "limitSize" option read as a number; the default when missing or not a number.
    double limitSize() const;

    const std::shared_ptr<UIImage>& originalImage() const { return m_originalImage; }
    const std::shared_ptr<UIView>& menuContainer() const { return m_menuContainer; }
    const std::shared_ptr<UIScrollView>& menuScroll() const { return m_menuScroll; }
    const std::shared_ptr<QVToolbarMenuItem>& switchBtn() const { return m_switchBtn; }
    const std::shared_ptr<QVResizePanel>& resizePanel() const { return m_resizePanel; }

private:
    static void tapFeedback(const std::shared_ptr<UIView>& view);

    std::shared_ptr<UIImage> m_originalImage;
    std::shared_ptr<UIView> m_menuContainer;
    std::shared_ptr<UIScrollView> m_menuScroll;
    std::shared_ptr<QVToolbarMenuItem> m_switchBtn;
    std::shared_ptr<QVResizePanel> m_resizePanel;
    QVFinalRender m_finalRender { *this };
};

class QVResizeToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    double defaultDockedNumber() const override { return 5.5; }
    Value optionalInfo() const override;
};

// Registers the resize panel with the runtime. Idempotent.
void qvRegisterResizeToolClasses();
