#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

#include <deque>
#include <limits>

// Recognises a drag once the touches' centroid moved kHysteresis points. The translation counts from where the
// gesture began (the hysteresis is not part of it).
class UIPanGestureRecognizer : public UIGestureRecognizer {
    QV_OBJECT(UIPanGestureRecognizer, UIGestureRecognizer)
public:
    static constexpr CGFloat kHysteresis = 10;

    unsigned minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(unsigned n) { m_minimumTouches = n ? n : 1; }
    unsigned maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(unsigned n) { m_maximumTouches = n ? n : 1; }

    // In the coordinates of the given view (nullptr: window).
    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    // Points per second, from the moves of the last 0.1 s.
    CGPoint velocityInView(const UIView* view) const;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void reset() override;

protected:
    // The centroid of the live touches in window coordinates.
    CGPoint centroid() const;

private:
    struct Sample {
        double time;
        CGPoint point;
    };
    void rebase();
    void addSample(double time);

    CGPoint m_start {}; // centroid where the translation is zero (window)
    CGPoint m_hysteresisStart {};
    CGPoint m_lastCentroid {};
    std::deque<Sample> m_samples;
    unsigned m_minimumTouches { 1 };
    unsigned m_maximumTouches { std::numeric_limits<unsigned>::max() };
};
