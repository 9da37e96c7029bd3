#include "platform/uikit/UIRotationGestureRecognizer.h"

#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UITouch.h"

#include <cmath>

namespace {

bool isActive(UIGestureRecognizerState s)
{
    return s == UIGestureRecognizerState::Began || s == UIGestureRecognizerState::Changed;
}

} // namespace

CGFloat UIRotationGestureRecognizer::currentAngle() const
{
    CGPoint p[2];
    int found = 0;
    for (auto& t : trackedTouches()) {
        if (t->phase() == UITouchPhase::Ended || t->phase() == UITouchPhase::Cancelled)
            continue;
        p[found++] = t->windowLocation();
        if (found == 2)
            break;
    }
    if (found < 2)
        return m_lastAngle;
    // Window y grows downwards, so a positive angle turns clockwise on screen.
    return std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
}

void UIRotationGestureRecognizer::setRotation(CGFloat rotation)
{
    if (!std::isfinite(rotation))
        return;
    m_baseRotation = rotation;
    m_accumulated = 0;
    m_rotation = rotation;
}

void UIRotationGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    if (numberOfTouches() > 2) {
        for (auto& t : touches)
            if (numberOfTouches() > 2)
                ignoreTouch(t);
        return;
    }
    if (numberOfTouches() == 2) {
        m_lastAngle = currentAngle();
        m_baseRotation = m_rotation;
        m_accumulated = 0;
        m_lastTime = qv::uikit::now();
    }
}

void UIRotationGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*)
{
    if (numberOfTouches() < 2)
        return;
    CGFloat angle = currentAngle();
    CGFloat delta = angle - m_lastAngle;
    while (delta > M_PI)
        delta -= 2 * M_PI;
    while (delta < -M_PI)
        delta += 2 * M_PI;
    m_lastAngle = angle;
    m_accumulated += delta;
    if (state() == UIGestureRecognizerState::Possible && std::fabs(m_accumulated) < kHysteresis)
        return;
    CGFloat rotation = m_baseRotation + m_accumulated;
    double now = qv::uikit::now();
    if (now > m_lastTime)
        m_velocity = (rotation - m_rotation) / (now - m_lastTime);
    m_lastTime = now;
    m_rotation = rotation;
    setState(state() == UIGestureRecognizerState::Possible ? UIGestureRecognizerState::Began
                                                           : UIGestureRecognizerState::Changed);
}

void UIRotationGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*)
{
    if (numberOfTouches() >= 2)
        return;
    if (isActive(state()))
        setState(UIGestureRecognizerState::Ended);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UIRotationGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UIRotationGestureRecognizer::reset()
{
    m_accumulated = 0;
    m_baseRotation = 0;
    m_rotation = 0;
    m_velocity = 0;
    UIGestureRecognizer::reset();
}
