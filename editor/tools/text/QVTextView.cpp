#include "editor/tools/text/QVTextView.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/tools/text/QVTextLabel.h"
#include "editor/views/QVCircleView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr CGFloat kGreatest = std::numeric_limits<float>::max();

CGPoint rectCenter(CGRect rect)
{
    return CGPointMake(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
}

} // namespace

void QVTextView::post(const char* name, const std::shared_ptr<QVTextView>& view)
{
    // Observers run after the current event, never inside the gesture or call that caused the change.
    std::string note = name;
    std::shared_ptr<NSObject> object = view;
    dispatch_async(dispatch_get_main_queue(),
        [note, object] { NSNotificationCenter::defaultCenter()->postNotificationName(note, object); });
}

void QVTextView::setActiveTextView(const std::shared_ptr<QVTextView>& view)
{
    if (view == s_activeView)
        return;
    if (s_activeView)
        s_activeView->setAvtive(false);
    s_activeView = view;
    if (view) {
        view->setAvtive(true);
        if (auto superview = view->superview())
            superview->bringSubviewToFront(view);
    }
    post(kActiveViewDidChangeNotification, view);
}

void QVTextView::initWithTool(const QVImageToolBase* tool)
{
    setFrame(CGRectMake(0, 0, 132, 132));

    m_label = std::make_shared<QVTextLabel>();
    m_label->setTextColor(QVImageEditorTheme::sharedToolbarTextColor());
    m_label->setNumberOfLines(0);
    m_label->setBackgroundColor(UIColor::clearColor());
    m_label->layer()->setBorderColor(UIColor::blackColor());
    m_label->layer()->setCornerRadius(3);
    m_label->setFont(UIFont::systemFontOfSize(kFontSize));
    m_label->setMinimumScaleFactor(0.02);
    m_label->setAdjustsFontSizeToFitWidth(true);
    m_label->setTextAlignment(NSTextAlignment::Center);
    setText("");
    addSubview(m_label);

    const CGSize size = m_label->sizeThatFits(CGSizeMake(kGreatest, kGreatest));
    m_label->setFrame(CGRectMake(kMargin, kMargin, size.width, size.height));
    setFrame(CGRectMake(0, 0, size.width + 2 * kMargin, size.height + 2 * kMargin));

    const CGRect labelFrame = m_label->frame();
    m_deleteButton = UIButton::buttonWithType(UIButtonType::Custom);
    if (tool)
        m_deleteButton->setImage(tool->imageForKey("deleteIconAssetsName", "btn_delete.png"), UIControlStateNormal);
    m_deleteButton->setFrame(CGRectMake(0, 0, kHandleSide, kHandleSide));
    m_deleteButton->setCenter(labelFrame.origin);
    m_deleteButton->addTarget(sharedAs<QVTextView>(), &QVTextView::pushedDeleteBtn, UIControlEventTouchUpInside);
    addSubview(m_deleteButton);

    m_circleView = std::make_shared<QVCircleView>(CGRectMake(0, 0, kHandleSide, kHandleSide));
    m_circleView->setCenter(
        CGPointMake(labelFrame.origin.x + labelFrame.size.width, labelFrame.origin.y + labelFrame.size.height));
    m_circleView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin);
    m_circleView->setRadius(0.7);
    m_circleView->setColor(UIColor::whiteColor());
    m_circleView->setBorderColor(UIColor::blackColor());
    m_circleView->setBorderWidth(5);
    addSubview(m_circleView);

    m_arg = 0;
    setScale(1.0);
    initGestures();
}

void QVTextView::initGestures()
{
    if (!m_label || !m_circleView)
        return;
    auto self = sharedAs<QVTextView>();
    m_label->setUserInteractionEnabled(true);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(self, &QVTextView::viewDidTap);
    m_label->addGestureRecognizer(tap);
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addTarget(self, &QVTextView::viewDidPan);
    m_label->addGestureRecognizer(pan);
    auto handlePan = std::make_shared<UIPanGestureRecognizer>();
    handlePan->addTarget(self, &QVTextView::circleViewDidPan);
    m_circleView->addGestureRecognizer(handlePan);
}

std::shared_ptr<UIView> QVTextView::hitTest(CGPoint point, UIEvent* event)
{
    auto view = UIView::hitTest(point, event);
    return view.get() == this ? nullptr : view;
}

void QVTextView::setAvtive(bool active)
{
    // A box that was never built has nothing to show or hide.
    if (!m_label)
        return;
    m_deleteButton->setHidden(!active);
    m_circleView->setHidden(!active);
    m_label->layer()->setBorderWidth(active && m_scale > 0 ? 1 / m_scale : 0);
}

bool QVTextView::active() const { return m_deleteButton && !m_deleteButton->isHidden(); }

void QVTextView::setScale(double scale)
{
    // Nothing finite to show for a non-finite or negative scale; keep the last good one.
    if (!std::isfinite(scale) || scale < 0 || !m_label)
        return;
    m_scale = scale;
    setTransform(CGAffineTransformIdentity);
    m_label->setTransform(CGAffineTransformMakeScale(scale, scale));

    const CGRect old = frame();
    const CGSize labelSize = m_label->bounds().size;
    const CGFloat width = labelSize.width * scale + 2 * kMargin;
    const CGFloat height = labelSize.height * scale + 2 * kMargin;
    setFrame(CGRectMake(
        old.origin.x + (old.size.width - width) / 2, old.origin.y + (old.size.height - height) / 2, width, height));
    m_label->setCenter(rectCenter(bounds()));

    setTransform(CGAffineTransformMakeRotation(m_arg));
    // One and three points on screen whatever the scale.
    m_label->layer()->setBorderWidth(scale > 0 ? 1 / scale : 0);
    m_label->layer()->setCornerRadius(scale > 0 ? 3 / scale : 0);
}

void QVTextView::sizeToFitWithMaxWidth(double maxWidth, double lineHeight)
{
    // A limit of zero, a negative one or none at all gives no usable fit: the box stays as it was.
    if (!m_label || !std::isfinite(maxWidth) || !std::isfinite(lineHeight) || maxWidth <= 0 || lineHeight <= 0)
        return;
    setTransform(CGAffineTransformIdentity);
    m_label->setTransform(CGAffineTransformIdentity);
    const CGSize size = m_label->sizeThatFits(CGSizeMake(maxWidth / kWrapFactor, kGreatest));
    m_label->setFrame(CGRectMake(kMargin, kMargin, size.width, size.height));

    const double width = m_label->bounds().size.width + 2 * kMargin;
    const double labelLineHeight = m_label->font()->lineHeight();
    const double scale = std::min(maxWidth / width, lineHeight / labelLineHeight);
    // A font without a line height cannot bound the line: keep the scale the box had.
    setScale(std::isfinite(scale) && scale > 0 ? scale : m_scale);
}

void QVTextView::setText(const std::string& text)
{
    if (m_textSet && text == m_text)
        return;
    m_textSet = true;
    m_text = text;
    if (m_label)
        m_label->setText(!text.empty() ? text : QVImageEditorTheme::localizedString("QVTextTool_EmptyText", "Text"));
}

std::shared_ptr<UIFont> QVTextView::font() const { return m_label ? m_label->font() : nullptr; }

void QVTextView::setFont(const std::shared_ptr<UIFont>& font)
{
    if (!m_label)
        return;
    // No face given: the system face, still at the box's size.
    m_label->setFont(font ? font->fontWithSize(kFontSize) : UIFont::systemFontOfSize(kFontSize));
}

std::shared_ptr<UIColor> QVTextView::fillColor() const { return m_label ? m_label->textColor() : nullptr; }

void QVTextView::setFillColor(std::shared_ptr<UIColor> color)
{
    if (m_label)
        m_label->setTextColor(std::move(color));
}

std::shared_ptr<UIColor> QVTextView::borderColor() const { return m_label ? m_label->outlineColor() : nullptr; }

void QVTextView::setBorderColor(std::shared_ptr<UIColor> color)
{
    if (m_label)
        m_label->setOutlineColor(std::move(color));
}

double QVTextView::borderWidth() const { return m_label ? m_label->outlineWidth() : 0; }

void QVTextView::setBorderWidth(double width)
{
    if (m_label)
        m_label->setOutlineWidth(width);
}

NSTextAlignment QVTextView::textAlignment() const
{
    return m_label ? m_label->textAlignment() : NSTextAlignment::Center;
}

void QVTextView::setTextAlignment(NSTextAlignment alignment)
{
    if (m_label)
        m_label->setTextAlignment(alignment);
}

void QVTextView::pushedDeleteBtn(UIButton*)
{
    // Hold ourselves: activation and removal may drop the last other owners.
    auto self = sharedAs<QVTextView>();
    auto superview = this->superview();
    if (!superview) {
        if (s_activeView == self)
            setActiveTextView(nullptr);
        return;
    }
    const auto siblings = superview->subviews();
    size_t index = 0;
    while (index < siblings.size() && siblings[index].get() != this)
        ++index;
    std::shared_ptr<QVTextView> next;
    for (size_t i = index + 1; i < siblings.size() && !next; ++i)
        next = std::dynamic_pointer_cast<QVTextView>(siblings[i]);
    for (size_t i = std::min(index, siblings.size()); i-- > 0 && !next;)
        next = std::dynamic_pointer_cast<QVTextView>(siblings[i]);
    setActiveTextView(next);
    removeFromSuperview();
}

void QVTextView::viewDidTap(UIGestureRecognizer*)
{
    auto self = sharedAs<QVTextView>();
    if (active())
        post(kActiveViewDidTapNotification, self);
    setActiveTextView(self);
}

void QVTextView::viewDidPan(UIGestureRecognizer* sender)
{
    auto pan = dynamic_cast<UIPanGestureRecognizer*>(sender);
    if (!pan)
        return;
    auto superview = this->superview();
    moveWithPan(pan->state(), pan->translationInView(superview.get()));
}

void QVTextView::moveWithPan(UIGestureRecognizerState state, CGPoint translation)
{
    setActiveTextView(sharedAs<QVTextView>());
    if (state == UIGestureRecognizerState::Began)
        m_initialPoint = center();
    setCenter(CGPointMake(m_initialPoint.x + translation.x, m_initialPoint.y + translation.y));
}

void QVTextView::circleViewDidPan(UIGestureRecognizer* sender)
{
    auto pan = dynamic_cast<UIPanGestureRecognizer*>(sender);
    auto superview = this->superview();
    if (!pan || !superview)
        return;
    rotateAndScaleWithPan(pan->state(), pan->translationInView(superview.get()));
}

void QVTextView::rotateAndScaleWithPan(UIGestureRecognizerState state, CGPoint translation)
{
    auto superview = this->superview();
    if (!superview || !m_circleView)
        return;
    const CGPoint centre = center();
    if (state == UIGestureRecognizerState::Began) {
        m_initialPoint = convertPointToView(m_circleView->center(), superview.get());
        const double vx = m_initialPoint.x - centre.x, vy = m_initialPoint.y - centre.y;
        s_referenceRadius = std::hypot(vx, vy);
        s_referenceAngle = std::atan2(vy, vx);
        m_initialArg = m_arg;
        m_initialScale = m_scale;
    }
    const double wx = m_initialPoint.x + translation.x - centre.x;
    const double wy = m_initialPoint.y + translation.y - centre.y;
    m_arg = m_initialArg + std::atan2(wy, wx) - s_referenceAngle;
    double scale = m_scale;
    // A handle on the centre itself gives no radius to scale by.
    if (s_referenceRadius > 0) {
        scale = std::hypot(wx, wy) * m_initialScale / s_referenceRadius;
        if (!(scale > kMinimumScale))
            scale = kMinimumScale;
    }
    setScale(scale);
}
