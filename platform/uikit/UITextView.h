#pragma once

#include "platform/graphics/text/TextAttributes.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UITextInputTraits.h"

#include <memory>
#include <string>

class UIColor;
class UIFont;
class UILabel;
class UITextView;

inline constexpr const char* UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
inline constexpr const char* UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

// What a text view asks and tells the object that follows its editing, besides the scroll view's messages. Every
// method is optional; the questions answer YES by default, as when the delegate does not answer.
class UITextViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView&) { return true; }
    virtual bool textViewShouldEndEditing(UITextView&) { return true; }
    virtual void textViewDidBeginEditing(UITextView&) { }
    virtual void textViewDidEndEditing(UITextView&) { }
    // Asked before every typed change, Return included: the range is in UTF-16 units of the current text.
    virtual bool textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string& replacementText)
    {
        (void)range;
        (void)replacementText;
        return true;
    }
    // After every typed change (never for text set by code).
    virtual void textViewDidChange(UITextView&) { }
    virtual void textViewDidChangeSelection(UITextView&) { }
};

// Multi-line editable text that wraps at its width and scrolls when the text is taller than the view. A tap makes
// an editable view first responder, which shows the keyboard; typing goes through the delegate's filter, changes
// the text at the selection and reports textViewDidChange. Text set by code reports nothing.
class UITextView : public UIScrollView, public UITextInputTraits {
    QV_OBJECT(UITextView, UIScrollView)
public:
    // The gap between the text container's edges and the text on each side, as the device's container keeps it.
    static constexpr CGFloat kLineFragmentPadding = 5;
    static constexpr CGFloat kCaretWidth = 2;

    UITextView();
    explicit UITextView(CGRect frame);
    ~UITextView() override;

    const std::string& text() const { return m_text; }
    // Invalid UTF-8 becomes U+FFFD; the selection goes to the end.
    void setText(std::string text);
    // Never nil: setting nil restores the system font of 12 points.
    const std::shared_ptr<UIFont>& font() const { return m_font; }
    void setFont(std::shared_ptr<UIFont> font);
    // Never nil: setting nil restores black.
    const std::shared_ptr<UIColor>& textColor() const { return m_textColor; }
    void setTextColor(std::shared_ptr<UIColor> color);
    NSTextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isEditable() const { return m_editable; }
    // Making a view that is being edited read-only ends the editing.
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    UIEdgeInsets textContainerInset() const { return m_textContainerInset; }
    void setTextContainerInset(UIEdgeInsets insets);

    // Held weakly; also the scroll view's delegate.
    std::shared_ptr<UITextViewDelegate> delegate() const { return m_textDelegate.lock(); }
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate);
    void setDelegate(std::nullptr_t);

    bool isEditing() const { return m_editing; }
    // In UTF-16 units; cut to the text.
    NSRange selectedRange() const { return m_selectedRange; }
    void setSelectedRange(NSRange range);
    // Scrolls the least distance that shows the range's end (where the caret stands).
    void scrollRangeToVisible(NSRange range);

    // The caret's rectangle at a UTF-16 position, in content coordinates (the view's bounds at offset zero).
    CGRect caretRectForPosition(size_t utf16Position) const;
    // The height the text takes with the container's insets: the content height.
    CGFloat textContentHeight() const;
    // Lines the text wraps into at the current width (an empty last line after a final line feed counts).
    int numberOfLines() const;

    // UIResponder. A view takes first responder while it is editable and in a window.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { return !m_text.empty(); }

    // UIView
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void layoutSubviews() override;
    void willMoveToWindow(UIWindow* newWindow) override;
    void didMoveToSuperview() override;
    CGSize sizeThatFits(CGSize size) const override;
    std::string description() const override;

private:
    void ensureSubviews();
    void changed();
    void replaceRange(NSRange range, std::string replacement);
    void finishEditing();
    CGFloat textWidth() const;

    std::weak_ptr<UITextViewDelegate> m_textDelegate;
    std::shared_ptr<UILabel> m_label;
    std::shared_ptr<UIView> m_caret;
    std::shared_ptr<UIFont> m_font;
    std::shared_ptr<UIColor> m_textColor;
    std::string m_text;
    NSRange m_selectedRange {};
    UIEdgeInsets m_textContainerInset { 8, 0, 8, 0 };
    NSTextAlignment m_textAlignment { NSTextAlignment::Left };
    bool m_editable { true };
    bool m_selectable { true };
    bool m_editing { false };
    bool m_forcedResign { false };
};
