#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

#include <cstdint>

// Recognises numberOfTapsRequired taps of numberOfTouchesRequired fingers. A finger that moves more than
// kAllowableMovement points from where it went down, or a pause longer than kMaximumTapInterval between taps,
// fails the gesture.
class UITapGestureRecognizer : public UIGestureRecognizer {
    QV_OBJECT(UITapGestureRecognizer, UIGestureRecognizer)
public:
    static constexpr CGFloat kAllowableMovement = 10;
    static constexpr double kMaximumTapInterval = 0.35;

    ~UITapGestureRecognizer() override;
    unsigned numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(unsigned taps) { m_tapsRequired = taps ? taps : 1; }
    unsigned numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(unsigned touches) { m_touchesRequired = touches ? touches : 1; }
    CGPoint locationInView(const UIView* view) const override;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

private:
    void startTimer();
    void cancelTimer();

    std::vector<CGPoint> m_startPoints;
    CGPoint m_tapLocation {};
    unsigned m_tapsRequired { 1 };
    unsigned m_touchesRequired { 1 };
    unsigned m_tapsDone { 0 };
    unsigned m_maxTouchesDown { 0 };
    uint64_t m_timer { 0 };
};
