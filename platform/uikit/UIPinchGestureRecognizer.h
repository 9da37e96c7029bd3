#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

// Two fingers: scale is the ratio of their current distance to their distance when the gesture began.
class UIPinchGestureRecognizer : public UIGestureRecognizer {
    QV_OBJECT(UIPinchGestureRecognizer, UIGestureRecognizer)
public:
    static constexpr CGFloat kHysteresis = 8;

    CGFloat scale() const { return m_scale; }
    void setScale(CGFloat scale);
    // Scale factor per second.
    CGFloat velocity() const { return m_velocity; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    CGFloat currentDistance() const;

    CGFloat m_startDistance { 0 };
    CGFloat m_baseScale { 1 };
    CGFloat m_scale { 1 };
    CGFloat m_velocity { 0 };
    double m_lastTime { 0 };
};
