#include "platform/uikit/UIPinchGestureRecognizer.h"

#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UITouch.h"

#include <cmath>

namespace {

bool isActive(UIGestureRecognizerState s)
{
    return s == UIGestureRecognizerState::Began || s == UIGestureRecognizerState::Changed;
}

// The first two live touches.
bool twoTouches(const UITouchSet& tracked, CGPoint& a, CGPoint& b)
{
    int found = 0;
    for (auto& t : tracked) {
        if (t->phase() == UITouchPhase::Ended || t->phase() == UITouchPhase::Cancelled)
            continue;
        (found == 0 ? a : b) = t->windowLocation();
        if (++found == 2)
            return true;
    }
    return false;
}

} // namespace

CGFloat UIPinchGestureRecognizer::currentDistance() const
{
    CGPoint a, b;
    if (!twoTouches(trackedTouches(), a, b))
        return 0;
    return std::hypot(b.x - a.x, b.y - a.y);
}

void UIPinchGestureRecognizer::setScale(CGFloat scale)
{
    if (!std::isfinite(scale))
        return;
    m_baseScale = scale;
    m_scale = scale;
    CGFloat d = currentDistance();
    if (d > 0)
        m_startDistance = d;
}

void UIPinchGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    if (numberOfTouches() > 2) {
        for (auto& t : touches)
            if (numberOfTouches() > 2)
                ignoreTouch(t);
        return;
    }
    if (numberOfTouches() == 2) {
        // A second finger: distances count from here, the scale carries on.
        m_startDistance = currentDistance();
        m_baseScale = m_scale;
        m_lastTime = qv::uikit::now();
    }
}

void UIPinchGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*)
{
    CGFloat d = currentDistance();
    if (d <= 0 || m_startDistance <= 0)
        return;
    if (state() == UIGestureRecognizerState::Possible && std::fabs(d - m_startDistance) < kHysteresis)
        return;
    CGFloat scale = m_baseScale * d / m_startDistance;
    double now = qv::uikit::now();
    if (now > m_lastTime)
        m_velocity = (scale - m_scale) / (now - m_lastTime);
    m_lastTime = now;
    m_scale = scale;
    setState(state() == UIGestureRecognizerState::Possible ? UIGestureRecognizerState::Began
                                                           : UIGestureRecognizerState::Changed);
}

void UIPinchGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*)
{
    if (numberOfTouches() >= 2)
        return;
    if (isActive(state()))
        setState(UIGestureRecognizerState::Ended);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UIPinchGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UIPinchGestureRecognizer::reset()
{
    m_startDistance = 0;
    m_baseScale = 1;
    m_scale = 1;
    m_velocity = 0;
    UIGestureRecognizer::reset();
}
