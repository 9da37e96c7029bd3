#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIAlertView;
class UIButton;
class UILabel;
class UITextField;

namespace qv {
class WindowOverlayView;
} // namespace qv

// The device's numbering.
enum class UIAlertViewStyle { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };

// Every method is optional.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex)
    {
        (void)alertView;
        (void)buttonIndex;
    }
    virtual void willPresentAlertView(UIAlertView& alertView) { (void)alertView; }
    virtual void didPresentAlertView(UIAlertView& alertView) { (void)alertView; }
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex)
    {
        (void)alertView;
        (void)buttonIndex;
    }
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex)
    {
        (void)alertView;
        (void)buttonIndex;
    }
    // Asked when the alert is shown; false disables the first button after the cancel button.
    virtual bool alertViewShouldEnableFirstOtherButton(UIAlertView& alertView)
    {
        (void)alertView;
        return true;
    }
};

// A modal alert: a title, a message, optional text fields and buttons, in a panel over a dimmed overlay in front
// of the key window's views. The cancel button given at creation has index 0, the other buttons follow in
// order. Two buttons stand side by side (cancel on the left); otherwise they stack with the cancel button last.
// A tap on a button sends alertViewClickedButtonAtIndex, then the alert dismisses itself with that index
// (will-, then did-dismiss). While shown the alert keeps itself alive; a newer alert covers an older one until it
// is dismissed.
class UIAlertView : public UIView {
    QV_OBJECT(UIAlertView, UIView)
public:
    static constexpr CGFloat kWidth = 270;
    static constexpr double kDismissDuration = 0.2;

    static std::shared_ptr<UIAlertView> initWithTitle(std::string title, std::string message,
        std::weak_ptr<UIAlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
        std::vector<std::string> otherButtonTitles = {});
    UIAlertView();
    ~UIAlertView() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::string& message() const { return m_message; }
    void setMessage(std::string message);
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIAlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Answers the new button's index.
    long addButtonWithTitle(std::string title);
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    long numberOfButtons() const { return static_cast<long>(m_buttonTitles.size()); }
    // -1 when there is none; an index out of range sets none.
    long cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(long index);
    // The first button that is not the cancel button, or -1.
    long firstOtherButtonIndex() const;

    UIAlertViewStyle alertViewStyle() const { return m_style; }
    void setAlertViewStyle(UIAlertViewStyle style);
    // Plain and secure styles have field 0, the login style fields 0 and 1 (the second secure). Any other index
    // answers nullptr with a log line.
    std::shared_ptr<UITextField> textFieldAtIndex(long index);

    bool isVisible() const { return m_visible; }
    // Shows the alert in the key window (willPresentAlertView, then didPresentAlertView). Without a key window,
    // or when shown already, nothing happens.
    void show();
    // Dismisses without clickedButtonAtIndex: will-dismiss, then (after the fade when animated) did-dismiss.
    void dismissWithClickedButtonIndex(long index, bool animated);

    // The button view of an index while shown (for the driver), else nullptr.
    std::shared_ptr<UIButton> buttonAtIndex(long index) const;
    // The frontmost shown alert, if any.
    static std::shared_ptr<UIAlertView> visibleAlert();

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;
    // The panel keeps touches from reaching the overlay.
    void touchesBegan(const UITouchSet&, UIEvent*) override { }
    void touchesMoved(const UITouchSet&, UIEvent*) override { }
    void touchesEnded(const UITouchSet&, UIEvent*) override { }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { }

private:
    void buttonTapped(long index);
    void buildContent();
    void ensureTextFields();
    CGFloat layoutContent(bool apply);

    std::string m_title;
    std::string m_message;
    std::weak_ptr<UIAlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    std::vector<std::shared_ptr<UIButton>> m_buttons;
    std::vector<std::shared_ptr<UITextField>> m_textFields;
    std::vector<std::shared_ptr<UIView>> m_separators;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UILabel> m_messageLabel;
    std::shared_ptr<qv::WindowOverlayView> m_overlay;
    long m_cancelButtonIndex { -1 };
    UIAlertViewStyle m_style { UIAlertViewStyle::Default };
    bool m_visible { false };
    bool m_dismissing { false };
};
