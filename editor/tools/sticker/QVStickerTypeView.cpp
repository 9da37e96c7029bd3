/*
 * Builds a sticker from an image view and the handles in m_handles, and turns gestures into
 * movement, rotation and scale. BoxHandles does the geometry; this code keeps the current angle
 * and scale and passes them in and out. Activation goes through the state that the subclass
 * returns from classState(). initWithImage has to come first: until then there is no image view,
 * and showing handles or scaling does nothing.
 */
#include "editor/tools/sticker/QVStickerTypeView.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"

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
    // The margin counts on both sides: with 16 points, a 100 by 60 image gives a frame of 132 by
    // 92.
    setFrame(CGRectMake(0, 0, imageSize.width + 2 * kMargin, imageSize.height + 2 * kMargin));

    m_imageView = std::make_shared<UIImageView>(image);
    m_imageView->setFrame(CGRectMake(0, 0, imageSize.width, imageSize.height));
    m_imageView->layer()->setBorderColor(UIColor::blackColor());
    m_imageView->layer()->setCornerRadius(3);
    m_imageView->setCenter(rectCenter(bounds()));
    addSubview(m_imageView);

    // The handles are placed from the image's frame, so the image must be centred before this.
    m_handles.add(sharedAs<QVStickerTypeView>(), m_imageView->frame(), tool);

    m_scale = 1.0;
    m_arg = 0;
    initGestures();
}

void QVStickerTypeView::initGestures()
{
    // Needs both the image view and the circle handle, which is why initWithImage calls this last.
    if (m_imageView && m_handles.circleView())
        m_handles.addGestures(sharedAs<QVStickerTypeView>(), *m_imageView);
}

void QVStickerTypeView::setActiveView(ClassState& state, const std::shared_ptr<QVStickerTypeView>& view)
{
    qv::BoxHandles::activate(state.activeView, view);
}

void QVStickerTypeView::makeActive() { setActiveView(classState(), sharedAs<QVStickerTypeView>()); }

std::shared_ptr<UIView> QVStickerTypeView::hitTest(CGPoint point, UIEvent* event)
{
    return qv::BoxHandles::hitOutsideMargin(*this, UIView::hitTest(point, event));
}

void QVStickerTypeView::pushedDeleteBtn(UIButton*)
{
    if (!superview()) {
        // A sticker that is already off the photo only gives up the active place, so that the
        // class state does not keep it alive.
        if (classState().activeView.get() == this)
            setActiveView(classState(), nullptr);
        return;
    }
    // Only views of exactly this class count: another tool's stickers are not ours to activate.
    const Class cls = getClass();
    auto next = std::dynamic_pointer_cast<QVStickerTypeView>(qv::BoxHandles::boxAfterDeleting(*this,
        [cls](const UIView& view) { return view.getClass() == cls && dynamic_cast<const QVStickerTypeView*>(&view); }));
    // Hold ourselves: removal may drop the last owner.
    auto self = sharedAs<QVStickerTypeView>();
    // The successor is chosen while this view is still in its superview, and may be null, which
    // leaves no sticker active.
    setActiveView(classState(), next);
    removeFromSuperview();
}

void QVStickerTypeView::setAvtive(bool active)
{
    // A view that was never built has nothing to show or hide.
    if (m_imageView)
        m_handles.setShown(active, *m_imageView, m_scale);
}

void QVStickerTypeView::setScale(double scale)
{
    // Nothing finite to show for a non-finite or negative scale; keep the last good one.
    if (!std::isfinite(scale) || scale < 0 || !m_imageView)
        return;
    m_scale = scale;
    // The natural size is handed over, not the current frame, so successive scales do not
    // compound.
    const CGSize imageSize = m_imageView->image() ? m_imageView->image()->size() : CGSizeMake(0, 0);
    qv::BoxHandles::applyScale(*this, *m_imageView, imageSize, scale, m_arg);
}

void QVStickerTypeView::viewDidTap(UIGestureRecognizer*) { makeActive(); }

void QVStickerTypeView::viewDidPan(UIGestureRecognizer* sender)
{
    if (auto drag = qv::BoxHandles::drag(sender, *this))
        moveWithPan(drag->first, drag->second);
}

void QVStickerTypeView::moveWithPan(UIGestureRecognizerState state, CGPoint translation)
{
    makeActive();
    setCenter(m_handles.movedCentre(*this, state, translation));
}

void QVStickerTypeView::circleViewDidPan(UIGestureRecognizer* sender)
{
    if (auto drag = qv::BoxHandles::drag(sender, *this))
        rotateAndScaleWithPan(drag->first, drag->second);
}

void QVStickerTypeView::rotateAndScaleWithPan(UIGestureRecognizerState state, CGPoint translation)
{
    // The reference radius and angle belong to the class, not to this view, so stickers of one
    // class share them.
    const auto turn = m_handles.turned(*this, state, translation, { m_arg, m_scale }, classState().reference);
    if (!turn)
        return;
    // The angle is stored first because setScale applies angle and scale together.
    m_arg = turn->arg;
    setScale(turn->scale);
}
