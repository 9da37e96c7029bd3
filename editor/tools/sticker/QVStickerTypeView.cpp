#include "editor/tools/sticker/QVStickerTypeView.h"

#include "editor/framework/QVImageToolBase.h"
#include "editor/views/QVCircleView.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

CGPoint rectCenter(CGRect rect)
{
    return CGPointMake(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
}

} // namespace

void QVStickerTypeView::initWithImage(const std::shared_ptr<UIImage>& image, const QVImageToolBase* tool)
{
    const CGSize imageSize = image ? image->size() : CGSizeMake(0, 0);
    setFrame(CGRectMake(0, 0, imageSize.width + 2 * kMargin, imageSize.height + 2 * kMargin));

    m_imageView = std::make_shared<UIImageView>(image);
    m_imageView->setFrame(CGRectMake(0, 0, imageSize.width, imageSize.height));
    m_imageView->layer()->setBorderColor(UIColor::blackColor());
    m_imageView->layer()->setCornerRadius(3);
    m_imageView->setCenter(rectCenter(bounds()));
    addSubview(m_imageView);

    const CGRect imageFrame = m_imageView->frame();
    m_deleteButton = UIButton::buttonWithType(UIButtonType::Custom);
    if (tool)
        m_deleteButton->setImage(tool->imageForKey("deleteIconAssetsName", "btn_delete.png"), UIControlStateNormal);
    m_deleteButton->setFrame(CGRectMake(0, 0, kHandleSide, kHandleSide));
    m_deleteButton->setCenter(imageFrame.origin);
    m_deleteButton->addTarget(
        sharedAs<QVStickerTypeView>(), &QVStickerTypeView::pushedDeleteBtn, UIControlEventTouchUpInside);
    addSubview(m_deleteButton);

    m_circleView = std::make_shared<QVCircleView>(CGRectMake(0, 0, kHandleSide, kHandleSide));
    m_circleView->setCenter(
        CGPointMake(imageFrame.origin.x + imageFrame.size.width, imageFrame.origin.y + imageFrame.size.height));
    m_circleView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin);
    m_circleView->setRadius(0.7);
    m_circleView->setColor(UIColor::whiteColor());
    m_circleView->setBorderColor(UIColor::blackColor());
    m_circleView->setBorderWidth(5);
    addSubview(m_circleView);

    m_scale = 1.0;
    m_arg = 0;
    initGestures();
}

void QVStickerTypeView::initGestures()
{
    if (!m_imageView || !m_circleView)
        return;
    auto self = sharedAs<QVStickerTypeView>();
    m_imageView->setUserInteractionEnabled(true);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(self, &QVStickerTypeView::viewDidTap);
    m_imageView->addGestureRecognizer(tap);
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addTarget(self, &QVStickerTypeView::viewDidPan);
    m_imageView->addGestureRecognizer(pan);
    auto handlePan = std::make_shared<UIPanGestureRecognizer>();
    handlePan->addTarget(self, &QVStickerTypeView::circleViewDidPan);
    m_circleView->addGestureRecognizer(handlePan);
}

void QVStickerTypeView::setActiveView(ClassState& state, const std::shared_ptr<QVStickerTypeView>& view)
{
    if (view == state.activeView)
        return;
    if (state.activeView)
        state.activeView->setAvtive(false);
    state.activeView = view;
    if (view) {
        view->setAvtive(true);
        if (auto superview = view->superview())
            superview->bringSubviewToFront(view);
    }
}

void QVStickerTypeView::makeActive() { setActiveView(classState(), sharedAs<QVStickerTypeView>()); }

std::shared_ptr<UIView> QVStickerTypeView::hitTest(CGPoint point, UIEvent* event)
{
    auto view = UIView::hitTest(point, event);
    return view.get() == this ? nullptr : view;
}

void QVStickerTypeView::pushedDeleteBtn(UIButton*)
{
    auto superview = this->superview();
    if (!superview) {
        if (classState().activeView.get() == this)
            setActiveView(classState(), nullptr);
        return;
    }
    const auto& siblings = superview->subviews();
    size_t index = 0;
    while (index < siblings.size() && siblings[index].get() != this)
        ++index;
    // Only views of exactly this class count: another tool's stickers are not ours to activate.
    const Class cls = getClass();
    std::shared_ptr<QVStickerTypeView> next;
    for (size_t i = index + 1; i < siblings.size() && !next; ++i)
        if (siblings[i] && siblings[i]->getClass() == cls)
            next = std::dynamic_pointer_cast<QVStickerTypeView>(siblings[i]);
    for (size_t i = std::min(index, siblings.size()); i-- > 0 && !next;)
        if (siblings[i] && siblings[i]->getClass() == cls)
            next = std::dynamic_pointer_cast<QVStickerTypeView>(siblings[i]);
    // Hold ourselves: removal may drop the last owner.
    auto self = sharedAs<QVStickerTypeView>();
    setActiveView(classState(), next);
    removeFromSuperview();
}

void QVStickerTypeView::setAvtive(bool active)
{
    // A view that was never built has nothing to show or hide.
    if (!m_imageView)
        return;
    m_deleteButton->setHidden(!active);
    m_circleView->setHidden(!active);
    m_imageView->layer()->setBorderWidth(active && m_scale > 0 ? 1 / m_scale : 0);
}

void QVStickerTypeView::setScale(double scale)
{
    // Nothing finite to show for a non-finite or negative scale; keep the last good one.
    if (!std::isfinite(scale) || scale < 0 || !m_imageView)
        return;
    m_scale = scale;
    setTransform(CGAffineTransformIdentity);
    m_imageView->setTransform(CGAffineTransformMakeScale(scale, scale));

    const CGRect old = frame();
    const CGSize imageSize = m_imageView->image() ? m_imageView->image()->size() : CGSizeMake(0, 0);
    const CGFloat width = imageSize.width * scale + 2 * kMargin;
    const CGFloat height = imageSize.height * scale + 2 * kMargin;
    setFrame(CGRectMake(
        old.origin.x + (old.size.width - width) / 2, old.origin.y + (old.size.height - height) / 2, width, height));
    m_imageView->setCenter(rectCenter(bounds()));

    setTransform(CGAffineTransformMakeRotation(m_arg));
    // One and three points on screen whatever the scale.
    m_imageView->layer()->setBorderWidth(scale > 0 ? 1 / scale : 0);
    m_imageView->layer()->setCornerRadius(scale > 0 ? 3 / scale : 0);
}

void QVStickerTypeView::viewDidTap(UIGestureRecognizer*) { makeActive(); }

void QVStickerTypeView::viewDidPan(UIGestureRecognizer* sender)
{
    auto pan = dynamic_cast<UIPanGestureRecognizer*>(sender);
    if (!pan)
        return;
    auto superview = this->superview();
    moveWithPan(pan->state(), pan->translationInView(superview.get()));
}

void QVStickerTypeView::moveWithPan(UIGestureRecognizerState state, CGPoint translation)
{
    makeActive();
    if (state == UIGestureRecognizerState::Began)
        m_initialPoint = center();
    setCenter(CGPointMake(m_initialPoint.x + translation.x, m_initialPoint.y + translation.y));
}

void QVStickerTypeView::circleViewDidPan(UIGestureRecognizer* sender)
{
    auto pan = dynamic_cast<UIPanGestureRecognizer*>(sender);
    auto superview = this->superview();
    if (!pan || !superview)
        return;
    rotateAndScaleWithPan(pan->state(), pan->translationInView(superview.get()));
}

void QVStickerTypeView::rotateAndScaleWithPan(UIGestureRecognizerState state, CGPoint translation)
{
    auto superview = this->superview();
    if (!superview || !m_circleView)
        return;
    ClassState& classState = this->classState();
    const CGPoint centre = center();
    if (state == UIGestureRecognizerState::Began) {
        m_initialPoint = convertPointToView(m_circleView->center(), superview.get());
        const double vx = m_initialPoint.x - centre.x, vy = m_initialPoint.y - centre.y;
        classState.referenceRadius = std::hypot(vx, vy);
        classState.referenceAngle = std::atan2(vy, vx);
        m_initialArg = m_arg;
        m_initialScale = m_scale;
    }
    const double wx = m_initialPoint.x + translation.x - centre.x;
    const double wy = m_initialPoint.y + translation.y - centre.y;
    m_arg = m_initialArg + std::atan2(wy, wx) - classState.referenceAngle;
    double scale = m_scale;
    // A handle on the centre itself (a sticker without an image) gives no radius to scale by.
    if (classState.referenceRadius > 0) {
        scale = std::hypot(wx, wy) * m_initialScale / classState.referenceRadius;
        if (!(scale > kMinimumScale))
            scale = kMinimumScale;
    }
    setScale(scale);
}
