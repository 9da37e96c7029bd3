/*
 * Adds up the small turns of the line through two fingers, from one move to the next, and reports
 * the base value plus that sum.
 */
#include "platform/uikit/UIRotationGestureRecognizer.h"

#include <cmath>

CGFloat UIRotationGestureRecognizer::currentAngle() const
{
    CGPoint a, b;
    if (!firstTwoTouches(a, b))
        return m_lastAngle;
    // Window y grows downwards, so a positive angle turns clockwise on screen.
    return std::atan2(b.y - a.y, b.x - a.x);
}

void UIRotationGestureRecognizer::setRotation(CGFloat rotation)
{
    if (restartAt(rotation))
        m_accumulated = 0;
}

void UIRotationGestureRecognizer::fingersPlaced()
{
    m_lastAngle = currentAngle();
    m_accumulated = 0;
}

std::optional<CGFloat> UIRotationGestureRecognizer::valueAfterMove()
{
    if (numberOfTouches() < 2)
        return std::nullopt;
    CGFloat angle = currentAngle();
    CGFloat delta = angle - m_lastAngle;
    // atan2 jumps at half a turn: going from 3.1 to -3.1 gives -6.2, which wraps to about 0.08.
    while (delta > M_PI)
        delta -= 2 * M_PI;
    while (delta < -M_PI)
        delta += 2 * M_PI;
    m_lastAngle = angle;
    // Summing also below the hysteresis lets a slow turn reach it, and lets the total pass a full
    // turn.
    m_accumulated += delta;
    if (state() == UIGestureRecognizerState::Possible && std::fabs(m_accumulated) < kHysteresis)
        return std::nullopt;
    return baseValue() + m_accumulated;
}

void UIRotationGestureRecognizer::reset()
{
    m_accumulated = 0;
    TwoFingerGestureRecognizer::reset();
}
