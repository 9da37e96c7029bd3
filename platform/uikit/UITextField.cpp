/*
 * Holds one line of text with a selection and shows it through its own subviews: a clipping view
 * with placeholder, label and caret, and a clear button beside it. Setters store a value and call
 * changed, which builds the subviews if needed and lays out at once. Editing follows first
 * responder status: becomeFirstResponder asks the delegate, sets m_editing and raises the
 * keyboard, and finishEditing reverses that. Typing and deleting both pass through replaceRange,
 * where the delegate can refuse. Selections count UTF-16 units although m_text is UTF-8, so
 * positions are converted before the string is cut.
 */
#include "platform/uikit/UITextField.h"

#include "platform/uikit/UITapGestureRecognizer.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/text/NSStringDrawing.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/ControlShapes.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr CGFloat kDefaultFontSize = 17;
constexpr const char* kDot = "\xE2\x80\xA2"; // U+2022

std::shared_ptr<UIColor> placeholderColor() { return UIColor::colorWithWhite(0.7, 1); }

// Each break character is replaced separately, so a carriage return with a line feed becomes two
// spaces and the length stays the same.
std::string withoutLineBreaks(std::string text)
{
    // One line only: pasted line breaks become spaces, as the device's field does.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

} // namespace

// The round grey button with a cross at the field's trailing edge.
class UITextField::ClearButton : public UIView {
public:
    // The field owns the button, so the button refers back weakly; a strong pointer would keep
    // both alive for good.
    explicit ClearButton(std::weak_ptr<UITextField> field)
        : UIView(CGRectZero)
        , m_field(std::move(field))
    {
        setBackgroundColor(UIColor::clearColor());
    }
    // Left empty so that the base class's handling does not run for these phases; the button acts
    // on the lift alone.
    void touchesBegan(const UITouchSet&, UIEvent*) override { }
    void touchesMoved(const UITouchSet&, UIEvent*) override { }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { }
    void touchesEnded(const UITouchSet& touches, UIEvent*) override
    {
        // A finger that slides off the button before lifting clears nothing.
        if (touches.empty() || !touches.front() || !pointInside(touches.front()->locationInView(this), nullptr))
            return;
        // The locked pointer also keeps the field alive while clearText calls out to delegates and
        // targets.
        if (auto field = m_field.lock())
            field->clearText();
    }
    bool overridesDrawRect() const override { return true; }
    void drawRect(CGRect) override
    {
        auto context = UIGraphicsGetCurrentContext();
        if (!context)
            return;
        CGRect circle = CGRectInset(bounds(), 2, 2);
        UIColor::colorWithWhite(0.6, 1)->setFill();
        CGContextFillEllipseInRect(context, circle);
        UIColor::whiteColor()->setStroke();
        CGContextSetLineWidth(context, 1.5);
        // Insetting by 30% on each side leaves the cross the middle 40%: a circle 16 points wide
        // gets a cross 6.4 wide.
        CGRect cross = CGRectInset(circle, circle.size.width * 0.3, circle.size.height * 0.3);
        CGContextMoveToPoint(context, CGRectGetMinX(cross), CGRectGetMinY(cross));
        CGContextAddLineToPoint(context, CGRectGetMaxX(cross), CGRectGetMaxY(cross));
        CGContextMoveToPoint(context, CGRectGetMaxX(cross), CGRectGetMinY(cross));
        CGContextAddLineToPoint(context, CGRectGetMinX(cross), CGRectGetMaxY(cross));
        CGContextStrokePath(context);
    }

private:
    std::weak_ptr<UITextField> m_field;
};

UITextField::UITextField()
    : UITextField(CGRectZero)
{
}

UITextField::UITextField(CGRect frame)
    : UIControl(frame)
    , m_font(UIFont::systemFontOfSize(kDefaultFontSize))
    , m_textColor(UIColor::blackColor())
{
    // The border is painted in drawRect, so a change of size has to repaint it rather than stretch
    // the old picture.
    setContentMode(UIViewContentMode::Redraw);
    setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
}

UITextField::~UITextField()
{
    // A field that goes away while editing takes the keyboard with it; the keyboard's observers hold their
    // targets weakly, so none of them can reach this half-destroyed object.
    if (m_editing)
        qv::UIKeyboard::shared().responderDidResign(nullptr);
}

// Content

void UITextField::setText(std::string text)
{
    // Replaces the text without asking the delegate or sending change events; those belong to
    // edits made through replaceRange and clearText.
    m_text = withoutLineBreaks(qv::sanitisedText(text));
    // Puts the caret after the last character, counted in UTF-16 units: a letter followed by an
    // emoji outside the basic plane gives 3.
    m_selectedRange = { qv::utf16Length(m_text), 0 };
    changed();
}

void UITextField::setPlaceholder(std::string placeholder)
{
    m_placeholder = withoutLineBreaks(qv::sanitisedText(placeholder));
    changed();
}

void UITextField::setFont(std::shared_ptr<UIFont> font)
{
    // Never left null, because caretRect and sizeThatFits use m_font without a check.
    m_font = font ? std::move(font) : UIFont::systemFontOfSize(kDefaultFontSize);
    changed();
}

void UITextField::setTextColor(std::shared_ptr<UIColor> color)
{
    m_textColor = color ? std::move(color) : UIColor::blackColor();
    changed();
}

void UITextField::setTextAlignment(NSTextAlignment alignment)
{
    m_textAlignment = alignment;
    changed();
}

void UITextField::setBorderStyle(UITextBorderStyle style)
{
    m_borderStyle = style;
    // changed renews the layout only; the border needs a repaint as well.
    setNeedsDisplay();
    changed();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode)
{
    m_clearButtonMode = mode;
    changed();
}

void UITextField::setSecureTextEntry(bool secure)
{
    UITextInputTraits::setSecureTextEntry(secure);
    changed();
}

void UITextField::setSelectedRange(NSRange range)
{
    // Keeps a range that reaches past the text from being stored as it is.
    m_selectedRange = qv::clampedRange(range, qv::utf16Length(m_text));
    changed();
}

// One dot per composed character, not per byte or code unit. caretRect counts the same way, and
// the two must agree or the caret would stand between the wrong dots.
std::string UITextField::displayedText() const
{
    if (!isSecureTextEntry())
        return m_text;
    std::string dots;
    for (size_t i = qv::composedCharacterCount(m_text); i > 0; --i)
        dots += kDot;
    return dots;
}

// An empty field has nothing to clear, so it hides the button in each mode, Always included.
bool UITextField::isClearButtonShown() const
{
    if (m_text.empty())
        return false;
    switch (m_clearButtonMode) {
    case UITextFieldViewMode::Never:
        return false;
    case UITextFieldViewMode::WhileEditing:
        return m_editing;
    case UITextFieldViewMode::UnlessEditing:
        return !m_editing;
    case UITextFieldViewMode::Always:
        return true;
    }
    return false;
}

// Layout

CGFloat UITextField::horizontalInset() const
{
    // The text rectangle, the clear button and sizeThatFits share this value, which keeps the
    // measured size in step with the layout.
    switch (m_borderStyle) {
    case UITextBorderStyle::None:
        return 0;
    case UITextBorderStyle::Line:
    case UITextBorderStyle::Bezel:
        return 3;
    case UITextBorderStyle::RoundedRect:
        return 7;
    }
    return 0;
}

// A rounded field of 100 by 30 without its clear button leaves 86 by 28 for text. With the button
// showing, its size and a 4-point gap come off the right.
CGRect UITextField::textRectForBounds(CGRect bounds) const
{
    CGFloat inset = horizontalInset();
    CGRect rect = CGRectInset(bounds, inset, m_borderStyle == UITextBorderStyle::None ? 0 : 1);
    if (isClearButtonShown())
        rect.size.width -= kClearButtonSize + 4;
    // A field narrower than its insets and button would otherwise get a negative width.
    rect.size.width = std::max<CGFloat>(rect.size.width, 0);
    rect.size.height = std::max<CGFloat>(rect.size.height, 0);
    return rect;
}

CGRect UITextField::clearButtonRectForBounds(CGRect bounds) const
{
    // The button sits 2 points closer to the edge than the text inset, but at least 2 points in: 5
    // for the rounded style, 2 for the others.
    CGFloat right = CGRectGetMaxX(bounds) - std::max<CGFloat>(horizontalInset() - 2, 2);
    return CGRectMake(
        right - kClearButtonSize, CGRectGetMidY(bounds) - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize);
}

// The result is in the field's own coordinates; layoutSubviews shifts it into the clipping view.
// It has to find the same text position as the label's frame there, or the caret drifts away from
// the letters.
CGRect UITextField::caretRect() const
{
    if (!m_editing)
        return CGRectZero;
    CGRect rect = editingRectForBounds(bounds());
    std::string shown = displayedText();
    size_t caretPosition = qv::clampedRange(m_selectedRange, qv::utf16Length(m_text)).end();
    if (isSecureTextEntry()) {
        // One dot (one UTF-16 unit) per composed character before the caret.
        std::string before = m_text.substr(0, qv::utf8OffsetOfUtf16(m_text, caretPosition));
        // For a letter, an emoji of two units and another letter, a caret at unit 3 has two
        // composed characters before it and so stands after the second dot.
        caretPosition = qv::composedCharacterCount(before);
    }
    // Measured left-aligned from 0; the field's alignment is added below as origin.
    auto caret = qv::caretInText(shown, caretPosition, m_font, NSTextAlignment::Left, 0);
    CGFloat textWidth = caret.textSize.width;
    CGFloat width = rect.size.width;
    CGFloat origin = 0;
    if (textWidth + kCaretWidth > width) {
        // Text too wide for the field is shifted left until its end, with the caret behind it,
        // meets the right edge. Width 100 and text 150 give -50 less the caret's width.
        origin = width - kCaretWidth - textWidth;
    } else {
        switch (m_textAlignment) {
        case NSTextAlignment::Center:
            origin = (width - textWidth) / 2;
            break;
        case NSTextAlignment::Right:
            origin = width - textWidth;
            break;
        default:
            break;
        }
    }
    // A caret in the part that is scrolled out of sight is held at the visible edge.
    CGFloat x = std::clamp<CGFloat>(origin + caret.rect.origin.x, 0, std::max<CGFloat>(width - kCaretWidth, 0));
    CGFloat lineHeight = m_font->lineHeight();
    return CGRectMake(rect.origin.x + x, rect.origin.y + (rect.size.height - lineHeight) / 2, kCaretWidth, lineHeight);
}

// addSubview needs the field's shared pointer, which does not exist during construction. Hence
// this is tried from several places and does nothing until the field has an owner; m_clipView
// being set marks the work as done.
void UITextField::ensureSubviews()
{
    if (m_clipView || weak_from_this().expired())
        return;
    m_clipView = std::make_shared<UIView>(CGRectZero);
    m_clipView->setClipsToBounds(true);
    // Touches on the text should reach the field itself, which starts editing.
    m_clipView->setUserInteractionEnabled(false);
    m_clipView->setBackgroundColor(UIColor::clearColor());
    m_placeholderLabel = std::make_shared<UILabel>(CGRectZero);
    m_placeholderLabel->setBackgroundColor(UIColor::clearColor());
    m_label = std::make_shared<UILabel>(CGRectZero);
    m_label->setBackgroundColor(UIColor::clearColor());
    m_caret = std::make_shared<UIView>(CGRectZero);
    m_caret->setUserInteractionEnabled(false);
    // The order added is the order drawn, so the caret comes last to lie above the text.
    m_clipView->addSubview(m_placeholderLabel);
    m_clipView->addSubview(m_label);
    m_clipView->addSubview(m_caret);
    addSubview(m_clipView);
    // Added to the field and not to the clipping view, which takes no touches and ends short of
    // the button.
    m_clearButton = std::make_shared<ClearButton>(sharedAs<UITextField>());
    addSubview(m_clearButton);
}

// Lays out immediately instead of waiting for the next pass, so delegates and targets called
// afterwards find the label and caret up to date.
void UITextField::changed()
{
    ensureSubviews();
    setNeedsLayout();
    layoutIfNeeded();
}

void UITextField::layoutSubviews()
{
    ensureSubviews();
    // Still without a shared owner, so there is nothing to place yet.
    if (!m_clipView)
        return;
    CGRect bounds = this->bounds();
    CGRect textRect = m_editing ? editingRectForBounds(bounds) : textRectForBounds(bounds);
    m_clipView->setFrame(textRect);
    CGRect inner = CGRectMake(0, 0, textRect.size.width, textRect.size.height);

    std::string shown = displayedText();
    m_label->setText(shown);
    m_label->setFont(m_font);
    m_label->setTextColor(m_textColor);
    m_label->setHidden(shown.empty());
    TextAttributes attributes;
    attributes.font = m_font;
    CGFloat textWidth = sizeWithAttributes(shown, attributes).width;
    // The same test as in caretRect, with the width of the text as shown, dots included. Change
    // both together.
    if (m_editing && textWidth + kCaretWidth > inner.size.width) {
        // Editing a text wider than the field shows its end, where the caret is.
        m_label->setLineBreakMode(NSLineBreakMode::ByClipping);
        m_label->setTextAlignment(NSTextAlignment::Left);
        // The label starts left of the clipping view and ends exactly at its right edge. With 100
        // points inside and a text of 150 it starts at -50 less the caret's width.
        m_label->setFrame(
            CGRectMake(inner.size.width - kCaretWidth - textWidth, 0, textWidth + kCaretWidth, inner.size.height));
    } else {
        // An ellipsis would hide characters the user is editing, so truncation is kept for a field
        // at rest.
        m_label->setLineBreakMode(m_editing ? NSLineBreakMode::ByClipping : NSLineBreakMode::ByTruncatingTail);
        m_label->setTextAlignment(m_textAlignment);
        m_label->setFrame(inner);
    }

    m_placeholderLabel->setText(m_placeholder);
    m_placeholderLabel->setFont(m_font);
    m_placeholderLabel->setTextColor(placeholderColor());
    m_placeholderLabel->setTextAlignment(m_textAlignment);
    m_placeholderLabel->setHidden(!isPlaceholderShown());
    CGRect placeholderRect = placeholderRectForBounds(bounds);
    // placeholderRectForBounds answers in the field's coordinates, while the label lives in the
    // clipping view.
    m_placeholderLabel->setFrame(CGRectOffset(placeholderRect, -textRect.origin.x, -textRect.origin.y));

    m_caret->setHidden(!m_editing);
    m_caret->setBackgroundColor(tintColor());
    if (m_editing)
        m_caret->setFrame(CGRectOffset(caretRect(), -textRect.origin.x, -textRect.origin.y));

    m_clearButton->setHidden(!isClearButtonShown());
    m_clearButton->setFrame(clearButtonRectForBounds(bounds));
}

// Ignores the size offered and reports what one line needs. Room for the clear button is included
// in each mode except Never, so the size does not jump when the button appears. An empty field is
// measured by its placeholder, and never lower than the font's line height.
CGSize UITextField::sizeThatFits(CGSize) const
{
    TextAttributes attributes;
    attributes.font = m_font;
    CGSize text = sizeWithAttributes(m_text.empty() ? m_placeholder : displayedText(), attributes);
    CGFloat inset = horizontalInset();
    CGFloat clear = m_clearButtonMode == UITextFieldViewMode::Never ? 0 : kClearButtonSize + 4;
    return { std::ceil(text.width + 2 * inset + clear + kCaretWidth),
        std::ceil(std::max(text.height, m_font->lineHeight()) + (m_borderStyle == UITextBorderStyle::None ? 0 : 2)) };
}

// Paints the border and its fill; the text is drawn by the subviews above. Insetting by half a
// point keeps a 1-point line wholly inside the bounds.
void UITextField::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    CGRect bounds = this->bounds();
    switch (m_borderStyle) {
    case UITextBorderStyle::None:
        break;
    case UITextBorderStyle::Line:
        UIColor::blackColor()->setStroke();
        CGContextStrokeRectWithWidth(context, CGRectInset(bounds, 0.5, 0.5), 1);
        break;
    case UITextBorderStyle::Bezel:
        UIColor::colorWithWhite(0.6, 1)->setStroke();
        CGContextStrokeRectWithWidth(context, CGRectInset(bounds, 0.5, 0.5), 1);
        // A darker line over the top edge of the frame gives the sunken look.
        UIColor::colorWithWhite(0.3, 1)->setStroke();
        CGContextSetLineWidth(context, 1);
        CGContextMoveToPoint(context, 0, 0.5);
        CGContextAddLineToPoint(context, bounds.size.width, 0.5);
        CGContextStrokePath(context);
        break;
    case UITextBorderStyle::RoundedRect:
        // The rounded field is white unless a background colour shows through the view itself.
        if (!backgroundColor())
            UIColor::whiteColor()->setFill();
        else
            UIColor::clearColor()->setFill();
        qv::addRoundedRectPath(context, CGRectInset(bounds, 0.5, 0.5), 5);
        CGContextFillPath(context);
        UIColor::colorWithWhite(0.8, 1)->setStroke();
        CGContextSetLineWidth(context, 1);
        // Filling uses up the current path, so it has to be built again for the outline.
        qv::addRoundedRectPath(context, CGRectInset(bounds, 0.5, 0.5), 5);
        CGContextStrokePath(context);
        break;
    }
}

std::string UITextField::description() const
{
    std::ostringstream text;
    CGRect f = frame();
    text << "<UITextField; frame = (" << f.origin.x << " " << f.origin.y << "; " << f.size.width << " " << f.size.height
         << "); text = '" << m_text << "'>";
    return text.str();
}

// Editing

bool UITextField::canBecomeFirstResponder() const { return isEnabled() && window() != nullptr; }

// The order matters: the delegate may refuse before anything changes, the state is set once the
// base class has agreed, and the keyboard comes last, after delegate, targets and observers have
// been told.
bool UITextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // Callbacks below may drop the last outside reference to the field.
    auto keepAlive = sharedAs<UITextField>();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this))
        return false;
    {
        // The input that gives up first responder for this field leaves the keyboard up.
        qv::UIKeyboard::Handover handover;
        if (!UIControl::becomeFirstResponder())
            return false;
    }
    m_editing = true;
    if (m_clearsOnBeginEditing)
        m_text.clear();
    // Set after the optional clearing, so the caret is at 0 in an emptied field and otherwise at
    // the end.
    m_selectedRange = { qv::utf16Length(m_text), 0 };
    changed();
    if (auto d = delegate())
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidBeginEditingNotification, keepAlive);
    // The delegate or a target may have ended editing already.
    if (isFirstResponder())
        qv::UIKeyboard::shared().showForResponder(keepAlive, *this);
    return true;
}

bool UITextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return UIControl::resignFirstResponder();
    auto keepAlive = sharedAs<UITextField>();
    // m_forcedResign skips the delegate's veto for a field that is being disabled or leaving its
    // window.
    if (auto d = delegate(); d && !m_forcedResign && !d->textFieldShouldEndEditing(*this))
        return false;
    if (!UIControl::resignFirstResponder())
        return false;
    finishEditing();
    return true;
}

// The m_editing check makes a second call harmless, and clearing the flag before the callbacks
// means one that comes back here returns at once. The layout then hides the caret and puts the
// resting text back before the delegate hears of it.
void UITextField::finishEditing()
{
    if (!m_editing)
        return;
    auto keepAlive = sharedAs<UITextField>();
    m_editing = false;
    changed();
    qv::UIKeyboard::shared().responderDidResign(this);
    if (auto d = delegate())
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidEndEditingNotification, keepAlive);
}

void UITextField::insertText(const std::string& text)
{
    auto keepAlive = sharedAs<UITextField>();
    // A line break on its own is the Return key and never enters the text; breaks inside longer
    // text become spaces further down.
    if (text == "\n" || text == "\r" || text == "\r\n") {
        bool shouldReturn = true;
        if (auto d = delegate())
            shouldReturn = d->textFieldShouldReturn(*this);
        if (!shouldReturn)
            return;
        // Only a field whose Return someone listens for closes the keyboard by itself.
        bool listened = (allControlEvents() & UIControlEventEditingDidEndOnExit) != 0;
        // The listeners were looked up before this call because an action may add or remove
        // targets.
        sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        if (listened)
            resignFirstResponder();
        return;
    }
    // Input that sanitising reduces to nothing is dropped here; passed on, it would delete the
    // selection.
    std::string replacement = withoutLineBreaks(qv::sanitisedText(text));
    if (replacement.empty())
        return;
    replaceRange(m_selectedRange, std::move(replacement));
}

void UITextField::deleteBackward()
{
    NSRange range = qv::clampedRange(m_selectedRange, qv::utf16Length(m_text));
    // With no selection the whole composed character before the caret goes, so an emoji of two
    // units is removed in one step. If there is none, the method ends without asking the delegate
    // or sending events.
    if (range.length == 0)
        range = qv::composedCharacterRangeBefore(m_text, range.location);
    if (range.length == 0)
        return;
    auto keepAlive = sharedAs<UITextField>();
    replaceRange(range, {});
}

void UITextField::replaceRange(NSRange range, std::string replacement)
{
    // Clamped first so that the delegate is asked about a range that lies within the text.
    range = qv::clampedRange(range, qv::utf16Length(m_text));
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement))
        return;
    // The delegate may have rewritten the text; the edit applies to what is there now.
    range = qv::clampedRange(range, qv::utf16Length(m_text));
    // Replacing {1, 3} in "hello" with "a" gives "hao" and a caret at 2, just after the inserted
    // text.
    m_text = qv::replacingRange(m_text, range, replacement);
    m_selectedRange = { range.location + qv::utf16Length(replacement), 0 };
    changed();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter()->postNotificationName(
        UITextFieldTextDidChangeNotification, sharedAs<UITextField>());
}

// Clearing a field at rest first starts editing, and stops if that is refused.
void UITextField::clearText()
{
    auto keepAlive = sharedAs<UITextField>();
    if (!m_editing && !becomeFirstResponder())
        return;
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this))
        return;
    // Beginning to edit, or the delegate, may already have emptied the text; no change is
    // announced then.
    if (m_text.empty())
        return;
    m_text.clear();
    m_selectedRange = {};
    changed();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, keepAlive);
}

// Touches and moves

void UITextField::endTrackingWithTouch(UITouch* touch, UIEvent* event)
{
    UIControl::endTrackingWithTouch(touch, event);
    // Editing starts when the finger lifts inside the field, not when it goes down.
    if (isTouchInside() && !isFirstResponder())
        becomeFirstResponder();
}

void UITextField::setEnabled(bool enabled)
{
    UIControl::setEnabled(enabled);
    if (!enabled && isFirstResponder()) {
        // A disabled field must not keep the keyboard, whatever its delegate answers. The flag is
        // set just for this call, so later requests are put to the delegate again.
        m_forcedResign = true;
        resignFirstResponder();
        m_forcedResign = false;
    }
}

void UITextField::willMoveToWindow(UIWindow* newWindow)
{
    UIControl::willMoveToWindow(newWindow);
    // A field that leaves the screen stops editing, whatever its delegate would say.
    if (!newWindow && isFirstResponder()) {
        m_forcedResign = true;
        resignFirstResponder();
        m_forcedResign = false;
    }
}

void UITextField::didMoveToSuperview()
{
    UIControl::didMoveToSuperview();
    // A field that no setter has touched since construction gets its subviews here.
    ensureSubviews();
}

// Holds back single taps with one finger, since such a tap is what starts editing. Double taps,
// taps with several fingers and other kinds of recogniser may begin.
bool UITextField::allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const
{
    auto* tap = dynamic_cast<const UITapGestureRecognizer*>(&recognizer);
    return !(tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1);
}
