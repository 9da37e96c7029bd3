/*
 * Declares the long press recognizer: its settings, the touch handlers that drive its state, and
 * the start points and timer kept for the current press. The settings are read as touches arrive,
 * so a new duration does not alter a timer already running.
 */
#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

#include <cstdint>

// Begins once the fingers stayed down minimumPressDuration seconds within allowableMovement points; then
// changes with every move and ends when they lift.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
    QV_OBJECT(UILongPressGestureRecognizer, UIGestureRecognizer)
public:
    ~UILongPressGestureRecognizer() override;
    double minimumPressDuration() const { return m_minimumPressDuration; }
    // Negative and NaN durations become 0.
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds >= 0 ? seconds : 0; }
    CGFloat allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(CGFloat points) { m_allowableMovement = points; }
    unsigned numberOfTouchesRequired() const { return m_touchesRequired; }
    // At least one finger is required, so 0 becomes 1.
    void setNumberOfTouchesRequired(unsigned n) { m_touchesRequired = n ? n : 1; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    void cancelTimer();

    // Window positions in order of arrival, emptied by reset.
    std::vector<CGPoint> m_startPoints;
    double m_minimumPressDuration { 0.5 };
    CGFloat m_allowableMovement { 10 };
    unsigned m_touchesRequired { 1 };
    // Id of the pending timer, 0 when there is none.
    uint64_t m_timer { 0 };
};
