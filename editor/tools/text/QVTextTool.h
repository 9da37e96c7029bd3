#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/tools/text/QVTextSettingView.h"
#include "platform/graphics/CGGeometry.h"

#include <array>
#include <memory>

class CALayer;
class NSNotification;
class QVTextView;
class QVToolbarMenuItem;
class UIButton;
class UIColor;
class UIFont;
class UIGestureRecognizer;
class UIImage;
class UIScrollView;
class UIView;

// Any number of text boxes over the photo, edited through a settings panel above the tool's own menu; OK paints
// the boxes into the image at its full size.
class QVTextTool : public QVImageToolBase, public QVTextSettingViewDelegate {
    QV_OBJECT(QVTextTool, QVImageToolBase)
public:
    // Menu tiles by tag.
    enum MenuTag : long { kNewTag = 0, kTextTag, kColorTag, kFontTag, kAlignLeftTag, kAlignCenterTag, kAlignRightTag };

    void setup() override;
    void cleanup() override;
    // Hides the handles now, paints in the background and answers on the main queue.
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    // `image` with the boxes of a render snapshot painted over it, the working view scaled to the image's width.
    // Safe on any thread.
    static std::shared_ptr<UIImage> buildImage(
        const std::shared_ptr<UIImage>& image, const std::shared_ptr<CALayer>& boxes, CGFloat workingWidth);
    std::shared_ptr<UIImage> buildImage(const std::shared_ptr<UIImage>& image);

    void setMenu();
    void tappedMenuPanel(UIGestureRecognizer& sender);
    void setMenuBtnEnabled(bool enabled);

    const std::shared_ptr<QVTextView>& selectedTextView() const { return m_selectedTextView; }
    void setSelectedTextView(const std::shared_ptr<QVTextView>& view);
    void activeTextViewDidChange(const std::shared_ptr<NSNotification>& notification);
    void activeTextViewDidTap(const std::shared_ptr<NSNotification>& notification);

    void addNewText();
    void hideSettingView();
    void showSettingViewWithMenuIndex(int64_t index);
    // The selector keeps its historical spelling.
    void beginTextEditting();
    // 0 left, 1 centre, 2 right; any other value selects no tile.
    void setTextAlignment(long alignment);
    void pushedButton(UIButton* sender);

    void textSettingViewDidChangeText(QVTextSettingView&, const std::string& text) override;
    void textSettingViewDidChangeFillColor(QVTextSettingView&, const std::shared_ptr<UIColor>& color) override;
    void textSettingViewDidChangeBorderColor(QVTextSettingView&, const std::shared_ptr<UIColor>& color) override;
    void textSettingViewDidChangeBorderWidth(QVTextSettingView&, double width) override;
    void textSettingViewDidChangeFont(QVTextSettingView&, const std::shared_ptr<UIFont>& font) override;

    const std::shared_ptr<UIImage>& originalImage() const { return m_originalImage; }
    const std::shared_ptr<UIView>& workingView() const { return m_workingView; }
    const std::shared_ptr<QVTextSettingView>& settingView() const { return m_settingView; }
    const std::shared_ptr<UIScrollView>& menuScroll() const { return m_menuScroll; }
    const std::shared_ptr<UIButton>& closeButton() const { return m_closeButton; }
    // By tag; nullptr before setup.
    std::shared_ptr<QVToolbarMenuItem> menuItem(long tag) const;

    static constexpr CGFloat kTileWidth = 70;
    static constexpr CGFloat kPanelHeight = 180;
    static constexpr CGFloat kCloseSide = 32;

private:
    void resizeSelectedBox();
    void showSwatchBorderWidth(double width);

    std::shared_ptr<UIImage> m_originalImage;
    std::shared_ptr<UIView> m_workingView;
    std::shared_ptr<QVTextSettingView> m_settingView;
    std::shared_ptr<UIButton> m_closeButton;
    std::array<std::shared_ptr<QVToolbarMenuItem>, 7> m_tiles;
    std::shared_ptr<UIScrollView> m_menuScroll;
    std::shared_ptr<QVTextView> m_selectedTextView;
    QVFinalRender m_finalRender { *this };
};

class QVTextToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    double defaultDockedNumber() const override;
    Value optionalInfo() const override;
};
