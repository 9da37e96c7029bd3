/*
 * Lays out three pages side by side in a scroll view: the text field, the fill and outline
 * colours, and the font picker. Changes made by the user travel from the child controls through
 * the callbacks here to the delegate, while the setSelected methods write to the controls and do
 * not call the delegate themselves. m_selectedMode decides whether the one colour picker edits the
 * fill or the outline. Keyboard notifications resize the text field and, where needed, shift the
 * whole panel up.
 */
#include "editor/tools/text/QVTextSettingView.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/views/QVCircleView.h"
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITapGestureRecognizer.h"

std::shared_ptr<QVTextSettingView> QVTextSettingView::create(CGRect frame)
{
    auto view = std::make_shared<QVTextSettingView>(frame);
    // customInit builds nothing unless a shared_ptr already owns the view, so it runs after
    // make_shared and not in the constructor.
    view->customInit();
    return view;
}

QVTextSettingView::~QVTextSettingView() { NSNotificationCenter::defaultCenter()->removeObserver(this, "", nullptr); }

void QVTextSettingView::customInit()
{
    // The scroll view doubles as the sign that set-up is done; a second run would add the
    // observers and pages again.
    if (m_scrollView)
        return;
    auto self = sharedAs<QVTextSettingView>();
    if (!self)
        return;
    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(self, &QVTextSettingView::keyBoardWillShow, UIKeyboardWillShowNotification);
    center->addObserver(self, &QVTextSettingView::keyBoardWillHide, UIKeyboardWillHideNotification);

    const CGSize size = bounds().size;
    m_scrollView = std::make_shared<UIScrollView>(bounds());
    m_scrollView->setPagingEnabled(true);
    // Pages change through showSettingMenuWithIndex, not by swiping.
    m_scrollView->setScrollEnabled(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    addSubview(m_scrollView);

    // Leaves 10 points free on the left and 32 on the right: a panel 320 wide gets a field 278
    // wide.
    m_textView = std::make_shared<UITextView>(CGRectMake(10, 0, size.width - 42, kTextViewEditingHeight));
    m_textView->setBackgroundColor(UIColor::clearColor());
    m_textView->setDelegate(std::static_pointer_cast<UITextViewDelegate>(self));
    m_scrollView->addSubview(m_textView);

    m_colorPanel = std::make_shared<UIView>(CGRectMake(size.width, 0, size.width, size.height));
    m_colorPanel->setBackgroundColor(UIColor::clearColor());
    m_scrollView->addSubview(m_colorPanel);
    // Needs m_colorPanel in place, since the method takes its width from it and returns at once
    // without it.
    setColorPanel();

    m_fontPickerView = QVFontPickerView::create(CGRectMake(2 * size.width, 0, size.width, size.height));
    m_fontPickerView->setDelegate(std::static_pointer_cast<QVFontPickerViewDelegate>(self));
    m_fontPickerView->setSizeComponentHidden(true);
    m_scrollView->addSubview(m_fontPickerView);

    // For a panel 320 wide the pages start at 0, 320 and 640, and the content is 960 wide.
    m_scrollView->setContentSize(CGSizeMake(3 * size.width, size.height));
}

void QVTextSettingView::setColorPanel()
{
    auto self = sharedAs<QVTextSettingView>();
    if (!self || !m_colorPanel)
        return;
    const CGFloat width = m_colorPanel->bounds().size.width;

    m_colorPickerView = QVColorPickerView::create(CGRectMake(0, 0, 0, 160));
    m_colorPickerView->setDelegate(std::static_pointer_cast<QVColorPickerViewDelegate>(self));
    m_colorPickerView->setCenter(CGPointMake(width / 2 - 10, 160.0 / 2 - 5));
    m_colorPanel->addSubview(m_colorPickerView);

    // Read back from the picker because the rectangle passed in had no width; the slider takes its
    // size and place from the frame the picker really has.
    const CGRect picker = m_colorPickerView->frame();
    m_pathSlider = std::make_shared<UISlider>(CGRectMake(0, 0, picker.size.width * 0.8, 34));
    m_pathSlider->setCenter(CGPointMake(CGRectGetMidX(picker), CGRectGetMaxY(picker) + 5));
    m_pathSlider->setMinimumValue(0);
    m_pathSlider->setMaximumValue(1);
    m_pathSlider->setValue(0);
    m_pathSlider->addTarget(self, &QVTextSettingView::pathSliderDidChange, UIControlEventValueChanged);
    m_colorPanel->addSubview(m_pathSlider);

    // The discs hang on the slider's centre: with it at y 160, the outline disc spans 120 to 160
    // and the fill disc, moved up by its own height, 80 to 120.
    const CGFloat sliderY = m_pathSlider->center().y;
    m_pathCircle = std::make_shared<QVCircleView>(CGRectMake(width - 10 - 40, sliderY - 40, 40, 40));
    m_pathCircle->setRadius(0.6);
    m_pathCircle->setBorderWidth(2);
    m_pathCircle->setBorderColor(UIColor::blackColor());
    // The inside stays clear: the outline colour this disc stands for is its border colour, which
    // selectedBorderColor reads back.
    m_pathCircle->setColor(UIColor::clearColor());
    m_colorPanel->addSubview(m_pathCircle);

    CGRect fillFrame = m_pathCircle->frame();
    fillFrame.origin.y -= fillFrame.size.height;
    m_fillCircle = std::make_shared<QVCircleView>(fillFrame);
    m_fillCircle->setRadius(0.6);
    m_colorPanel->addSubview(m_fillCircle);

    // The fill disc gets tag 0 and the outline disc tag 1. Each has its own recognizer, as a
    // recognizer belongs to a single view.
    long tag = 0;
    for (const auto& disc : { m_fillCircle, m_pathCircle }) {
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->addTarget(self, &QVTextSettingView::modeViewTapped);
        disc->addGestureRecognizer(tap);
        disc->setTag(tag++);
    }
    // Comes after the picker and both discs exist, because selecting a mode also loads that disc's
    // colour into the picker.
    setSelectedMode(m_fillCircle);
}

void QVTextSettingView::setSelectedMode(const std::shared_ptr<UIView>& mode)
{
    // Tapping the selected disc again changes nothing, and null clears the selection.
    if (mode == m_selectedMode)
        return;
    if (m_selectedMode)
        m_selectedMode->setBackgroundColor(UIColor::clearColor());
    m_selectedMode = mode;
    if (m_selectedMode)
        m_selectedMode->setBackgroundColor(QVImageEditorTheme::theme()->toolbarSelectedButtonColor());
    if (!m_colorPickerView)
        return;
    // The picker takes over the colour of the disc it will now edit. The null test comes first
    // because an empty selection would otherwise equal a disc that does not exist yet, and that
    // disc would be dereferenced.
    if (m_selectedMode && m_selectedMode == m_fillCircle)
        m_colorPickerView->setColor(m_fillCircle->color());
    else if (m_selectedMode && m_selectedMode == m_pathCircle)
        m_colorPickerView->setColor(m_pathCircle->borderColor());
}

void QVTextSettingView::modeViewTapped(UIGestureRecognizer* sender)
{
    // The recognizer's view is the tapped disc itself, so setSelectedMode can compare it with the
    // two members.
    if (sender)
        setSelectedMode(sender->view());
}

// Before customInit has run, the getters here answer with empty text, null or 0, and the setters
// drop their value.
std::string QVTextSettingView::selectedText() const { return m_textView ? m_textView->text() : std::string(); }

void QVTextSettingView::setSelectedText(const std::string& text)
{
    if (m_textView)
        m_textView->setText(text);
}

std::shared_ptr<UIColor> QVTextSettingView::selectedFillColor() const
{
    return m_fillCircle ? m_fillCircle->color() : nullptr;
}

void QVTextSettingView::setSelectedFillColor(const std::shared_ptr<UIColor>& color)
{
    if (!m_fillCircle)
        return;
    m_fillCircle->setColor(color);
    // The picker follows only while the fill is being edited; otherwise it would show the fill
    // colour while still changing the outline.
    if (m_selectedMode == m_fillCircle && m_colorPickerView)
        m_colorPickerView->setColor(color);
}

std::shared_ptr<UIColor> QVTextSettingView::selectedBorderColor() const
{
    return m_pathCircle ? m_pathCircle->borderColor() : nullptr;
}

void QVTextSettingView::setSelectedBorderColor(const std::shared_ptr<UIColor>& color)
{
    if (!m_pathCircle)
        return;
    m_pathCircle->setBorderColor(color);
    // Same rule as for the fill: the picker is left alone unless the outline is selected.
    if (m_selectedMode == m_pathCircle && m_colorPickerView)
        m_colorPickerView->setColor(color);
}

double QVTextSettingView::selectedBorderWidth() const { return m_pathSlider ? m_pathSlider->value() : 0.0; }

void QVTextSettingView::setSelectedBorderWidth(double width)
{
    // The slider is set up for 0 to 1. The value is narrowed to float, so 0.1 reads back as about
    // 0.1000000015; do not compare it for equality with the double passed in.
    if (m_pathSlider)
        m_pathSlider->setValue(static_cast<float>(width));
}

std::shared_ptr<UIFont> QVTextSettingView::selectedFont() const
{
    return m_fontPickerView ? m_fontPickerView->font() : nullptr;
}

void QVTextSettingView::setSelectedFont(const std::shared_ptr<UIFont>& font)
{
    if (m_fontPickerView)
        m_fontPickerView->setFont(font);
}

// Affects how the text field and the font picker look; the selected fill colour stays in its disc.
void QVTextSettingView::setTextColor(const std::shared_ptr<UIColor>& color)
{
    if (m_fontPickerView)
        m_fontPickerView->setTextColor(color);
    if (m_textView)
        m_textView->setTextColor(color);
}

void QVTextSettingView::setFontPickerForegroundColor(const std::shared_ptr<UIColor>& color)
{
    if (m_fontPickerView)
        m_fontPickerView->setForegroundColor(color);
}

// Index 0 is the text field, 1 the colours and 2 the fonts. The caller keeps to that range, as the
// offset is computed directly from it: index 2 in a panel 320 wide scrolls to 640.
void QVTextSettingView::showSettingMenuWithIndex(int64_t index, bool animated)
{
    if (m_scrollView)
        m_scrollView->setContentOffset(CGPointMake(static_cast<CGFloat>(index) * bounds().size.width, 0), animated);
}

// Keyboard focus belongs to the text field, so the panel counts as first responder exactly while
// the field does.
bool QVTextSettingView::isFirstResponder() const { return m_textView && m_textView->isFirstResponder(); }

bool QVTextSettingView::becomeFirstResponder() { return m_textView && m_textView->becomeFirstResponder(); }

bool QVTextSettingView::resignFirstResponder() { return m_textView && m_textView->resignFirstResponder(); }

void QVTextSettingView::keyBoardWillShow(const std::shared_ptr<NSNotification>& notification)
{
    keyBoardWillChange(notification, kTextViewEditingHeight);
    // Scrolls after the field has been given its editing height, because the text at the cursor
    // may lie outside the shorter field.
    if (m_textView)
        m_textView->scrollRangeToVisible(m_textView->selectedRange());
}

void QVTextSettingView::keyBoardWillHide(const std::shared_ptr<NSNotification>& notification)
{
    // Uses the bounds, which the keyboard shift does not alter: a panel 200 high gives a field 180
    // high.
    keyBoardWillChange(notification, bounds().size.height - 20);
}

void QVTextSettingView::keyBoardWillChange(const std::shared_ptr<NSNotification>& notification, CGFloat textViewHeight)
{
    if (!notification || !m_textView)
        return;
    const auto info = UIKeyboardNotificationInfo::fromUserInfo(notification->userInfo());
    CGRect keyboard = info.frameEnd;
    // A null source view stands for window coordinates. The conversion brings the keyboard into
    // the superview's space, the one in which center() is expressed below.
    if (auto parent = superview())
        keyboard = parent->convertRectFromView(keyboard, nullptr);
    // UIKit's animation options carry the curve from bit 16 upwards, so curve 2 becomes 131072.
    // Starting from the current state lets a second notification take over smoothly from a running
    // animation.
    const uint32_t options
        = (static_cast<uint32_t>(info.animationCurve) << 16) | UIViewAnimationOptionBeginFromCurrentState;
    auto self = sharedAs<QVTextSettingView>();
    // The block holds the view strongly, so the view outlives the panel's removal until the block
    // is released.
    UIView::animateWithDuration(info.animationDuration, 0, options, [self, keyboard, textViewHeight] {
        CGRect field = self->m_textView->frame();
        field.size.height = textViewHeight;
        self->m_textView->setFrame(field);
        // From the panel's place without any shift: its frame would hold the shift of an earlier notification.
        const CGFloat unshiftedTop = self->center().y - self->bounds().size.height / 2;
        // Negative when the field's bottom would lie below the keyboard's top. With the unshifted
        // top at 200, a field height of 140 and the keyboard at 300, this is -40 and the panel
        // moves up 40 points; with the keyboard at 400 it is 60 and the panel returns to its own
        // place.
        const CGFloat overlap = keyboard.origin.y - textViewHeight - unshiftedTop;
        self->setTransform(overlap < 0 ? CGAffineTransformMakeTranslation(0, overlap) : CGAffineTransformIdentity);
    });
}

void QVTextSettingView::pathSliderDidChange(UISlider* slider)
{
    if (!slider)
        return;
    // Nothing is stored here, as the slider itself holds the width that selectedBorderWidth
    // returns.
    if (auto delegate = this->delegate())
        delegate->textSettingViewDidChangeBorderWidth(*this, slider->value());
}

void QVTextSettingView::colorPickerViewColorDidChange(QVColorPickerView&, const std::shared_ptr<UIColor>& color)
{
    // The disc is updated before the delegate is told, so a delegate that reads the selected
    // colour back gets the new one. Without a selected mode the change is dropped.
    auto delegate = this->delegate();
    if (m_selectedMode && m_selectedMode == m_fillCircle) {
        m_fillCircle->setColor(color);
        if (delegate)
            delegate->textSettingViewDidChangeFillColor(*this, color);
    } else if (m_selectedMode && m_selectedMode == m_pathCircle) {
        m_pathCircle->setBorderColor(color);
        if (delegate)
            delegate->textSettingViewDidChangeBorderColor(*this, color);
    }
}

void QVTextSettingView::fontPickerViewDidSelectFont(QVFontPickerView&, const std::shared_ptr<UIFont>& font)
{
    if (auto delegate = this->delegate())
        delegate->textSettingViewDidChangeFont(*this, font);
}

void QVTextSettingView::textViewDidChange(UITextView& textView)
{
    const std::string& text = textView.text();
    const size_t end = textView.selectedRange().end();
    // The range counts UTF-16 units, so the text is measured in the same units and not in bytes. A
    // cursor behind a final newline stands on an empty line with no character to scroll to, so
    // that case scrolls to the bottom of the content instead.
    if (end == qv::utf16Length(text) && !text.empty() && text.back() == '\n') {
        // Lays out first so that the content height below includes the new line.
        textView.layoutSubviews();
        // A one-point strip at the very bottom: content 180 high gives y 179 to 180.
        textView.scrollRectToVisible(CGRectMake(0, textView.contentSize().height - 1, 1, 1), true);
    } else {
        textView.scrollRangeToVisible(textView.selectedRange());
    }
    // Told last, once the field has been asked to scroll to the cursor.
    if (auto delegate = this->delegate())
        delegate->textSettingViewDidChangeText(*this, text);
}
