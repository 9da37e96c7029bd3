#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class UILabel;

namespace qv {

// The text field of an alert: one line of text the keyboard types into once it is first responder, with a
// placeholder and a secure (dotted) form.
class AlertTextField : public UIView {
public:
    explicit AlertTextField(CGRect frame);

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);

    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { return !m_text.empty(); }
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void layoutSubviews() override;

private:
    void refresh();

    std::shared_ptr<UILabel> m_label;
    std::string m_text;
    std::string m_placeholder;
    bool m_secure { false };
};

} // namespace qv
