#pragma once

#include "platform/uikit/TwoFingerGestureRecognizer.h"

// Two fingers: scale is the ratio of their current distance to their distance when the gesture began; its velocity
// is in scale factor per second.
class UIPinchGestureRecognizer : public qv::TwoFingerGestureRecognizer {
    QV_OBJECT(UIPinchGestureRecognizer, UIGestureRecognizer)
public:
    static constexpr CGFloat kHysteresis = 8;

    UIPinchGestureRecognizer()
        : TwoFingerGestureRecognizer(1)
    {
    }

    CGFloat scale() const { return value(); }
    void setScale(CGFloat scale);

    void reset() override;

private:
    CGFloat currentDistance() const;
    void fingersPlaced() override;
    std::optional<CGFloat> valueAfterMove() override;

    CGFloat m_startDistance { 0 };
};
