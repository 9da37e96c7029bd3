/*
 * Turns the distance between two fingers into a scale, relative to the distance stored in
 * m_startDistance.
 */
#include "platform/uikit/UIPinchGestureRecognizer.h"

#include <cmath>

CGFloat UIPinchGestureRecognizer::currentDistance() const
{
    CGPoint a, b;
    if (!firstTwoTouches(a, b))
        return 0;
    return std::hypot(b.x - a.x, b.y - a.y);
}

void UIPinchGestureRecognizer::setScale(CGFloat scale)
{
    if (!restartAt(scale))
        return;
    CGFloat d = currentDistance();
    if (d > 0)
        m_startDistance = d;
}

void UIPinchGestureRecognizer::fingersPlaced() { m_startDistance = currentDistance(); }

std::optional<CGFloat> UIPinchGestureRecognizer::valueAfterMove()
{
    CGFloat d = currentDistance();
    if (d <= 0 || m_startDistance <= 0)
        return std::nullopt;
    if (state() == UIGestureRecognizerState::Possible && std::fabs(d - m_startDistance) < kHysteresis)
        return std::nullopt;
    // With a base of 1, fingers placed 100 apart give 1.5 at 150. The hysteresis is not
    // subtracted, so the first value reported at 108 is 1.08.
    return baseValue() * d / m_startDistance;
}

void UIPinchGestureRecognizer::reset()
{
    m_startDistance = 0;
    TwoFingerGestureRecognizer::reset();
}
