#pragma once

#include "platform/uikit/TwoFingerGestureRecognizer.h"

// Two fingers: rotation in radians (clockwise on screen is positive) since the gesture began.
class UIRotationGestureRecognizer : public qv::TwoFingerGestureRecognizer {
    QV_OBJECT(UIRotationGestureRecognizer, UIGestureRecognizer)
public:
    // Radians the fingers must turn before the gesture begins.
    static constexpr CGFloat kHysteresis = 0.1;

    UIRotationGestureRecognizer()
        : TwoFingerGestureRecognizer(0)
    {
    }

    CGFloat rotation() const { return value(); }
    void setRotation(CGFloat rotation);

    void reset() override;

private:
    CGFloat currentAngle() const;
    void fingersPlaced() override;
    std::optional<CGFloat> valueAfterMove() override;

    CGFloat m_lastAngle { 0 };
    CGFloat m_accumulated { 0 };
};
