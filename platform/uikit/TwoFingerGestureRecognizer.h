#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

#include <optional>

namespace qv {

// What the pinch and rotation recognisers share: two fingers give one value (a scale, an angle) that follows them
// from where the second finger came down, carrying on from the value the gesture had then, with its speed per
// second. A third finger is ignored; the gesture ends when fewer than two fingers are left. The runtime does not
// know this class: each recogniser is a direct subclass of UIGestureRecognizer there.
class TwoFingerGestureRecognizer : public UIGestureRecognizer {
public:
    // Change of the value per second.
    CGFloat velocity() const { return m_velocity; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

protected:
    // `restingValue` is the value of a gesture that has not moved (scale 1, angle 0).
    explicit TwoFingerGestureRecognizer(CGFloat restingValue)
        : m_restingValue(restingValue)
        , m_value(restingValue)
        , m_baseValue(restingValue)
    {
    }

    CGFloat value() const { return m_value; }
    // The value when the second finger came down, or when it was last set by code.
    CGFloat baseValue() const { return m_baseValue; }
    // Set by code: the fingers' measure counts from this value. False, and nothing changes, for a value that is not
    // finite.
    bool restartAt(CGFloat value);
    // The first two fingers still down, in window coordinates; false with fewer.
    bool firstTwoTouches(CGPoint& a, CGPoint& b) const;

    // The second finger came down: measure the fingers from here.
    virtual void fingersPlaced() = 0;
    // The value for where the fingers are now, or none while it cannot be measured or, before the gesture began,
    // while the fingers have not moved far enough.
    virtual std::optional<CGFloat> valueAfterMove() = 0;

private:
    CGFloat m_restingValue { 0 };
    CGFloat m_value { 0 };
    CGFloat m_baseValue { 0 };
    CGFloat m_velocity { 0 };
    double m_lastTime { 0 };
};

} // namespace qv
