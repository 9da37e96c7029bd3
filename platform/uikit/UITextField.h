#pragma once

#include "platform/graphics/text/TextAttributes.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UITextInputTraits.h"

#include <memory>
#include <string>

class UIColor;
class UIFont;
class UILabel;
class UITextField;

enum class UITextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class UITextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

inline constexpr const char* UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
inline constexpr const char* UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

// What a text field asks and tells the object that follows its editing. Every method is optional: the defaults
// answer YES, which is what the field does when its delegate does not answer.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) { }
    virtual bool textFieldShouldEndEditing(UITextField&) { return true; }
    virtual void textFieldDidEndEditing(UITextField&) { }
    // Asked before every typed change: the range is in UTF-16 units of the current text (a deletion replaces a
    // non-empty range with an empty string). Answering NO leaves the text as it is.
    virtual bool textFieldShouldChangeCharactersInRange(
        UITextField&, NSRange range, const std::string& replacementString)
    {
        (void)range;
        (void)replacementString;
        return true;
    }
    virtual bool textFieldShouldClear(UITextField&) { return true; }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
};

// One line of editable text. A tap makes it first responder, which shows the keyboard; typing goes through the
// delegate's filter, changes the text at the caret and sends EditingChanged; Return asks textFieldShouldReturn
// and, when that agrees, sends EditingDidEndOnExit, which also ends editing when some target listens for it.
// Text set by code asks nobody and sends nothing, as on the device.
class UITextField : public UIControl, public UITextInputTraits {
    QV_OBJECT(UITextField, UIControl)
public:
    static constexpr CGFloat kCaretWidth = 2;
    static constexpr CGFloat kClearButtonSize = 19;

    UITextField();
    explicit UITextField(CGRect frame);
    ~UITextField() override;

    const std::string& text() const { return m_text; }
    // Invalid UTF-8 becomes U+FFFD; the caret goes to the end.
    void setText(std::string text);
    const std::string& placeholder() const { return m_placeholder; }
    // Shown in grey while the text is empty.
    void setPlaceholder(std::string placeholder);
    // Never nil: setting nil restores the system font of 17 points.
    const std::shared_ptr<UIFont>& font() const { return m_font; }
    void setFont(std::shared_ptr<UIFont> font);
    // Never nil: setting nil restores black.
    const std::shared_ptr<UIColor>& textColor() const { return m_textColor; }
    void setTextColor(std::shared_ptr<UIColor> color);
    NSTextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    UITextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(UITextBorderStyle style);
    UITextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(UITextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { m_clearsOnBeginEditing = clears; }
    // Dots in place of the characters, one per composed character.
    void setSecureTextEntry(bool secure) override;

    // Held weakly.
    std::shared_ptr<UITextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& delegate) { m_delegate = delegate; }
    void setDelegate(std::nullptr_t) { m_delegate.reset(); }

    bool isEditing() const { return m_editing; }
    // In UTF-16 units; cut to the text.
    NSRange selectedRange() const { return m_selectedRange; }
    void setSelectedRange(NSRange range);

    // The text as the field shows it: dots for secure entry.
    std::string displayedText() const;
    bool isPlaceholderShown() const { return m_text.empty() && !m_placeholder.empty(); }
    bool isClearButtonShown() const;

    // Layout, in the field's bounds coordinates.
    virtual CGRect textRectForBounds(CGRect bounds) const;
    virtual CGRect editingRectForBounds(CGRect bounds) const { return textRectForBounds(bounds); }
    virtual CGRect placeholderRectForBounds(CGRect bounds) const { return textRectForBounds(bounds); }
    virtual CGRect clearButtonRectForBounds(CGRect bounds) const;
    // Where the caret shows while editing (bounds coordinates); empty when the field is not editing.
    CGRect caretRect() const;

    // The clear button's action: asks textFieldShouldClear, empties the text and reports the change.
    void clearText();

    // UIResponder. A field takes first responder while it is enabled and in a window.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    // A tap on the field starts editing even when an ancestor has a single-tap recogniser (a "tap to close the
    // keyboard" panel, say).
    bool allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { return !m_text.empty(); }

    // UIControl / UIView
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void setEnabled(bool enabled) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }
    void willMoveToWindow(UIWindow* newWindow) override;
    void didMoveToSuperview() override;
    CGSize sizeThatFits(CGSize size) const override;
    std::string description() const override;

private:
    class ClearButton;

    void ensureSubviews();
    void changed();
    void replaceRange(NSRange range, std::string replacement);
    void finishEditing();
    CGFloat horizontalInset() const;

    std::weak_ptr<UITextFieldDelegate> m_delegate;
    std::shared_ptr<UIView> m_clipView;
    std::shared_ptr<UILabel> m_label;
    std::shared_ptr<UILabel> m_placeholderLabel;
    std::shared_ptr<UIView> m_caret;
    std::shared_ptr<ClearButton> m_clearButton;
    std::shared_ptr<UIFont> m_font;
    std::shared_ptr<UIColor> m_textColor;
    std::string m_text;
    std::string m_placeholder;
    NSRange m_selectedRange {};
    NSTextAlignment m_textAlignment { NSTextAlignment::Left };
    UITextBorderStyle m_borderStyle { UITextBorderStyle::None };
    UITextFieldViewMode m_clearButtonMode { UITextFieldViewMode::Never };
    bool m_clearsOnBeginEditing { false };
    bool m_editing { false };
    bool m_forcedResign { false };
};
