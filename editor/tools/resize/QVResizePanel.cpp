/*
 * Shows the original image size and lets the user type a new one, with a chain button that ties
 * width to height. Typed text, the chain button and a changed limit all lead to setSide, which
 * applies the limit and, while chained, works out the partner side. The new size is stored nowhere
 * but in the two text fields, and imageSize parses it from there. Keyboard notices move the inner
 * panel into the part that stays visible. Construction has a fixed order: the views can be built
 * only once a shared pointer owns the panel.
 */
#include "editor/tools/resize/QVResizePanel.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolBase.h"
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Used by setLimitSize when it is given a limit that is not a number.
constexpr double kDefaultLimit = 3200;

// "%ld" of a value cut toward zero; saturates instead of overflowing on absurd limits.
std::string wholeText(double value)
{
    // The negation also catches NaN, which reads as "0" like zero and negative values.
    if (!(value > 0))
        return "0";
    // Just under 2^63, about 9.223e18, where a 64-bit long ends; a cast from beyond that is
    // undefined.
    constexpr double kLongMax = 9.2e18;
    return std::to_string(static_cast<long>(std::min(value, kLongMax)));
}

std::shared_ptr<UIFont> toolbarFont(CGFloat size)
{
    auto font = QVImageEditorTheme::sharedToolbarTextFont();
    return font ? font->fontWithSize(size) : UIFont::systemFontOfSize(size);
}

} // namespace

QVResizePanel::QVResizePanel(CGRect frame)
    : UIView(frame)
{
}

QVResizePanel::~QVResizePanel() { NSNotificationCenter::defaultCenter()->removeObserver(this, "", nullptr); }

std::shared_ptr<QVResizePanel> QVResizePanel::initWithFrame(
    CGRect frame, CGSize originalSize, const std::shared_ptr<QVImageToolBase>& tool)
{
    // Set-up runs after make_shared and not in the constructor, because sharedAs needs an owner
    // that does not exist yet during construction.
    auto panel = std::make_shared<QVResizePanel>(frame);
    panel->initWithFrame();
    // A size the panel cannot work with (negative or not a number) reads as nothing.
    auto usable = [](CGFloat side) { return std::isfinite(side) && side > 0 ? side : 0; };
    // Stored before initInfoPanelWithTool, which writes it into the label and both fields.
    panel->m_originalSize = CGSizeMake(usable(originalSize.width), usable(originalSize.height));
    panel->initInfoPanelWithTool(tool);
    return panel;
}

void QVResizePanel::initWithFrame()
{
    const CGRect frame = this->frame();
    m_infoPanel = std::make_shared<UIView>(CGRectMake(0, 0, 0.85 * frame.size.width, 180));
    if (auto color = QVImageEditorTheme::sharedToolbarColor())
        m_infoPanel->setBackgroundColor(color->colorWithAlphaComponent(0.9));
    m_infoPanel->layer()->setCornerRadius(5);
    m_infoPanel->setCenter(CGPointMake(frame.size.width / 2, frame.size.height / 2));
    // With the top and bottom margins flexible, the inner panel stays vertically centred when the
    // height changes.
    m_infoPanel->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    addSubview(m_infoPanel);

    auto self = sharedAs<QVResizePanel>();
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(self, &QVResizePanel::viewDidTap);
    tap->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self));
    addGestureRecognizer(tap);

    auto center = NSNotificationCenter::defaultCenter();
    // Showing and hiding share one handler, since the keyboard's end frame alone tells how much
    // room is left.
    center->addObserver(self, &QVResizePanel::keyBoardWillChange, UIKeyboardWillShowNotification);
    center->addObserver(self, &QVResizePanel::keyBoardWillChange, UIKeyboardWillHideNotification);
}

void QVResizePanel::initInfoPanelWithTool(const std::shared_ptr<QVImageToolBase>& tool)
{
    auto textColor = QVImageEditorTheme::sharedToolbarTextColor();
    // The rows fill the fixed height of 180: title 5 to 35, original size 35 to 85, second title
    // 90 to 120, then the button and fields, the fields from 125 to 165.
    const CGFloat w = m_infoPanel->frame().size.width;
    auto label = [&](CGRect frame, CGFloat fontSize, std::string text) {
        auto view = std::make_shared<UILabel>(frame);
        view->setBackgroundColor(UIColor::clearColor());
        view->setTextColor(textColor);
        view->setFont(toolbarFont(fontSize));
        view->setText(std::move(text));
        m_infoPanel->addSubview(view);
        return view;
    };

    auto title = label(CGRectMake(10, 5, w - 20, 30), 17,
        QVImageEditorTheme::localizedString("QVResizeTool_InfoPanelTextOriginalSize", "Original Image Size:"));
    m_originalSizeLabel = label(CGRectMake(10, CGRectGetMaxY(title->frame()), w - 20, 50), 30,
        wholeText(m_originalSize.width) + " x " + wholeText(m_originalSize.height));
    m_originalSizeLabel->setTextAlignment(NSTextAlignment::Center);
    auto newSize = label(CGRectMake(10, m_infoPanel->frame().size.height / 2, w - 20, 30), 17,
        QVImageEditorTheme::localizedString("QVResizeTool_InfoPanelTextNewSize", "New Image Size:"));
    const CGFloat b = CGRectGetMaxY(newSize->frame());

    auto self = sharedAs<QVResizePanel>();
    m_chainBtn = UIButton::buttonWithType(UIButtonType::Custom);
    m_chainBtn->setFrame(CGRectMake(0, 0, 35, 35));
    m_chainBtn->setCenter(CGPointMake(newSize->center().x, b + 25));
    if (tool) {
        m_chainBtn->setImage(tool->imageForKey("chainOffIconAssetsName", "btn_chain_off.png"), UIControlStateNormal);
        m_chainBtn->setImage(tool->imageForKey("chainOnIconAssetsName", "btn_chain_on.png"), UIControlStateSelected);
    }
    m_chainBtn->addTarget(self, &QVResizePanel::chainBtnDidPush, UIControlEventTouchUpInside);
    // The panel starts chained, so a first edit keeps the original proportions.
    m_chainBtn->setSelected(true);
    m_infoPanel->addSubview(m_chainBtn);

    auto field = [&](CGRect frame, CGFloat side) {
        auto view = std::make_shared<UITextField>(frame);
        view->setFont(toolbarFont(30));
        view->setTextColor(textColor);
        view->setTextAlignment(NSTextAlignment::Center);
        view->setKeyboardType(UIKeyboardType::NumberPad);
        view->layer()->setBorderWidth(1);
        view->layer()->setBorderColor(textColor);
        view->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self));
        view->addTarget(self, &QVResizePanel::textFieldDidChanged, UIControlEventEditingChanged);
        view->setText(wholeText(side));
        m_infoPanel->addSubview(view);
        return view;
    };
    const CGRect chain = m_chainBtn->frame();
    // The fields flank the button with a gap of 10. In an inner panel 272 wide the button spans
    // 118.5 to 153.5, the width field 8.5 to 108.5 and the height field 163.5 to 263.5.
    m_fieldW = field(CGRectMake(CGRectGetMinX(chain) - 110, b + 5, 100, 40), m_originalSize.width);
    m_fieldH = field(CGRectMake(CGRectGetMaxX(chain) + 10, b + 5, 100, 40), m_originalSize.height);
}

void QVResizePanel::setLimitSize(double limit)
{
    // Below 1 the partner side, raised to 1, would exceed the limit and the clamp would never settle.
    m_limitSize = std::isnan(limit) ? kDefaultLimit : std::max(limit, 1.0);
    // Runs the width on display through the new limit: chained fields of 4000 x 3000 under a limit
    // of 2000 become 2000 x 1500, at an original ratio of 4 to 3.
    setImageWidth(qv::floatValue(m_fieldW ? m_fieldW->text() : std::string()));
}

void QVResizePanel::setImageWidth(double width) { setSide(width, true); }

void QVResizePanel::setImageHeight(double height) { setSide(height, false); }

bool QVResizePanel::chained() const { return m_chainBtn && m_chainBtn->isSelected(); }

// Sets one side and, while chained, derives the other from the original ratio. With an original of
// 3000 x 4000 and a limit of 3200, width 3000 would need height 4000. The call then turns round
// and sets height 3200, which gives width 2400.
void QVResizePanel::setSide(double value, bool width, bool mayRecurse)
{
    if (!m_fieldW || !m_fieldH)
        return;
    auto& field = width ? m_fieldW : m_fieldH;
    auto& partner = width ? m_fieldH : m_fieldW;
    // NaN counts as 0, that is, as no usable number; a value above the limit is cut to it.
    const double side = std::isnan(value) ? 0 : std::min(value, m_limitSize);
    const double own = width ? m_originalSize.width : m_originalSize.height;
    const double other = width ? m_originalSize.height : m_originalSize.width;

    // Without both original sides there is no ratio to keep: the side changes alone.
    if (!chained() || !(own > 0 && other > 0)) {
        // A side of 0 is not written, so a field the user has just emptied stays empty for the
        // next digit.
        if (side > 0)
            field->setText(wholeText(side));
        return;
    }
    // While chained, an unusable side clears the partner, so no stale number stays beside it; the
    // field itself is left as typed.
    if (!(side > 0)) {
        partner->setText("");
        return;
    }
    // The partner does not drop below 1: for an original of 4000 x 10, width 100 would give 0.25,
    // and 1 is used.
    double partnerSide = std::max(side * other / own, 1.0);
    // The partner is too large, so it becomes the leading side, set to the limit. Passing false
    // allows only one such turn and rules out endless recursion.
    if (partnerSide > m_limitSize && mayRecurse) {
        setSide(m_limitSize, !width, false);
        return;
    }
    // This takes effect only in the turned-round call, as a first call above the limit has already
    // returned.
    partnerSide = std::min(partnerSide, m_limitSize);
    // The field being edited is written back too, so a number above the limit is replaced by the
    // limit as the user types.
    field->setText(wholeText(side));
    partner->setText(wholeText(partnerSide));
}

CGSize QVResizePanel::imageSize() const
{
    if (!m_fieldW || !m_fieldH)
        return CGSizeZero;
    return CGSizeMake(qv::floatValue(m_fieldW->text()), qv::floatValue(m_fieldH->text()));
}

void QVResizePanel::chainBtnDidPush(UIButton* sender)
{
    if (!sender)
        return;
    // Toggled first, because setSide reads the chain state from the button.
    sender->setSelected(!sender->isSelected());
    const CGSize size = imageSize();
    // The larger side leads when the chain closes: fields of 800 x 300 with an original of 4000 x
    // 3000 become 800 x 600. Equal sides go by the height.
    if (size.width > size.height)
        setImageWidth(size.width);
    else
        setImageHeight(size.height);
}

void QVResizePanel::textFieldDidChanged(UITextField* sender)
{
    if (!sender)
        return;
    if (sender == m_fieldW.get())
        setImageWidth(qv::floatValue(sender->text()));
    else if (sender == m_fieldH.get())
        setImageHeight(qv::floatValue(sender->text()));
}

// Ends editing in both fields, which closes the keyboard. Touches on controls do not get here;
// gestureRecognizerShouldReceiveTouch holds them back.
void QVResizePanel::viewDidTap(UIGestureRecognizer*) { endEditing(true); }

void QVResizePanel::keyBoardWillChange(const std::shared_ptr<NSNotification>& notification)
{
    auto superview = this->superview();
    if (!notification || !superview || !m_infoPanel)
        return;
    const auto info = UIKeyboardNotificationInfo::fromUserInfo(notification->userInfo());
    // Brought into the superview's coordinates, the same ones as the panel's frame, so that the
    // two can be compared below.
    const CGRect keyboard = superview->convertRectFromView(info.frameEnd, nullptr);
    // The animation options hold the curve from bit 16 up, so the panel moves along the keyboard's
    // own curve. Starting from the current state avoids a jump when one keyboard animation
    // interrupts another.
    const uint32_t options
        = (static_cast<uint32_t>(info.animationCurve) << 16) | UIViewAnimationOptionBeginFromCurrentState;
    std::weak_ptr<QVResizePanel> weak = sharedAs<QVResizePanel>();
    UIView::animateWithDuration(info.animationDuration, 0, options, [weak, keyboard] {
        auto self = weak.lock();
        if (!self)
            return;
        // With a frame 480 high at y 0 and the keyboard's top at 264, the centre goes to 132. A
        // top at 150 would give 75, which is held at 90, half the inner panel's height of 180.
        // With the keyboard gone, the visible part is the full 480 and the centre returns to 240.
        const CGRect frame = self->frame();
        const CGFloat visible
            = std::max<CGFloat>(0, std::min(frame.size.height, CGRectGetMinY(keyboard) - CGRectGetMinY(frame)));
        // Centred in the part above the keyboard, but never risen above the panel's top edge: on a short screen it
        // would cover the bar with OK and Back.
        const CGFloat halfHeight = self->m_infoPanel->bounds().size.height / 2;
        self->m_infoPanel->setCenter(CGPointMake(self->m_infoPanel->center().x, std::max(visible / 2, halfHeight)));
    });
}

bool QVResizePanel::textFieldShouldChangeCharactersInRange(
    UITextField& textField, NSRange, const std::string& replacementString)
{
    if (&textField != m_fieldW.get() && &textField != m_fieldH.get())
        return true;
    // An empty replacement is a deletion. It must pass before the length test below, or a full
    // field could not be shortened.
    if (replacementString.empty())
        return true;
    // In UTF-8, a byte above 0x7f belongs to a character outside ASCII, so full-width digits are
    // refused as well.
    if (std::any_of(replacementString.begin(), replacementString.end(),
            [](char c) { return static_cast<unsigned char>(c) > 0x7f; }))
        return false;
    // Measured before the change is applied: "123" may still grow, while a field that holds four
    // characters takes nothing more until some are deleted.
    if (qv::utf16Length(textField.text()) >= 4)
        return false;
    return isNumber(replacementString, textField.text().empty());
}

bool QVResizePanel::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, UITouch& touch)
{
    // Climbs from the touched view to the panel, because the touch may land on a subview inside a
    // control. Without this the panel's tap would also react to the chain button and the text
    // fields.
    for (auto view = touch.view(); view && view.get() != this; view = view->superview())
        if (std::dynamic_pointer_cast<UIControl>(view))
            return false;
    return true;
}

// Accepts ASCII digits only and bars a leading zero: into an empty field neither "0" nor "05"
// goes, while "0" typed after "12" is fine.
bool QVResizePanel::isNumber(const std::string& text, bool emptyField)
{
    if (text.empty())
        return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return !(emptyField && text.front() == '0');
}
