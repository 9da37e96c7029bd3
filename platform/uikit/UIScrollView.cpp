/*
 * Scrolls content by moving the origin of the view's bounds, driven by a pan, by frame callbacks
 * while decelerating, and by UIView animations. A drag runs from handlePan through beginDragging
 * to endDragging, which picks a target for startMotion; motionFrame then closes the distance. A
 * pinch goes through applyZoom, which scales the delegate's zoom view and moves the offset to
 * match. These moves share moveContentTo, while setBounds treats a new origin as a jump and stops
 * a deceleration. ensureRecognizers attaches the gestures once the view has a shared pointer.
 */
#include "platform/uikit/UIScrollView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The scroll view's drag: a pan that also remembers where the fingers came down, so the scroll view can tell the
// direction of the first movement when it decides whether to take the drag.
class ScrollPanGestureRecognizer final : public UIPanGestureRecognizer {
public:
    // The inherited translation is zero at the moment the pan begins, so it can't show the
    // direction; this one counts from the touch-down point and includes the hysteresis.
    CGPoint movementSinceTouchDown() const
    {
        CGPoint c = centroid();
        return { c.x - m_down.x, c.y - m_down.y };
    }
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override
    {
        UIPanGestureRecognizer::touchesBegan(touches, event);
        // When all fingers are new, or the gesture has left Possible, the count starts again here.
        // A finger added while still Possible shifts the point, so the movement so far is kept.
        if (numberOfTouches() == touches.size() || state() != UIGestureRecognizerState::Possible)
            m_down = centroid();
        else
            m_down = rebased(m_down);
        m_lastCentroid = centroid();
    }
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override
    {
        m_lastCentroid = centroid();
        UIPanGestureRecognizer::touchesMoved(touches, event);
    }
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override
    {
        UIPanGestureRecognizer::touchesEnded(touches, event);
        if (numberOfTouches() > 0)
            m_down = rebased(m_down);
    }

private:
    // A finger landing or lifting moves the centroid without any movement of the content.
    CGPoint rebased(CGPoint down)
    {
        CGPoint c = centroid();
        // With the down point at 100 and the centroid at 110, a landing finger that moves the
        // centroid to 160 puts the down point at 150, and the movement stays 10.
        CGPoint result { down.x + c.x - m_lastCentroid.x, down.y + c.y - m_lastCentroid.y };
        m_lastCentroid = c;
        return result;
    }

    CGPoint m_down {};
    CGPoint m_lastCentroid {};
};

} // namespace qv

// Lets the scroll view's own pan and pinch run together (two fingers scroll while they zoom).
class UIScrollView::GestureDelegate final : public UIGestureRecognizerDelegate {
public:
    explicit GestureDelegate(UIScrollView& owner)
        : m_owner(owner)
    {
    }
    bool gestureRecognizerShouldRecognizeSimultaneously(UIGestureRecognizer& a, UIGestureRecognizer& b) override
    {
        auto own
            = [this](const UIGestureRecognizer& r) { return &r == m_owner.m_pan.get() || &r == m_owner.m_pinch.get(); };
        // Both must belong to this scroll view; a pair with an outside recogniser gets no
        // permission from here.
        return own(a) && own(b);
    }

private:
    UIScrollView& m_owner;
};

namespace {

bool isFinite(CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// How far content follows a finger beyond its edge: about half the finger's travel at first, never more than the
// visible dimension however far the finger goes.
CGFloat rubberBand(CGFloat overshoot, CGFloat dimension)
{
    if (dimension <= 0 || overshoot <= 0)
        return 0;
    constexpr CGFloat kResistance = 0.55;
    // In a dimension of 400, an overshoot of 100 shows as about 48 and one of 1000 as about 232.
    return (1 - 1 / (overshoot * kResistance / dimension + 1)) * dimension;
}

// Zoom beyond the limits while pinching: the overshoot is damped the same way, in the scale's logarithm.
CGFloat rubberBandZoom(CGFloat raw, CGFloat minimum, CGFloat maximum)
{
    // The logarithm treats zooming in and out alike. With a maximum of 2, a raw 4 shows as about
    // 2.64; with a minimum of 1, a raw 0.5 shows as about 0.76.
    if (raw > maximum && maximum > 0)
        return maximum * std::exp(rubberBand(std::log(raw / maximum), 1));
    if (raw < minimum && raw > 0)
        return minimum * std::exp(-rubberBand(std::log(minimum / raw), 1));
    return raw;
}

bool isActive(UIGestureRecognizerState s)
{
    return s == UIGestureRecognizerState::Began || s == UIGestureRecognizerState::Changed;
}

} // namespace

UIScrollView::UIScrollView()
    : UIScrollView(CGRectZero)
{
}

UIScrollView::UIScrollView(CGRect frame)
    : UIView(frame)
    , m_gestureDelegate(std::make_shared<GestureDelegate>(*this))
{
    setClipsToBounds(true);
}

UIScrollView::~UIScrollView()
{
    // The callback holds only a weak pointer to the view, so it would stay registered with the run
    // loop, doing nothing, if it were not removed here.
    if (m_frameSource)
        qv::RunLoop::main().removeFrameCallback(m_frameSource);
}

// Content

void UIScrollView::setContentSize(CGSize size)
{
    // Negative, infinite and NaN sizes become 0, which keeps the offset limits finite. The present
    // offset is not pulled inside the new size.
    auto sane = [](CGFloat v) { return std::isfinite(v) && v > 0 ? v : 0; };
    m_contentSize = { sane(size.width), sane(size.height) };
}

void UIScrollView::setContentInset(UIEdgeInsets insets)
{
    auto sane = [](CGFloat v) { return std::isfinite(v) ? v : 0; };
    m_contentInset = { sane(insets.top), sane(insets.left), sane(insets.bottom), sane(insets.right) };
}

// Insets extend the range: a top inset of 64 lets the content rest at y -64.
CGPoint UIScrollView::minimumContentOffset() const { return { -m_contentInset.left, -m_contentInset.top }; }

CGPoint UIScrollView::maximumContentOffset() const
{
    CGPoint minimum = minimumContentOffset();
    CGSize size = bounds().size;
    // Content of 1000 with a bottom inset of 50 in a height of 480 gives a maximum of 570. Content
    // that fits would give less than the minimum, so the minimum is used; clampedOffset needs
    // this, as std::clamp requires ordered limits.
    return { std::max(minimum.x, m_contentSize.width + m_contentInset.right - size.width),
        std::max(minimum.y, m_contentSize.height + m_contentInset.bottom - size.height) };
}

CGPoint UIScrollView::clampedOffset(CGPoint offset) const
{
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    return { std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y) };
}

bool UIScrollView::canScrollHorizontally() const
{
    // With always-bounce set, the axis counts as scrollable even when the content fits; its two
    // limits are then equal, so a drag there only stretches against the edge.
    return m_scrollEnabled
        && (m_alwaysBounceHorizontal
            || m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().size.width);
}

bool UIScrollView::canScrollVertically() const
{
    return m_scrollEnabled
        && (m_alwaysBounceVertical
            || m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().size.height);
}

void UIScrollView::setBounds(CGRect bounds)
{
    // A non-finite origin is replaced by the present one, while the new size still goes through.
    if (!isFinite(bounds.origin))
        bounds.origin = this->bounds().origin;
    bool moved = bounds.origin != this->bounds().origin;
    // Only a changed origin stops the deceleration, so a plain resize lets it run on.
    if (moved)
        stopMotion();
    UIView::setBounds(bounds);
    if (moved) {
        contentOffsetDidChange();
        notifyDidScroll();
    }
}

void UIScrollView::setContentOffset(CGPoint offset)
{
    if (!isFinite(offset))
        return;
    // Setting the offset, even to where it is, stops a deceleration.
    stopMotion();
    CGRect b = bounds();
    b.origin = offset;
    setBounds(b);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated)
{
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    if (!isFinite(offset))
        return;
    stopMotion();
    if (offset == contentOffset())
        return;
    // The completion compares its token with the counter, so an animation overtaken by a newer
    // animated scroll does not report its end to the delegate.
    uint64_t token = ++m_scrollAnimation;
    std::weak_ptr<UIScrollView> weak = sharedAs<UIScrollView>();
    UIView::animateWithDuration(
        kAnimationDuration, 0, UIViewAnimationOptionCurveEaseInOut, [this, offset] { moveContentTo(offset); },
        [weak, token](bool) {
            auto self = weak.lock();
            if (!self || self->m_scrollAnimation != token)
                return;
            if (auto d = self->delegate())
                d->scrollViewDidEndScrollingAnimation(*self);
        });
}

// Calls UIView::setBounds directly, because this class's setBounds would stop the deceleration
// whose own frames arrive here. An unchanged offset returns early and the delegate hears nothing.
void UIScrollView::moveContentTo(CGPoint offset)
{
    CGRect b = bounds();
    if (b.origin == offset)
        return;
    b.origin = offset;
    UIView::setBounds(b);
    contentOffsetDidChange();
    notifyDidScroll();
}

void UIScrollView::notifyDidScroll()
{
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated)
{
    if (!isFinite(rect.origin) || !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height))
        return;
    rect = CGRectStandardize(rect);
    CGRect visible = bounds();
    CGPoint offset = visible.origin;
    // The far edge is handled first and the near edge second, so the near edge wins when the
    // rectangle is larger than the view. With 0 to 480 visible, a rectangle from 500 to 600 gives
    // 120; one from 100 to 800 first gives 320 and then 100.
    if (CGRectGetMaxX(rect) > CGRectGetMaxX(visible))
        offset.x = CGRectGetMaxX(rect) - visible.size.width;
    if (rect.origin.x < offset.x)
        offset.x = rect.origin.x;
    if (CGRectGetMaxY(rect) > CGRectGetMaxY(visible))
        offset.y = CGRectGetMaxY(rect) - visible.size.height;
    if (rect.origin.y < offset.y)
        offset.y = rect.origin.y;
    offset = clampedOffset(offset);
    if (offset != contentOffset())
        setContentOffset(offset, animated);
}

// Behaviour

// The pan stays enabled (callers may read and change it); a disabled scroll view refuses to let it begin and
// stops following it.
void UIScrollView::setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }

void UIScrollView::setDecelerationRate(CGFloat rate)
{
    if (std::isfinite(rate) && rate > 0 && rate < 1)
        m_decelerationRate = rate;
}

void UIScrollView::setCanCancelContentTouches(bool value)
{
    // An existing pan is updated here; one made later reads the stored value in ensureRecognizers.
    m_canCancelContentTouches = value;
    if (m_pan)
        m_pan->setCancelsTouchesInView(value);
}

bool UIScrollView::touchesShouldCancelInContentView(UIView*) { return true; }

bool UIScrollView::scrollToTopFromStatusBar()
{
    if (!m_scrollsToTop)
        return false;
    auto d = delegate();
    if (d && !d->scrollViewShouldScrollToTop(*this))
        return false;
    // Only the vertical offset changes. The top is the minimum offset, which is negative when
    // there is a top inset.
    CGPoint top { contentOffset().x, minimumContentOffset().y };
    std::weak_ptr<UIScrollView> weak = sharedAs<UIScrollView>();
    auto done = [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto d = self->delegate())
            d->scrollViewDidScrollToTop(*self);
    };
    stopMotion();
    UIView::animateWithDuration(
        kAnimationDuration, 0, UIViewAnimationOptionCurveEaseInOut, [this, top] { moveContentTo(top); }, done);
    return true;
}

// Recognisers

std::shared_ptr<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer()
{
    ensureRecognizers();
    return m_pan;
}

std::shared_ptr<UIPinchGestureRecognizer> UIScrollView::pinchGestureRecognizer()
{
    ensureRecognizers();
    return m_pinch;
}

// May be called again at any time: it adds what is lacking and removes a pinch that is no longer
// wanted. The getters, the zoom limit setters and the moves into a superview or window all call
// it, since the constructor can't.
void UIScrollView::ensureRecognizers()
{
    // Recognisers need the view's own shared pointer, which exists only once construction is over.
    auto self = std::dynamic_pointer_cast<UIScrollView>(weak_from_this().lock());
    if (!self)
        return;
    // The handlers capture a weak pointer, because the view owns the recognisers and a strong one
    // would form a cycle that keeps both alive.
    std::weak_ptr<UIScrollView> weak = self;
    if (!m_pan) {
        m_pan = std::make_shared<qv::ScrollPanGestureRecognizer>();
        m_pan->setDelegate(m_gestureDelegate);
        m_pan->setCancelsTouchesInView(m_canCancelContentTouches);
        m_pan->addTarget(std::weak_ptr<NSObject>(self), [weak](UIGestureRecognizer& r) {
            if (auto s = weak.lock())
                s->handlePan(static_cast<UIPanGestureRecognizer&>(r));
        });
        addGestureRecognizer(m_pan);
    }
    // A pinch is attached only while the two limits differ.
    bool zoomPossible = m_minimumZoomScale != m_maximumZoomScale;
    if (zoomPossible && !m_pinch) {
        m_pinch = std::make_shared<UIPinchGestureRecognizer>();
        m_pinch->setDelegate(m_gestureDelegate);
        m_pinch->addTarget(std::weak_ptr<NSObject>(self), [weak](UIGestureRecognizer& r) {
            if (auto s = weak.lock())
                s->handlePinch(static_cast<UIPinchGestureRecognizer&>(r));
        });
        addGestureRecognizer(m_pinch);
    } else if (!zoomPossible && m_pinch) {
        // Moving the pointer out first leaves m_pinch empty while the recogniser is being removed,
        // and the local keeps it alive until that is done.
        auto pinch = std::move(m_pinch);
        removeGestureRecognizer(pinch);
    }
}

void UIScrollView::willMoveToSuperview(UIView* newSuperview)
{
    UIView::willMoveToSuperview(newSuperview);
    ensureRecognizers();
}

void UIScrollView::didMoveToWindow()
{
    UIView::didMoveToWindow();
    ensureRecognizers();
}

bool UIScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer)
{
    // Equal limits leave nothing to zoom, and without a valid view from the delegate there is
    // nothing to scale.
    if (&recognizer == m_pinch.get())
        return m_minimumZoomScale != m_maximumZoomScale && zoomView() != nullptr;
    if (&recognizer != m_pan.get())
        return UIView::gestureRecognizerShouldBegin(recognizer);
    bool horizontal = canScrollHorizontally(), vertical = canScrollVertically();
    if (!horizontal && !vertical)
        return false;
    // A drag across the only scrolling axis is left to others (a table inside a sideways pager).
    if (horizontal != vertical) {
        // In a view that only scrolls vertically, a movement of (12, 5) is refused and (5, 12) is
        // accepted. An exact diagonal passes both tests.
        CGPoint d = static_cast<qv::ScrollPanGestureRecognizer&>(*m_pan).movementSinceTouchDown();
        if (horizontal && std::fabs(d.x) < std::fabs(d.y))
            return false;
        if (vertical && std::fabs(d.y) < std::fabs(d.x))
            return false;
    }
    // Each finger on a subview can veto the drag: first through touchesShouldCancelInContentView,
    // asked only if content touches may be cancelled, then through any control between the touched
    // view and this one. Fingers directly on the scroll view have no say.
    for (auto& touch : recognizer.trackedTouches()) {
        auto hit = touch->view();
        if (!hit || hit.get() == this)
            continue;
        if (m_canCancelContentTouches && !touchesShouldCancelInContentView(hit.get()))
            return false;
        for (auto view = hit; view && view.get() != this; view = view->superview())
            if (auto* control = dynamic_cast<UIControl*>(view.get());
                control && !control->allowsGestureRecognizerToBegin(recognizer))
                return false;
    }
    return true;
}

// Dragging

void UIScrollView::handlePan(UIPanGestureRecognizer& pan)
{
    switch (pan.state()) {
    case UIGestureRecognizerState::Began:
        beginDragging(pan);
        break;
    case UIGestureRecognizerState::Changed: {
        // Covers a drag whose start was not handled, so the fields below are set up before use.
        if (!m_dragging)
            beginDragging(pan);
        if (!m_scrollEnabled)
            break;
        CGPoint t = pan.translationInView(this);
        // Working with steps rather than the whole translation lets m_dragUnclamped be replaced in
        // mid-drag without a jump.
        CGPoint delta { t.x - m_lastTranslation.x, t.y - m_lastTranslation.y };
        m_lastTranslation = t;
        // Code moved the content during the drag: the finger carries on from there.
        if (contentOffset() != m_lastDragOffset)
            m_dragUnclamped = contentOffset();
        bool horizontal = canScrollHorizontally(), vertical = canScrollVertically();
        // Decided once, after at least 1 point of travel. A translation of (10, 3) locks the
        // vertical axis; (10, 6) is too diagonal and leaves both free for this drag.
        if (m_directionalLockEnabled && !m_lockDecided && horizontal && vertical && std::hypot(t.x, t.y) >= 1) {
            m_lockDecided = true;
            // Mostly sideways (or mostly up and down) moves stay on that axis for the rest of the drag.
            if (std::fabs(t.x) > 2 * std::fabs(t.y))
                m_lockVertical = true;
            else if (std::fabs(t.y) > 2 * std::fabs(t.x))
                m_lockHorizontal = true;
        }
        // The offset moves against the finger: 10 points to the right lower x by 10.
        if (horizontal && !m_lockHorizontal)
            m_dragUnclamped.x -= delta.x;
        if (vertical && !m_lockVertical)
            m_dragUnclamped.y -= delta.y;
        // Damping is computed from the full unclamped position at each step. Feeding the damped
        // offset back in would damp it again, and the content would not retrace its path when the
        // finger returns.
        CGPoint shown = rubberBandedOffset(m_dragUnclamped);
        if (!horizontal || m_lockHorizontal)
            shown.x = contentOffset().x;
        if (!vertical || m_lockVertical)
            shown.y = contentOffset().y;
        // Stored before the move, because the delegate may set another offset while it hears of
        // the scroll; the next step then sees the difference and carries on from that offset.
        m_lastDragOffset = shown;
        moveContentTo(shown);
        break;
    }
    case UIGestureRecognizerState::Ended:
        endDragging(pan, false);
        break;
    case UIGestureRecognizerState::Cancelled:
        endDragging(pan, true);
        break;
    default:
        break;
    }
}

void UIScrollView::beginDragging(UIPanGestureRecognizer& pan)
{
    // Catching moving content stops it where it is.
    stopMotion();
    m_tracking = true;
    m_dragging = true;
    m_lockDecided = false;
    m_lockHorizontal = false;
    m_lockVertical = false;
    m_dragUnclamped = contentOffset();
    m_lastDragOffset = contentOffset();
    m_dragStartOffset = contentOffset();
    // Taken as the baseline, so that movement from before this point is not applied to the
    // content.
    m_lastTranslation = pan.translationInView(this);
    if (auto d = delegate())
        d->scrollViewWillBeginDragging(*this);
}

CGPoint UIScrollView::rubberBandedOffset(CGPoint unclamped) const
{
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    CGSize size = bounds().size;
    // Inside the limits the value passes unchanged. Outside, it is damped beyond the edge, or held
    // at the edge when bouncing is off.
    auto axis = [this](CGFloat v, CGFloat min, CGFloat max, CGFloat dimension) {
        if (v < min)
            return m_bounces ? min - rubberBand(min - v, dimension) : min;
        if (v > max)
            return m_bounces ? max + rubberBand(v - max, dimension) : max;
        return v;
    };
    return { axis(unclamped.x, lo.x, hi.x, size.width), axis(unclamped.y, lo.y, hi.y, size.height) };
}

CGPoint UIScrollView::restingTarget(CGPoint velocity) const
{
    CGPoint current = contentOffset();
    if (m_pagingEnabled) {
        CGSize page = bounds().size;
        auto axis = [](CGFloat offset, CGFloat start, CGFloat v, CGFloat pageSize) {
            if (pageSize <= 0)
                return offset;
            CGFloat index = offset / pageSize;
            CGFloat startIndex = std::round(start / pageSize);
            // With pages of 320, a drag from 320 to 400 has index 1.25. A fast flick forward goes
            // to page 2 at 640; a slow release rounds to page 1 and returns to 320.
            CGFloat target = v > kPagingFlickVelocity ? std::ceil(index)
                : v < -kPagingFlickVelocity           ? std::floor(index)
                                                      : std::round(index);
            // One flick turns one page at most.
            target = std::clamp(target, startIndex - 1, startIndex + 1);
            return target * pageSize;
        };
        return { axis(current.x, m_dragStartOffset.x, velocity.x, page.width),
            axis(current.y, m_dragStartOffset.y, velocity.y, page.height) };
    }
    // The distance a speed v (points per ms) covers while it decays by the rate every millisecond.
    CGFloat perMs = -std::log(m_decelerationRate);
    return { current.x + velocity.x / 1000 / perMs, current.y + velocity.y / 1000 / perMs };
}

void UIScrollView::endDragging(UIPanGestureRecognizer& pan, bool cancelled)
{
    if (!m_dragging)
        return;
    m_tracking = false;
    CGPoint velocity {};
    // A cancelled drag keeps zero velocity, so it settles where it is, or on the nearest page or
    // edge.
    if (!cancelled) {
        CGPoint v = pan.velocityInView(this);
        // Content moves against the finger.
        velocity = { -v.x, -v.y };
        if (!canScrollHorizontally() || m_lockHorizontal || !std::isfinite(velocity.x))
            velocity.x = 0;
        if (!canScrollVertically() || m_lockVertical || !std::isfinite(velocity.y))
            velocity.y = 0;
    }
    CGPoint target = restingTarget(velocity);
    auto d = delegate();
    if (d) {
        CGPoint proposed = target;
        // The delegate gets the velocity in points per millisecond, so 1500 per second arrives as
        // 1.5. Its target is used if finite, and is clamped to the content afterwards like the
        // computed one.
        d->scrollViewWillEndDragging(*this, { velocity.x / 1000, velocity.y / 1000 }, proposed);
        if (isFinite(proposed))
            target = proposed;
    }
    target = clampedOffset(target);
    CGPoint current = contentOffset();
    // With less than half a point to go on both axes, no motion starts and the delegate is told
    // so.
    bool decelerate = std::fabs(target.x - current.x) >= 0.5 || std::fabs(target.y - current.y) >= 0.5;
    if (d)
        d->scrollViewDidEndDragging(*this, decelerate);
    m_dragging = false;
    if (!decelerate)
        return;
    // Back from beyond an edge, or onto a page: quicker than a free flick.
    bool outside = current != clampedOffset(current);
    CGFloat rate = (m_pagingEnabled || outside) ? UIScrollViewDecelerationRateFast : m_decelerationRate;
    // The delegate is fetched again because the calls above may have replaced it.
    if (auto d2 = delegate())
        d2->scrollViewWillBeginDecelerating(*this);
    startMotion(target, rate);
}

// Deceleration: the remaining distance shrinks by the rate every millisecond of the run loop clock.

void UIScrollView::startMotion(CGPoint target, CGFloat rate)
{
    // Start, target and time are stored once, and each frame works out its position from them, so
    // late or skipped frames do not change the path. A frame callback already registered is
    // reused.
    m_motionStart = contentOffset();
    m_motionTarget = target;
    m_motionRate = rate;
    m_motionStartTime = qv::uikit::now();
    m_decelerating = true;
    if (!m_frameSource) {
        std::weak_ptr<UIScrollView> weak = sharedAs<UIScrollView>();
        m_frameSource = qv::RunLoop::main().addFrameCallback([weak](double) {
            if (auto self = weak.lock())
                self->motionFrame();
        });
    }
}

void UIScrollView::stopMotion()
{
    m_decelerating = false;
    if (m_frameSource) {
        qv::RunLoop::main().removeFrameCallback(m_frameSource);
        m_frameSource = 0;
    }
}

void UIScrollView::motionFrame()
{
    if (!m_decelerating) {
        stopMotion();
        return;
    }
    // Holds the view alive for the rest of the frame, since the delegate could drop the last other
    // reference during the move.
    auto keep = sharedAs<UIScrollView>();
    double elapsedMs = std::max(0.0, (qv::uikit::now() - m_motionStartTime) * 1000);
    // At a rate of 0.99, about 37% of the distance is left after 100 ms. The power only approaches
    // zero, so under half a point on both axes counts as arrived and the exact target is set.
    CGFloat left = std::pow(m_motionRate, elapsedMs);
    CGPoint remaining { (m_motionTarget.x - m_motionStart.x) * left, (m_motionTarget.y - m_motionStart.y) * left };
    bool done = std::fabs(remaining.x) < 0.5 && std::fabs(remaining.y) < 0.5;
    moveContentTo(done ? m_motionTarget : CGPoint { m_motionTarget.x - remaining.x, m_motionTarget.y - remaining.y });
    // The delegate may have taken over (set the offset) while it heard of the move.
    if (!done || !m_decelerating)
        return;
    // Stopped before the delegate is told, so a new motion started from that call is not cancelled
    // here.
    stopMotion();
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(*this);
}

// Zoom

std::shared_ptr<UIView> UIScrollView::zoomView()
{
    auto d = delegate();
    if (!d)
        return nullptr;
    auto view = d->viewForZoomingInScrollView(*this);
    // Only a view inside the scroll view can be zoomed in it.
    if (!view || view.get() == this || !view->isDescendantOfView(this))
        return nullptr;
    return view;
}

CGFloat UIScrollView::clampedZoom(CGFloat scale) const
{
    // The setters do not order the limits against each other; if the minimum is above the maximum,
    // the minimum wins.
    return std::max(m_minimumZoomScale, std::min(m_maximumZoomScale, scale));
}

void UIScrollView::setMinimumZoomScale(CGFloat scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return;
    m_minimumZoomScale = scale;
    ensureRecognizers();
}

void UIScrollView::setMaximumZoomScale(CGFloat scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return;
    m_maximumZoomScale = scale;
    ensureRecognizers();
}

// Scales the zoom view, then scrolls so that anchorInView, a point in that view's own coordinates,
// appears at anchorOnScreen, measured from the visible top left corner. If the anchor lies at 200
// in the scaled content and belongs at 60 on screen, the offset becomes 140.
void UIScrollView::applyZoom(CGFloat scale, CGPoint anchorInView, CGPoint anchorOnScreen, bool clampOffset)
{
    auto view = zoomView();
    if (!view || !std::isfinite(scale) || scale <= 0)
        return;
    auto keep = sharedAs<UIScrollView>();
    CGPoint origin = view->frame().origin;
    view->setTransform(CGAffineTransformMakeScale(scale, scale));
    // The zoomed view grows from its frame's origin, as the content does.
    CGRect grown = view->frame();
    CGPoint c = view->center();
    // A scale transform grows the view about its center, which shifts the frame's origin; moving
    // the center by the difference puts the origin back.
    view->setCenter({ c.x + origin.x - grown.origin.x, c.y + origin.y - grown.origin.y });
    m_zoomScale = scale;
    // The scaled frame becomes the content size, replacing what setContentSize stored, and it must
    // be set before clampedOffset uses it.
    m_contentSize = view->frame().size;
    CGPoint anchor = view->convertPointToView(anchorInView, this);
    CGPoint offset { anchor.x - anchorOnScreen.x, anchor.y - anchorOnScreen.y };
    // A live pinch passes false and may go past the edges while bouncing is on; the other callers
    // end inside them.
    if (isFinite(offset))
        moveContentTo(clampOffset ? clampedOffset(offset) : (m_bounces ? offset : clampedOffset(offset)));
    if (auto d = delegate())
        d->scrollViewDidZoom(*this);
}

void UIScrollView::setZoomScale(CGFloat scale, bool animated)
{
    if (!std::isfinite(scale) || scale <= 0)
        return;
    scale = clampedZoom(scale);
    auto view = zoomView();
    if (!view || scale == m_zoomScale)
        return;
    stopMotion();
    // Programmatic zooms keep the middle of the visible area in place.
    CGSize size = bounds().size;
    CGPoint screen { size.width / 2, size.height / 2 };
    CGPoint offset = contentOffset();
    // Taken in the zoom view's coordinates before the scale changes, so it names the same content
    // point afterwards.
    CGPoint anchor = view->convertPointFromView({ offset.x + screen.x, offset.y + screen.y }, this);
    auto apply = [this, scale, anchor, screen] { applyZoom(scale, anchor, screen, true); };
    if (animated)
        UIView::animateWithDuration(kAnimationDuration, 0, UIViewAnimationOptionCurveEaseInOut, apply);
    else
        apply();
}

void UIScrollView::zoomToRect(CGRect rect, bool animated)
{
    rect = CGRectStandardize(rect);
    if (!isFinite(rect.origin) || !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height)
        || rect.size.width <= 0 || rect.size.height <= 0)
        return;
    auto view = zoomView();
    if (!view)
        return;
    CGSize size = bounds().size;
    // The smaller ratio makes the whole rectangle fit: 100 by 100 in a view of 320 by 480 gives
    // 3.2, not 4.8. The limits may then change that.
    CGFloat scale = clampedZoom(std::min(size.width / rect.size.width, size.height / rect.size.height));
    if (!std::isfinite(scale) || scale <= 0)
        return;
    stopMotion();
    // The rectangle is in the zoom view's coordinates, so its middle serves directly as the
    // anchor.
    CGPoint anchor { CGRectGetMidX(rect), CGRectGetMidY(rect) };
    CGPoint screen { size.width / 2, size.height / 2 };
    auto apply = [this, scale, anchor, screen] { applyZoom(scale, anchor, screen, true); };
    if (animated)
        UIView::animateWithDuration(kAnimationDuration, 0, UIViewAnimationOptionCurveEaseInOut, apply);
    else
        apply();
}

void UIScrollView::handlePinch(UIPinchGestureRecognizer& pinch)
{
    auto view = zoomView();
    if (!view)
        return;
    auto state = pinch.state();
    // An active pinch that was not set up at Began, for instance because there was no zoom view
    // then, is set up at its next change.
    if (state == UIGestureRecognizerState::Began || (isActive(state) && !m_zooming)) {
        stopMotion();
        m_zooming = true;
        m_pinchStartZoom = m_zoomScale;
        CGPoint at = pinch.locationInView(this);
        // Fixed once for the whole pinch, so rounding and edge clamping in later steps don't make
        // the anchor drift.
        m_pinchAnchor = view->convertPointFromView(at, this);
        if (auto d = delegate())
            d->scrollViewWillBeginZooming(*this, view.get());
    }
    CGPoint at = pinch.locationInView(this);
    CGPoint offset = contentOffset();
    if (isActive(state)) {
        // The content point that lay under the fingers follows them as they spread and move.
        m_pinchScreenPoint = { at.x - offset.x, at.y - offset.y };
        // The recogniser's scale counts from the fingers' distance when they came down.
        CGFloat raw = m_pinchStartZoom * pinch.scale();
        if (!std::isfinite(raw) || raw <= 0)
            return;
        CGFloat scale = m_bouncesZoom ? rubberBandZoom(raw, m_minimumZoomScale, m_maximumZoomScale) : clampedZoom(raw);
        applyZoom(scale, m_pinchAnchor, m_pinchScreenPoint, false);
        return;
    }
    // Reached when the pinch is no longer active; without a started zoom there is nothing to
    // settle or report.
    if (!m_zooming)
        return;
    m_zooming = false;
    // Back within the limits and the content, animated.
    CGFloat settled = clampedZoom(m_zoomScale);
    std::weak_ptr<UIScrollView> weak = sharedAs<UIScrollView>();
    // Settling the scale also clamps the offset through applyZoom, at the last finger position
    // stored. The other branch is for a scale already within its limits whose content lies past an
    // edge.
    if (settled != m_zoomScale) {
        m_zoomBouncing = true;
        UIView::animateWithDuration(
            kAnimationDuration, 0, UIViewAnimationOptionCurveEaseOut,
            [this, settled] { applyZoom(settled, m_pinchAnchor, m_pinchScreenPoint, true); },
            [weak](bool) {
                if (auto self = weak.lock())
                    self->m_zoomBouncing = false;
            });
    } else if (contentOffset() != clampedOffset(contentOffset())) {
        CGPoint inside = clampedOffset(contentOffset());
        UIView::animateWithDuration(
            kAnimationDuration, 0, UIViewAnimationOptionCurveEaseOut, [this, inside] { moveContentTo(inside); });
    }
    if (auto d = delegate())
        d->scrollViewDidEndZooming(*this, view.get(), m_zoomScale);
}
