/*
 * Places the two handles of a box and turns drags into a new centre, angle and scale. A drag is
 * read in the superview's coordinates, then goes to movedCentre or turned, which record the start
 * at Began and work later steps from it, so Began has to come first. Neither changes the box;
 * applyScale lays out a box for a given angle and scale. The handles have to be added before the
 * gestures, or the round handle gets no drag recognizer.
 */
#include "editor/framework/BoxHandles.h"

#include "editor/framework/QVImageToolBase.h"
#include "editor/views/QVCircleView.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

CGPoint rectCenter(CGRect rect)
{
    return CGPointMake(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
}

} // namespace

void BoxHandles::add(UIView& box, CGRect contentFrame, const QVImageToolBase* tool)
{
    m_deleteButton = UIButton::buttonWithType(UIButtonType::Custom);
    if (tool)
        m_deleteButton->setImage(tool->imageForKey("deleteIconAssetsName", "btn_delete.png"), UIControlStateNormal);
    m_deleteButton->setFrame(CGRectMake(0, 0, kHandleSide, kHandleSide));
    m_deleteButton->setCenter(contentFrame.origin);
    box.addSubview(m_deleteButton);

    m_circleView = std::make_shared<QVCircleView>(CGRectMake(0, 0, kHandleSide, kHandleSide));
    m_circleView->setCenter(
        CGPointMake(contentFrame.origin.x + contentFrame.size.width, contentFrame.origin.y + contentFrame.size.height));
    // The flexible left and top margins hold the distance to the right and bottom edges. The
    // delete button needs no mask, as its corner keeps its distance from the box's origin.
    m_circleView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin);
    m_circleView->setRadius(0.7);
    m_circleView->setColor(UIColor::whiteColor());
    m_circleView->setBorderColor(UIColor::blackColor());
    m_circleView->setBorderWidth(5);
    box.addSubview(m_circleView);
}

void BoxHandles::addGestures(UIView& content, const std::shared_ptr<UIGestureRecognizer>& tap,
    const std::shared_ptr<UIGestureRecognizer>& pan, const std::shared_ptr<UIGestureRecognizer>& handlePan) const
{
    content.setUserInteractionEnabled(true);
    content.addGestureRecognizer(tap);
    content.addGestureRecognizer(pan);
    if (m_circleView)
        m_circleView->addGestureRecognizer(handlePan);
}

bool BoxHandles::isShown() const { return m_deleteButton && !m_deleteButton->isHidden(); }

void BoxHandles::setShown(bool shown, UIView& content, double scale) const
{
    if (m_deleteButton)
        m_deleteButton->setHidden(!shown);
    if (m_circleView)
        m_circleView->setHidden(!shown);
    // The content's own transform magnifies its border, so at scale 2 a width of 0.5 shows as 1
    // point.
    content.layer()->setBorderWidth(shown && scale > 0 ? 1 / scale : 0);
}

std::shared_ptr<UIView> BoxHandles::boxAfterDeleting(const UIView& box, const std::function<bool(const UIView&)>& isBox)
{
    auto superview = box.superview();
    if (!superview)
        return nullptr;
    // Subviews run from back to front: with A, box, B, C the answer is B, and A when nothing above
    // is taken.
    const auto& siblings = superview->subviews();
    size_t index = 0;
    while (index < siblings.size() && siblings[index].get() != &box)
        ++index;
    for (size_t i = index + 1; i < siblings.size(); ++i)
        if (siblings[i] && isBox(*siblings[i]))
            return siblings[i];
    for (size_t i = std::min(index, siblings.size()); i-- > 0;)
        if (siblings[i] && isBox(*siblings[i]))
            return siblings[i];
    return nullptr;
}

std::shared_ptr<UIView> BoxHandles::hitOutsideMargin(const UIView& box, std::shared_ptr<UIView> hit)
{
    return hit.get() == &box ? nullptr : hit;
}

void BoxHandles::applyScale(UIView& box, UIView& content, CGSize contentSize, double scale, double arg)
{
    // The frame is read and set with no rotation in place, because under a rotation it is the
    // bounding rectangle and sizing by it would distort the box.
    box.setTransform(CGAffineTransformIdentity);
    content.setTransform(CGAffineTransformMakeScale(scale, scale));

    const CGRect old = box.frame();
    const CGFloat width = contentSize.width * scale + 2 * kMargin;
    const CGFloat height = contentSize.height * scale + 2 * kMargin;
    // Half the size difference goes to each side, so the centre holds: a box 132 wide at x 10
    // growing to 232 moves to x -40, centre 76 both times.
    box.setFrame(CGRectMake(
        old.origin.x + (old.size.width - width) / 2, old.origin.y + (old.size.height - height) / 2, width, height));
    content.setCenter(rectCenter(box.bounds()));

    box.setTransform(CGAffineTransformMakeRotation(arg));
    // One and three points on screen whatever the scale.
    content.layer()->setBorderWidth(scale > 0 ? 1 / scale : 0);
    content.layer()->setCornerRadius(scale > 0 ? 3 / scale : 0);
}

std::optional<std::pair<UIGestureRecognizerState, CGPoint>> BoxHandles::drag(
    UIGestureRecognizer* sender, const UIView& box)
{
    auto pan = dynamic_cast<UIPanGestureRecognizer*>(sender);
    if (!pan)
        return std::nullopt;
    auto superview = box.superview();
    // Measured in the superview, whose axes stay put while the box itself turns.
    return std::make_pair(pan->state(), pan->translationInView(superview.get()));
}

CGPoint BoxHandles::movedCentre(const UIView& box, UIGestureRecognizerState state, CGPoint translation)
{
    if (state == UIGestureRecognizerState::Began)
        m_initialPoint = box.center();
    // The translation counts from the drag's start, so it is added to the stored centre; adding it
    // to the current centre would count earlier movement again.
    return CGPointMake(m_initialPoint.x + translation.x, m_initialPoint.y + translation.y);
}

std::optional<BoxHandles::Turn> BoxHandles::turned(
    const UIView& box, UIGestureRecognizerState state, CGPoint translation, Turn current, Reference& reference)
{
    auto superview = box.superview();
    if (!superview || !m_circleView)
        return std::nullopt;
    const CGPoint centre = box.center();
    if (state == UIGestureRecognizerState::Began) {
        m_initialPoint = box.convertPointToView(m_circleView->center(), superview.get());
        const double vx = m_initialPoint.x - centre.x, vy = m_initialPoint.y - centre.y;
        reference.radius = std::hypot(vx, vy);
        reference.angle = std::atan2(vy, vx);
        m_initialArg = current.arg;
        m_initialScale = current.scale;
    }
    const double wx = m_initialPoint.x + translation.x - centre.x;
    const double wy = m_initialPoint.y + translation.y - centre.y;
    // Crossing the seam of atan2 at pi shifts the result by a full turn, which is the same
    // rotation.
    Turn turn { m_initialArg + std::atan2(wy, wx) - reference.angle, current.scale };
    // A handle on the centre itself (a box without content) gives no radius to scale by.
    if (reference.radius > 0) {
        // A handle that started 100 from the centre at scale 1.5 and is now at 200 gives 3.
        turn.scale = std::hypot(wx, wy) * m_initialScale / reference.radius;
        // The negated test sends a NaN to the minimum as well.
        if (!(turn.scale > m_minimumScale))
            turn.scale = m_minimumScale;
    }
    return turn;
}

} // namespace qv
