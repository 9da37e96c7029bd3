#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

// Two fingers: rotation in radians (clockwise on screen is positive) since the gesture began.
class UIRotationGestureRecognizer : public UIGestureRecognizer {
    QV_OBJECT(UIRotationGestureRecognizer, UIGestureRecognizer)
public:
    // Radians the fingers must turn before the gesture begins.
    static constexpr CGFloat kHysteresis = 0.1;

    CGFloat rotation() const { return m_rotation; }
    void setRotation(CGFloat rotation);
    CGFloat velocity() const { return m_velocity; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGFloat currentAngle() const;

    CGFloat m_lastAngle { 0 };
    CGFloat m_accumulated { 0 };
    CGFloat m_baseRotation { 0 };
    CGFloat m_rotation { 0 };
    CGFloat m_velocity { 0 };
    double m_lastTime { 0 };
};
