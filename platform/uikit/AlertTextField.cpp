/*
 * Keeps the typed text as UTF-8 and mirrors it into a single label that is created on demand. The
 * setters and keyboard calls change a stored field and then run refresh(), which decides between
 * placeholder, plain text and bullets. The stored text is never masked, so switching the secure
 * form on or off loses nothing.
 */
#include "platform/uikit/AlertTextField.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UILabel.h"

namespace qv {

namespace {

// Removes the last UTF-8 character (a lead byte and its continuation bytes).
void dropLastCharacter(std::string& text)
{
    // Continuation bytes have the form 10xxxxxx, so popping goes on until a byte of another form
    // has been removed. For "aé" (61 C3 A9) it removes A9, then C3, and leaves "a". Empty text is
    // left alone.
    while (!text.empty()) {
        unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((c & 0xC0) != 0x80)
            break;
    }
}

// Counts the bytes that start a character, so "aé" gives 2 although it holds three bytes.
size_t characterCount(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

AlertTextField::AlertTextField(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::whiteColor());
    layer()->setBorderWidth(0.5);
    layer()->setBorderColor(UIColor::colorWithWhite(0.7, 1));
}

void AlertTextField::setText(std::string text)
{
    m_text = std::move(text);
    refresh();
}

void AlertTextField::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    refresh();
}

void AlertTextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    refresh();
}

void AlertTextField::insertText(const std::string& text)
{
    m_text += text;
    refresh();
}

void AlertTextField::deleteBackward()
{
    dropLastCharacter(m_text);
    refresh();
}

void AlertTextField::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    (void)touches;
    (void)event;
    becomeFirstResponder();
}

void AlertTextField::layoutSubviews()
{
    // Runs first so that a label which could not be made earlier exists before it is given its
    // frame.
    refresh();
    if (m_label)
        m_label->setFrame(CGRectInset(bounds(), 4, 2));
}

void AlertTextField::refresh()
{
    if (!m_label) {
        // Until a shared_ptr owns this field, as during construction, no label is made. Values set
        // by then are kept and appear at a later refresh.
        if (weak_from_this().expired())
            return;
        m_label = std::make_shared<UILabel>();
        if (auto font = UIFont::systemFontOfSize(13))
            m_label->setFont(font);
        addSubview(m_label);
        m_label->setFrame(CGRectInset(bounds(), 4, 2));
    }
    // The placeholder is shown readably even in secure form, since bullets replace typed text
    // alone.
    if (m_text.empty()) {
        m_label->setText(m_placeholder);
        m_label->setTextColor(UIColor::colorWithWhite(0.7, 1));
    } else {
        std::string shown = m_text;
        if (m_secure) {
            // A bullet per character.
            shown.clear();
            for (size_t i = 0; i < characterCount(m_text); ++i)
                shown += "\u2022";
        }
        m_label->setText(shown);
        m_label->setTextColor(UIColor::blackColor());
    }
}

} // namespace qv
