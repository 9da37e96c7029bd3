#pragma once

#include "platform/uikit/UITextInputTraits.h"
#include "platform/uikit/UIView.h"

#include <optional>
#include <string>
#include <vector>

// The simulated keyboard on screen: a grey panel of keys laid out for the keyboard type (letters, or a digit pad
// for the number and phone pads), the return key titled by the return key type. A tapped key types into the
// first responder as the driver's keyboard does. The keys are drawn, not labels, so that looking for a text on
// screen never finds a key.
class UIKeyboardView : public UIView {
    QV_OBJECT(UIKeyboardView, UIView)
public:
    struct Key {
        // The key's name ("q", "delete", "shift", the return key's title).
        std::string title;
        // What the key types: text, "\b" for Backspace, "\n" for Return; empty for a key that types nothing.
        std::string input;
        CGRect frame {};
        // What the key shows: its name, or the symbol the device shows instead ("⌫", "⇧").
        std::string caption;
        // The caption's size in points, made smaller where the caption would not fit the key's width.
        CGFloat fontSize { 0 };
    };

    UIKeyboardView();
    explicit UIKeyboardView(CGRect frame);

    void setTraits(UIKeyboardType keyboardType, UIReturnKeyType returnKeyType);
    UIKeyboardType keyboardType() const { return m_keyboardType; }
    UIReturnKeyType returnKeyType() const { return m_returnKeyType; }

    // The keys for the current bounds, in the view's coordinates.
    std::vector<Key> keys() const;
    std::optional<Key> keyAtPoint(CGPoint point) const;
    // The return key's title for a return key type ("return", "Go", "Done", ...).
    static std::string returnKeyTitle(UIReturnKeyType type);
    // The size at which `caption` fits `width` points: `size` itself, or smaller down to half of it.
    static CGFloat fittedFontSize(const std::string& caption, CGFloat width, CGFloat size);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet&, UIEvent*) override { }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { }
    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

private:
    bool isPad() const;
    CGFloat baseFontSize() const;

    UIKeyboardType m_keyboardType { UIKeyboardType::Default };
    UIReturnKeyType m_returnKeyType { UIReturnKeyType::Default };
};
