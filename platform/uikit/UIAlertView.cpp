/*
 * Builds, shows and dismisses a modal alert panel. Changes to the title, message or buttons are
 * only stored while the alert is hidden; show adds it to the shared list of shown alerts, builds
 * labels, fields and buttons from the stored state and puts the panel in a dimmed overlay on the
 * key window. While it is visible, such changes rebuild the content at once. A tap goes through
 * buttonTapped to the delegate and then to dismissWithClickedButtonIndex, which removes the
 * overlay, takes the alert off the list and uncovers the one below.
 */
#include "platform/uikit/UIAlertView.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/ShownOverlays.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WindowOverlayView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kPadding = 16;
constexpr CGFloat kTopPadding = 20;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kFieldHeight = 25;
constexpr CGFloat kFieldGap = 6;

// Ordered from oldest to newest, so the back is the alert in front. The list owns its alerts,
// which keeps a shown alert alive when its caller drops it.
std::vector<std::shared_ptr<UIAlertView>>& shownAlerts()
{
    using Shown = qv::ShownOverlays<UIAlertView>;
    return qv::PlatformContext::shared().service<Shown>(qv::PlatformService::Alerts, &Shown::reset).list();
}

std::shared_ptr<UILabel> makeLabel(const std::shared_ptr<UIFont>& font)
{
    auto label = std::make_shared<UILabel>();
    if (font)
        label->setFont(font);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setNumberOfLines(0);
    label->setTextColor(UIColor::blackColor());
    return label;
}

} // namespace

std::shared_ptr<UIAlertView> UIAlertView::initWithTitle(std::string title, std::string message,
    std::weak_ptr<UIAlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
    std::vector<std::string> otherButtonTitles)
{
    auto alert = std::make_shared<UIAlertView>();
    alert->m_title = std::move(title);
    alert->m_message = std::move(message);
    alert->m_delegate = std::move(delegate);
    // Added before the others so that it gets index 0. Without a cancel title the index stays -1
    // and the first other button gets 0.
    if (cancelButtonTitle)
        alert->m_cancelButtonIndex = alert->addButtonWithTitle(std::move(*cancelButtonTitle));
    for (auto& other : otherButtonTitles)
        alert->addButtonWithTitle(std::move(other));
    return alert;
}

// The height of 100 is provisional: buildContent replaces it with the measured one. Clipping keeps
// the edge-to-edge buttons inside the rounded corners.
UIAlertView::UIAlertView()
    : UIView(CGRectMake(0, 0, kWidth, 100))
{
    setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    layer()->setCornerRadius(7);
    setClipsToBounds(true);
}

UIAlertView::~UIAlertView() = default;

void UIAlertView::setTitle(std::string title)
{
    m_title = std::move(title);
    if (m_visible)
        buildContent();
}

void UIAlertView::setMessage(std::string message)
{
    m_message = std::move(message);
    if (m_visible)
        buildContent();
}

long UIAlertView::addButtonWithTitle(std::string title)
{
    m_buttonTitles.push_back(std::move(title));
    if (m_visible)
        buildContent();
    return static_cast<long>(m_buttonTitles.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(long index) const
{
    if (index < 0 || index >= numberOfButtons())
        return {};
    return m_buttonTitles[static_cast<size_t>(index)];
}

void UIAlertView::setCancelButtonIndex(long index)
{
    // Checked against the buttons added so far, so an index set ahead of its button becomes -1.
    m_cancelButtonIndex = index >= 0 && index < numberOfButtons() ? index : -1;
    if (m_visible)
        buildContent();
}

long UIAlertView::firstOtherButtonIndex() const
{
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != m_cancelButtonIndex)
            return i;
    return -1;
}

void UIAlertView::setAlertViewStyle(UIAlertViewStyle style)
{
    m_style = style;
    // Emptied first because ensureTextFields compares only the count: secure and plain both want
    // one field, and the old one would otherwise stay with its secure setting. Text typed so far
    // goes with the old fields.
    m_textFields.clear();
    ensureTextFields();
    if (m_visible)
        buildContent();
}

void UIAlertView::ensureTextFields()
{
    size_t wanted
        = m_style == UIAlertViewStyle::Default ? 0 : (m_style == UIAlertViewStyle::LoginAndPasswordInput ? 2 : 1);
    if (m_textFields.size() == wanted)
        return;
    m_textFields.clear();
    for (size_t i = 0; i < wanted; ++i) {
        auto field = std::make_shared<UITextField>(CGRectMake(0, 0, kWidth - 2 * kPadding, kFieldHeight));
        field->setBorderStyle(UITextBorderStyle::Line);
        bool secure = m_style == UIAlertViewStyle::SecureTextInput
            || (m_style == UIAlertViewStyle::LoginAndPasswordInput && i == 1);
        field->setSecureTextEntry(secure);
        if (m_style == UIAlertViewStyle::LoginAndPasswordInput)
            field->setPlaceholder(i == 0 ? "Login" : "Password");
        m_textFields.push_back(field);
    }
}

std::shared_ptr<UITextField> UIAlertView::textFieldAtIndex(long index)
{
    // Creates the fields ahead of show, so a caller can fill them in first; buildContent then adds
    // these same objects.
    ensureTextFields();
    if (index < 0 || index >= static_cast<long>(m_textFields.size())) {
        qv::logLine("UIAlertView: text field index " + std::to_string(index) + " is outside the bounds of the "
            + std::to_string(m_textFields.size()) + " text fields of the alert's style");
        return nullptr;
    }
    return m_textFields[static_cast<size_t>(index)];
}

std::shared_ptr<UIButton> UIAlertView::buttonAtIndex(long index) const
{
    if (!m_visible || index < 0 || index >= static_cast<long>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<size_t>(index)];
}

std::shared_ptr<UIAlertView> UIAlertView::visibleAlert()
{
    auto& alerts = shownAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

// Recreates buttons and separators from the stored titles but reuses labels and fields, so a
// rebuild does not lose what the user typed.
void UIAlertView::buildContent()
{
    for (auto& button : m_buttons)
        button->removeFromSuperview();
    for (auto& separator : m_separators)
        separator->removeFromSuperview();
    m_buttons.clear();
    m_separators.clear();
    if (!m_titleLabel) {
        m_titleLabel = makeLabel(UIFont::boldSystemFontOfSize(17));
        addSubview(m_titleLabel);
        m_messageLabel = makeLabel(UIFont::systemFontOfSize(13));
        addSubview(m_messageLabel);
    }
    m_titleLabel->setText(m_title);
    m_messageLabel->setText(m_message);
    ensureTextFields();
    for (auto& field : m_textFields)
        if (field->superview().get() != this)
            addSubview(field);

    auto delegate = m_delegate.lock();
    bool enableFirstOther = !delegate || delegate->alertViewShouldEnableFirstOtherButton(*this);
    long firstOther = firstOtherButtonIndex();
    // The alert owns its buttons and each button holds its action, so a strong pointer here would
    // form a cycle and the alert would never be freed.
    std::weak_ptr<UIAlertView> weak = sharedAs<UIAlertView>();
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::System);
        button->setTitle(m_buttonTitles[static_cast<size_t>(i)], UIControlStateNormal);
        if (auto& label = button->titleLabel()) {
            auto font = i == m_cancelButtonIndex ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17);
            if (font)
                label->setFont(font);
        }
        if (i == firstOther && !enableFirstOther)
            button->setEnabled(false);
        button->addAction(
            [weak, i](UIControl&, UIEvent*) {
                if (auto alert = weak.lock())
                    alert->buttonTapped(i);
            },
            UIControlEventTouchUpInside);
        addSubview(button);
        m_buttons.push_back(button);
        auto separator = std::make_shared<UIView>();
        separator->setBackgroundColor(UIColor::colorWithWhite(0.8, 1));
        separator->setUserInteractionEnabled(false);
        addSubview(separator);
        m_separators.push_back(separator);
    }
    // The first pass measures and the second places, with the panel's final height set in between.
    // Both run the same arithmetic, so they agree.
    CGFloat height = layoutContent(false);
    setBounds(CGRectMake(0, 0, kWidth, height));
    layoutContent(true);
}

// Lays out title, message, fields and buttons; answers the panel's height.
CGFloat UIAlertView::layoutContent(bool apply)
{
    // With apply false no frame is touched and only y advances. For example, a title 21 high, no
    // message, no fields and two buttons give 20 + 21 + 4 + 16 + 44 = 105.
    CGFloat inner = kWidth - 2 * kPadding;
    CGFloat y = kTopPadding;
    auto placeLabel = [&](const std::shared_ptr<UILabel>& label) {
        // Empty text adds neither height nor the gap of 4; the frame is still collapsed to height
        // 0 so that an earlier text's area does not linger.
        if (!label || label->text().empty()) {
            if (label && apply)
                label->setFrame(CGRectMake(kPadding, y, inner, 0));
            return;
        }
        CGSize size = label->sizeThatFits(CGSizeMake(inner, 10000));
        if (apply)
            label->setFrame(CGRectMake(kPadding, y, inner, std::ceil(size.height)));
        y += std::ceil(size.height) + 4;
    };
    placeLabel(m_titleLabel);
    placeLabel(m_messageLabel);
    for (auto& field : m_textFields) {
        y += kFieldGap;
        if (apply)
            field->setFrame(CGRectMake(kPadding, y, inner, kFieldHeight));
        y += kFieldHeight;
    }
    y += 16;

    long count = numberOfButtons();
    if (count == 2) {
        // Side by side, the cancel button on the left.
        long left = m_cancelButtonIndex == 1 ? 1 : 0;
        // Cancel at 1 gives left 1 and right 0; any other value, -1 included, keeps the order of
        // adding.
        long right = 1 - left;
        if (apply && m_buttons.size() == 2) {
            m_buttons[static_cast<size_t>(left)]->setFrame(CGRectMake(0, y, kWidth / 2, kButtonHeight));
            m_buttons[static_cast<size_t>(right)]->setFrame(CGRectMake(kWidth / 2, y, kWidth / 2, kButtonHeight));
            // There is one separator per button: side by side, the first is the line across the
            // top and the second the divider at x = 135.
            m_separators[0]->setFrame(CGRectMake(0, y, kWidth, 0.5));
            m_separators[1]->setFrame(CGRectMake(kWidth / 2, y, 0.5, kButtonHeight));
        }
        return y + kButtonHeight;
    }
    // Three buttons with cancel at 0 stack as 1, 2, 0 from the top; without a cancel button as 0,
    // 1, 2.
    std::vector<long> order;
    for (long i = 0; i < count; ++i)
        if (i != m_cancelButtonIndex)
            order.push_back(i);
    if (m_cancelButtonIndex >= 0)
        order.push_back(m_cancelButtonIndex);
    for (long index : order) {
        if (apply && static_cast<size_t>(index) < m_buttons.size()) {
            m_buttons[static_cast<size_t>(index)]->setFrame(CGRectMake(0, y, kWidth, kButtonHeight));
            m_separators[static_cast<size_t>(index)]->setFrame(CGRectMake(0, y, kWidth, 0.5));
        }
        y += kButtonHeight;
    }
    return y;
}

CGSize UIAlertView::sizeThatFits(CGSize size) const
{
    (void)size;
    return CGSizeMake(kWidth, const_cast<UIAlertView*>(this)->layoutContent(false));
}

void UIAlertView::layoutSubviews()
{
    if (m_visible)
        layoutContent(true);
}

void UIAlertView::show()
{
    auto self = sharedAs<UIAlertView>();
    if (!self || m_visible)
        return;
    auto window = UIWindow::keyWindow();
    if (!window) {
        qv::logLine("UIAlertView: no key window to show \"" + m_title + "\" in");
        return;
    }
    // Sent before m_visible is set, so a title or button the delegate changes here is only stored,
    // and the single buildContent below picks it up.
    if (auto delegate = m_delegate.lock())
        delegate->willPresentAlertView(*this);
    auto& alerts = shownAlerts();
    // Done before the push, while back() is still the older alert. That alert stays in the list,
    // and the dismissal uncovers it.
    if (!alerts.empty() && alerts.back()->m_overlay)
        alerts.back()->m_overlay->setHidden(true);
    alerts.push_back(self);
    m_visible = true;
    buildContent();
    // A new overlay for each showing: an animated dismissal leaves the old one at alpha 0.
    m_overlay = std::make_shared<qv::WindowOverlayView>();
    m_overlay->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    m_overlay->showInWindow(window);
    m_overlay->addSubview(self);
    CGRect area = m_overlay->bounds();
    setCenter(CGPointMake(CGRectGetMidX(area), CGRectGetMidY(area)));
    setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin
        | UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    // Comes after the overlay is in the window, so the field is already there when it takes the
    // focus.
    if (!m_textFields.empty())
        m_textFields.front()->becomeFirstResponder();
    if (auto delegate = m_delegate.lock())
        delegate->didPresentAlertView(*this);
}

void UIAlertView::buttonTapped(long index)
{
    if (!m_visible || m_dismissing)
        return;
    // Holds the alert through the callback, in which the delegate may dismiss it and release its
    // own pointer.
    auto self = sharedAs<UIAlertView>();
    if (auto delegate = m_delegate.lock())
        delegate->alertViewClickedButtonAtIndex(*this, index);
    // The delegate may have dismissed the alert itself.
    if (m_visible && !m_dismissing)
        dismissWithClickedButtonIndex(index, true);
}

void UIAlertView::dismissWithClickedButtonIndex(long index, bool animated)
{
    // Also ignores a second call during the fade or from inside the will-dismiss callback, so
    // did-dismiss is sent once per showing.
    if (!m_visible || m_dismissing)
        return;
    auto self = sharedAs<UIAlertView>();
    m_dismissing = true;
    if (auto delegate = m_delegate.lock())
        delegate->alertViewWillDismissWithButtonIndex(*this, index);
    for (auto& field : m_textFields)
        if (field->isFirstResponder())
            field->resignFirstResponder();
    // Holds the alert until the fade ends and past its removal from the list, so the delegate call
    // at the end still has an alert to pass.
    auto finish = [self, index] {
        if (self->m_overlay)
            self->m_overlay->removeFromSuperview();
        self->removeFromSuperview();
        self->m_overlay.reset();
        self->m_visible = false;
        self->m_dismissing = false;
        auto& alerts = shownAlerts();
        std::erase(alerts, self);
        if (!alerts.empty() && alerts.back()->m_overlay)
            alerts.back()->m_overlay->setHidden(false);
        // Sent last, with the flags cleared and the list updated, so the delegate can show this
        // alert again or another one from here.
        if (auto delegate = self->m_delegate.lock())
            delegate->alertViewDidDismissWithButtonIndex(*self, index);
    };
    // Without a fade everything is finished in place, and did-dismiss arrives before this call
    // returns.
    if (!animated || !m_overlay) {
        finish();
        return;
    }
    auto overlay = m_overlay;
    UIView::animateWithDuration(
        kDismissDuration, [overlay] { overlay->setAlpha(0); }, [finish](bool) { finish(); });
}
