/*
 * Edits and shows wrapped text from one UTF-8 string and one UTF-16 selection. Setters that alter
 * what is shown end in changed(), which lays out at once; layoutSubviews then pushes the state
 * into a label and a caret view and sets the scrollable content size. Typed input takes one path
 * through replaceRange, which asks the delegate, edits, lays out, scrolls and reports. Editing
 * starts in becomeFirstResponder and ends in finishEditing, and m_editing, not the responder
 * state, decides whether the caret shows.
 */
#include "platform/uikit/UITextView.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr CGFloat kDefaultFontSize = 12;
// Taller than any text view gets; the label measures without a height limit below it.
constexpr CGFloat kUnlimitedHeight = 1e7;

} // namespace

UITextView::UITextView()
    : UITextView(CGRectZero)
{
}

UITextView::UITextView(CGRect frame)
    : UIScrollView(frame)
    , m_font(UIFont::systemFontOfSize(kDefaultFontSize))
    , m_textColor(UIColor::blackColor())
{
    setBackgroundColor(UIColor::whiteColor());
    setAlwaysBounceVertical(true);
    setShowsHorizontalScrollIndicator(false);
}

UITextView::~UITextView()
{
    // A view that goes away while editing takes the keyboard with it; the keyboard's observers hold their
    // targets weakly, so none of them can reach this half-destroyed object.
    if (m_editing)
        qv::UIKeyboard::shared().responderDidResign(nullptr);
}

// Content

void UITextView::setText(std::string text)
{
    m_text = qv::sanitisedText(text);
    // The selection counts UTF-16 units, not bytes: a letter 'a' followed by an emoji outside the
    // basic plane is 5 bytes but puts the caret at 3.
    m_selectedRange = { qv::utf16Length(m_text), 0 };
    changed();
}

void UITextView::setFont(std::shared_ptr<UIFont> font)
{
    // Falling back on null keeps m_font set, which the geometry code relies on when it calls
    // lineHeight() unchecked.
    m_font = font ? std::move(font) : UIFont::systemFontOfSize(kDefaultFontSize);
    changed();
}

void UITextView::setTextColor(std::shared_ptr<UIColor> color)
{
    m_textColor = color ? std::move(color) : UIColor::blackColor();
    changed();
}

void UITextView::setTextAlignment(NSTextAlignment alignment)
{
    m_textAlignment = alignment;
    changed();
}

void UITextView::setEditable(bool editable)
{
    m_editable = editable;
    if (!editable && isFirstResponder()) {
        // With the flag up, resignFirstResponder skips textViewShouldEndEditing, so a delegate
        // cannot keep a read-only view in editing.
        m_forcedResign = true;
        resignFirstResponder();
        m_forcedResign = false;
    }
}

void UITextView::setTextContainerInset(UIEdgeInsets insets)
{
    m_textContainerInset = insets;
    changed();
}

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate)
{
    // The delegate is stored twice, here with its text type and in the scroll view; both must
    // change together.
    m_textDelegate = delegate;
    UIScrollView::setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(delegate));
}

void UITextView::setDelegate(std::nullptr_t)
{
    m_textDelegate.reset();
    UIScrollView::setDelegate(nullptr);
}

void UITextView::setSelectedRange(NSRange range)
{
    NSRange clamped = qv::clampedRange(range, qv::utf16Length(m_text));
    // Compared after the cut, so asking for {9, 2} in a 5-unit text whose caret is already at {5,
    // 0} reports nothing.
    if (clamped == m_selectedRange)
        return;
    m_selectedRange = clamped;
    changed();
    if (auto d = delegate())
        d->textViewDidChangeSelection(*this);
}

// Geometry

CGFloat UITextView::textWidth() const
{
    CGFloat width
        = bounds().size.width - m_textContainerInset.left - m_textContainerInset.right - 2 * kLineFragmentPadding;
    // At least 1, because a wrap width that is not positive would mean no wrapping. A 320-point
    // view with no side insets gives 320 - 2 * 5 = 310.
    return std::isfinite(width) ? std::max<CGFloat>(width, 1) : 1;
}

CGFloat UITextView::textContentHeight() const
{
    auto caret = qv::caretInText(m_text, 0, m_font, m_textAlignment, textWidth());
    // Empty text still takes one line: with a line height of 14.4 and the default insets,
    // ceil(14.4 + 8 + 8) = 31.
    CGFloat height = std::max(caret.textSize.height, m_font->lineHeight());
    return std::ceil(height + m_textContainerInset.top + m_textContainerInset.bottom);
}

int UITextView::numberOfLines() const
{
    return qv::caretInText(m_text, 0, m_font, m_textAlignment, textWidth()).lineCount;
}

CGRect UITextView::caretRectForPosition(size_t utf16Position) const
{
    auto caret = qv::caretInText(m_text, utf16Position, m_font, m_textAlignment, textWidth());
    CGRect rect = caret.rect;
    // Keeps the caret inside the text width, at most 308 for a width of 310. The inner max matters
    // when the width is below kCaretWidth, since std::clamp needs an upper bound that is not under
    // its lower one.
    CGFloat x = std::clamp<CGFloat>(rect.origin.x, 0, std::max<CGFloat>(textWidth() - kCaretWidth, 0));
    CGFloat height = rect.size.height > 0 ? rect.size.height : m_font->lineHeight();
    return CGRectMake(m_textContainerInset.left + kLineFragmentPadding + x, m_textContainerInset.top + rect.origin.y,
        kCaretWidth, height);
}

void UITextView::scrollRangeToVisible(NSRange range)
{
    range = qv::clampedRange(range, qv::utf16Length(m_text));
    CGRect caret = caretRectForPosition(range.end());
    // Keep the caret's line clear of the edges by the container's insets.
    caret.origin.y -= m_textContainerInset.top;
    // Grown by both insets because the top has just moved up by one: a caret at 100 to 114 with
    // insets of 8 asks for 92 to 122.
    caret.size.height += m_textContainerInset.top + m_textContainerInset.bottom;
    scrollRectToVisible(caret, false);
}

void UITextView::ensureSubviews()
{
    // Until a shared_ptr owns the view, as during construction, addSubview could not take a shared
    // reference to it; creation then waits for a later call.
    if (m_label || weak_from_this().expired())
        return;
    m_label = std::make_shared<UILabel>(CGRectZero);
    m_label->setNumberOfLines(0);
    m_label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    m_label->setBackgroundColor(UIColor::clearColor());
    m_caret = std::make_shared<UIView>(CGRectZero);
    m_caret->setUserInteractionEnabled(false);
    addSubview(m_label);
    addSubview(m_caret);
}

// Lays out now rather than on a later pass, so that content size and caret frame are current when
// the caller goes on to scroll or to tell the delegate.
void UITextView::changed()
{
    ensureSubviews();
    setNeedsLayout();
    layoutIfNeeded();
}

void UITextView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    ensureSubviews();
    if (!m_label)
        return;
    CGFloat width = textWidth();
    m_label->setText(m_text);
    m_label->setFont(m_font);
    m_label->setTextColor(m_textColor);
    m_label->setTextAlignment(m_textAlignment);
    CGSize fitting = m_label->sizeThatFits({ width, kUnlimitedHeight });
    m_label->setFrame(CGRectMake(m_textContainerInset.left + kLineFragmentPadding, m_textContainerInset.top, width,
        std::max<CGFloat>(fitting.height, 0)));
    CGSize content { bounds().size.width, textContentHeight() };
    if (content.width != contentSize().width || content.height != contentSize().height)
        setContentSize(content);
    m_caret->setHidden(!m_editing);
    m_caret->setBackgroundColor(tintColor());
    if (m_editing)
        m_caret->setFrame(caretRectForPosition(m_selectedRange.end()));
}

CGSize UITextView::sizeThatFits(CGSize size) const
{
    // The proposed height is ignored; a zero, negative or non-finite width falls back to the
    // view's current one.
    CGFloat width = size.width > 0 && std::isfinite(size.width) ? size.width : bounds().size.width;
    CGFloat layoutWidth = std::max<CGFloat>(
        width - m_textContainerInset.left - m_textContainerInset.right - 2 * kLineFragmentPadding, 1);
    auto caret = qv::caretInText(m_text, 0, m_font, m_textAlignment, layoutWidth);
    CGFloat height = std::max(caret.textSize.height, m_font->lineHeight());
    return { width, std::ceil(height + m_textContainerInset.top + m_textContainerInset.bottom) };
}

std::string UITextView::description() const
{
    std::ostringstream text;
    CGRect f = frame();
    text << "<UITextView; frame = (" << f.origin.x << " " << f.origin.y << "; " << f.size.width << " " << f.size.height
         << "); text = '" << m_text << "'>";
    return text.str();
}

// Editing

bool UITextView::canBecomeFirstResponder() const { return m_editable && window() != nullptr; }

bool UITextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto keepAlive = sharedAs<UITextView>();
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this))
        return false;
    {
        // The input that gives up first responder for this view leaves the keyboard up.
        qv::UIKeyboard::Handover handover;
        if (!UIScrollView::becomeFirstResponder())
            return false;
    }
    // Set before changed(), so the caret becomes visible in that layout, and only after the base
    // class has accepted, so a refusal leaves the view out of editing.
    m_editing = true;
    m_selectedRange = qv::clampedRange(m_selectedRange, qv::utf16Length(m_text));
    changed();
    qv::UIKeyboard::shared().showForResponder(keepAlive, *this);
    if (auto d = delegate())
        d->textViewDidBeginEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidBeginEditingNotification, keepAlive);
    return true;
}

bool UITextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return UIScrollView::resignFirstResponder();
    auto keepAlive = sharedAs<UITextView>();
    if (auto d = delegate(); d && !m_forcedResign && !d->textViewShouldEndEditing(*this))
        return false;
    if (!UIScrollView::resignFirstResponder())
        return false;
    finishEditing();
    return true;
}

void UITextView::finishEditing()
{
    if (!m_editing)
        return;
    auto keepAlive = sharedAs<UITextView>();
    // Cleared before the layout, which then hides the caret, and before the callbacks, so a nested
    // call returns at the guard above.
    m_editing = false;
    changed();
    qv::UIKeyboard::shared().responderDidResign(this);
    if (auto d = delegate())
        d->textViewDidEndEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidEndEditingNotification, keepAlive);
}

void UITextView::insertText(const std::string& text)
{
    if (!m_editable)
        return;
    std::string replacement = qv::sanitisedText(text);
    // Input of NUL bytes alone ends up empty; without this return it would delete the selection.
    if (replacement.empty())
        return;
    replaceRange(m_selectedRange, std::move(replacement));
}

void UITextView::deleteBackward()
{
    if (!m_editable)
        return;
    NSRange range = qv::clampedRange(m_selectedRange, qv::utf16Length(m_text));
    // Without a selection, the character before the caret goes: a flag after 'a', caret at 5,
    // gives {1, 4} and leaves 'a'. At position 0 the range stays empty and the delegate is not
    // asked.
    if (range.length == 0)
        range = qv::composedCharacterRangeBefore(m_text, range.location);
    if (range.length == 0)
        return;
    replaceRange(range, {});
}

void UITextView::replaceRange(NSRange range, std::string replacement)
{
    auto keepAlive = sharedAs<UITextView>();
    range = qv::clampedRange(range, qv::utf16Length(m_text));
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, replacement))
        return;
    // The delegate may have rewritten the text; the edit applies to what is there now.
    range = qv::clampedRange(range, qv::utf16Length(m_text));
    m_text = qv::replacingRange(m_text, range, replacement);
    // The caret lands behind the inserted text: 'hello' with {1, 3} replaced by 'i' becomes 'hio'
    // with the caret at 2.
    m_selectedRange = { range.location + qv::utf16Length(replacement), 0 };
    changed();
    // Typing keeps the caret in view.
    if (m_editing)
        scrollRangeToVisible(m_selectedRange);
    if (auto d = delegate())
        d->textViewDidChange(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidChangeNotification, keepAlive);
}

// Touches and moves

void UITextView::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    if (m_editable && !isFirstResponder()) {
        // A tap puts the caret at the end of the text.
        m_selectedRange = { qv::utf16Length(m_text), 0 };
        becomeFirstResponder();
        return;
    }
    if (!m_editable)
        UIScrollView::touchesEnded(touches, event);
}

void UITextView::willMoveToWindow(UIWindow* newWindow)
{
    // Called while the view still has its old window; UIView's own resign in
    // propagateDidMoveToWindow comes later and would let the delegate refuse.
    UIScrollView::willMoveToWindow(newWindow);
    // A view that leaves the screen stops editing, whatever its delegate would say.
    if (!newWindow && isFirstResponder()) {
        m_forcedResign = true;
        resignFirstResponder();
        m_forcedResign = false;
    }
}

void UITextView::didMoveToSuperview()
{
    UIScrollView::didMoveToSuperview();
    ensureSubviews();
}
