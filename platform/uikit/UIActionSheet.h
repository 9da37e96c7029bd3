#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIActionSheet;
class UIBarButtonItem;
class UIButton;
class UILabel;

namespace qv {
class WindowOverlayView;
}

// Every method is optional.
class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex)
    {
        (void)actionSheet;
        (void)buttonIndex;
    }
    virtual void willPresentActionSheet(UIActionSheet& actionSheet) { (void)actionSheet; }
    virtual void didPresentActionSheet(UIActionSheet& actionSheet) { (void)actionSheet; }
    virtual void actionSheetWillDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex)
    {
        (void)actionSheet;
        (void)buttonIndex;
    }
    virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex)
    {
        (void)actionSheet;
        (void)buttonIndex;
    }
};

// A list of choices. Created with titles, the destructive button comes first, then the other buttons, then the
// cancel button; buttons added later follow in order. On a phone the sheet rises from the bottom of the window
// with the cancel button set apart below the others; on a pad it is a panel next to its anchor (a bar button
// item or a rectangle), without the cancel button, and a tap outside it counts as a tap on the cancel index.
// A tap sends actionSheetClickedButtonAtIndex, then the sheet dismisses itself with that index.
class UIActionSheet : public UIView {
    QV_OBJECT(UIActionSheet, UIView)
public:
    static constexpr CGFloat kButtonHeight = 44;
    static constexpr CGFloat kPopoverWidth = 272;
    static constexpr double kDismissDuration = 0.2;

    static std::shared_ptr<UIActionSheet> initWithTitle(std::optional<std::string> title,
        std::weak_ptr<UIActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
        std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
    UIActionSheet();
    ~UIActionSheet() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIActionSheetDelegate> delegate) { m_delegate = std::move(delegate); }

    long addButtonWithTitle(std::string title);
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    long numberOfButtons() const { return static_cast<long>(m_buttonTitles.size()); }
    // -1 when there is none; an index out of range sets none.
    long cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(long index);
    long destructiveButtonIndex() const { return m_destructiveButtonIndex; }
    void setDestructiveButtonIndex(long index);
    // The first button that is neither cancel nor destructive, or -1.
    long firstOtherButtonIndex() const;

    bool isVisible() const { return m_visible; }
    // In the window of the view (the key window when the view is in none). Nothing happens when shown already
    // or when there is no window.
    void showInView(const std::shared_ptr<UIView>& view);
    // The rectangle is in the view's coordinates; on a pad the panel points at it.
    void showFromRect(CGRect rect, const std::shared_ptr<UIView>& view, bool animated);
    // On a pad the panel points at the item's button; on a phone this is showInView of the key window.
    void showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated);
    // Without actionSheetClickedButtonAtIndex: will-, then (after the fade when animated) did-dismiss.
    void dismissWithClickedButtonIndex(long index, bool animated);

    // While shown, the button of an index (nullptr for the cancel button of a pad panel).
    std::shared_ptr<UIButton> buttonAtIndex(long index) const;
    // True when shown as a pad panel next to an anchor.
    bool isPopover() const { return m_popover; }

    void touchesBegan(const UITouchSet&, UIEvent*) override { }
    void touchesMoved(const UITouchSet&, UIEvent*) override { }
    void touchesEnded(const UITouchSet&, UIEvent*) override { }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { }

private:
    void present(const std::shared_ptr<UIWindow>& window, std::optional<CGRect> anchorInWindow);
    void buttonTapped(long index);
    void build(bool popover);

    std::string m_title;
    std::weak_ptr<UIActionSheetDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    std::vector<std::shared_ptr<UIButton>> m_buttons;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIView> m_cancelGroup;
    std::shared_ptr<qv::WindowOverlayView> m_overlay;
    long m_cancelButtonIndex { -1 };
    long m_destructiveButtonIndex { -1 };
    bool m_visible { false };
    bool m_dismissing { false };
    bool m_popover { false };
};
