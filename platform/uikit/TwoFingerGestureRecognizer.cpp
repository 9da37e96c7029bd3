/*
 * Turns the movement of two fingers into one value with a velocity, leaving the measuring to
 * subclasses through fingersPlaced and valueAfterMove. The second finger fixes the base value,
 * moves update the value and begin or continue the gesture, and reset returns to the resting
 * value.
 */
#include "platform/uikit/TwoFingerGestureRecognizer.h"

#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UITouch.h"

#include <cmath>

namespace qv {

bool TwoFingerGestureRecognizer::restartAt(CGFloat value)
{
    if (!std::isfinite(value))
        return false;
    m_baseValue = value;
    m_value = value;
    return true;
}

// Touches that ended or were cancelled may still be tracked, so they are skipped. With one finger
// left, a is written even though the result is false.
bool TwoFingerGestureRecognizer::firstTwoTouches(CGPoint& a, CGPoint& b) const
{
    int found = 0;
    for (auto& t : trackedTouches()) {
        if (t->phase() == UITouchPhase::Ended || t->phase() == UITouchPhase::Cancelled)
            continue;
        (found == 0 ? a : b) = t->windowLocation();
        if (++found == 2)
            return true;
    }
    return false;
}

void TwoFingerGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    // The dispatcher tracks new touches before this call, so the extra finger is already counted.
    if (numberOfTouches() > 2) {
        for (auto& t : touches)
            if (numberOfTouches() > 2)
                ignoreTouch(t);
        return;
    }
    if (numberOfTouches() == 2) {
        // A second finger: the measure counts from here, the value carries on.
        fingersPlaced();
        m_baseValue = m_value;
        m_lastTime = qv::uikit::now();
    }
}

void TwoFingerGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*)
{
    const auto value = valueAfterMove();
    if (!value)
        return;
    double now = qv::uikit::now();
    // Without elapsed time the last velocity stays, which avoids dividing by zero. A value going
    // from 1.0 to 1.2 in 0.1 seconds gives 2 per second.
    if (now > m_lastTime)
        m_velocity = (*value - m_value) / (now - m_lastTime);
    m_lastTime = now;
    m_value = *value;
    setState(state() == UIGestureRecognizerState::Possible ? UIGestureRecognizerState::Began
                                                           : UIGestureRecognizerState::Changed);
}

void TwoFingerGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*)
{
    if (numberOfTouches() >= 2)
        return;
    // A gesture that never began fails instead, which lets recognisers waiting for that failure go
    // ahead.
    if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed)
        setState(UIGestureRecognizerState::Ended);
    else
        setState(UIGestureRecognizerState::Failed);
}

// The arena's flush calls this after sending the actions, so handlers still read the last value
// and velocity.
void TwoFingerGestureRecognizer::reset()
{
    m_value = m_restingValue;
    m_baseValue = m_restingValue;
    m_velocity = 0;
    UIGestureRecognizer::reset();
}

} // namespace qv
