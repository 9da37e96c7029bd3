/*
 * Turns touch callbacks into a drag by following the centroid of the tracked touches in window
 * coordinates. touchesBegan sets the origin, touchesMoved records samples and starts or continues
 * the gesture, and touchesEnded finishes it or carries on with the fingers left. Translation is
 * the centroid less m_start, and velocity comes from the sample queue. When the set of fingers
 * changes, rebase shifts the origins, which relies on m_lastCentroid holding the centroid from
 * before the change.
 */
#include "platform/uikit/UIPanGestureRecognizer.h"

#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"

#include <cmath>

namespace {

// A window-space vector expressed in a view's coordinates (its linear part only).
CGPoint vectorInView(CGPoint vector, const UIView* view)
{
    if (!view)
        return vector;
    // Converting both ends and subtracting cancels the view's position, leaving just scale and
    // rotation: in a view drawn at twice its size, a window vector of 10 becomes 5.
    CGPoint a = view->convertPointFromView({ 0, 0 }, nullptr);
    CGPoint b = view->convertPointFromView(vector, nullptr);
    return { b.x - a.x, b.y - a.y };
}

CGPoint vectorFromView(CGPoint vector, const UIView* view)
{
    if (!view)
        return vector;
    CGPoint a = view->convertPointToView({ 0, 0 }, nullptr);
    CGPoint b = view->convertPointToView(vector, nullptr);
    return { b.x - a.x, b.y - a.y };
}

bool isActive(UIGestureRecognizerState s)
{
    return s == UIGestureRecognizerState::Began || s == UIGestureRecognizerState::Changed;
}

} // namespace

CGPoint UIPanGestureRecognizer::centroid() const { return UIGestureRecognizer::locationInView(nullptr); }

void UIPanGestureRecognizer::rebase()
{
    // The centroid jumps when a finger lands or lifts; keep the translation where it was.
    CGPoint c = centroid();
    // With the start at 80 and a finger at 100, a second finger at 200 moves the centroid to 150;
    // the start becomes 130 and the translation stays 20.
    m_start.x += c.x - m_lastCentroid.x;
    m_start.y += c.y - m_lastCentroid.y;
    m_hysteresisStart.x += c.x - m_lastCentroid.x;
    m_hysteresisStart.y += c.y - m_lastCentroid.y;
    m_lastCentroid = c;
    m_samples.clear();
}

void UIPanGestureRecognizer::addSample(double time)
{
    CGPoint c = centroid();
    m_lastCentroid = c;
    m_samples.push_back({ time, c });
    // Two samples are kept however old they are, since velocityInView needs a pair.
    while (m_samples.size() > 2 && time - m_samples.front().time > 0.1)
        m_samples.pop_front();
}

void UIPanGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    size_t n = numberOfTouches();
    // Surplus fingers are dropped from a running drag, so they don't pull the centroid; before the
    // drag begins they make it fail instead.
    if (isActive(state()) && n > m_maximumTouches) {
        for (auto& t : touches)
            ignoreTouch(t);
        return;
    }
    // No finger was down before these, so this is a fresh start.
    if (n == touches.size()) {
        m_lastCentroid = centroid();
        m_start = m_hysteresisStart = m_lastCentroid;
        m_samples.clear();
        addSample(qv::uikit::now());
    } else {
        rebase();
    }
    if (state() == UIGestureRecognizerState::Possible && n > m_maximumTouches)
        setState(UIGestureRecognizerState::Failed);
}

void UIPanGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*)
{
    addSample(qv::uikit::now());
    size_t n = numberOfTouches();
    if (state() == UIGestureRecognizerState::Possible) {
        if (n < m_minimumTouches || n > m_maximumTouches)
            return;
        CGPoint c = centroid();
        if (std::hypot(c.x - m_hysteresisStart.x, c.y - m_hysteresisStart.y) >= kHysteresis) {
            // The origin moves before the state changes, so whoever reacts to Began reads a
            // translation of zero.
            m_start = c;
            setState(UIGestureRecognizerState::Began);
        }
    } else if (isActive(state())) {
        setState(UIGestureRecognizerState::Changed);
    }
}

void UIPanGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*)
{
    size_t n = numberOfTouches();
    if (isActive(state())) {
        if (n < m_minimumTouches) {
            setState(UIGestureRecognizerState::Ended);
            // Leaving without rebase keeps the samples, so the final velocity can still be read.
            return;
        }
        rebase();
        return;
    }
    if (n == 0)
        setState(UIGestureRecognizerState::Failed);
    else
        rebase();
}

void UIPanGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    UIGestureRecognizer::touchesCancelled(touches, event);
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const
{
    CGPoint c = numberOfTouches() > 0 ? centroid() : m_lastCentroid;
    return vectorInView({ c.x - m_start.x, c.y - m_start.y }, view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view)
{
    CGPoint c = numberOfTouches() > 0 ? centroid() : m_lastCentroid;
    CGPoint w = vectorFromView(translation, view);
    // Solves centroid - start = translation for the start.
    m_start = { c.x - w.x, c.y - w.y };
    m_samples.clear();
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const
{
    if (m_samples.size() < 2)
        return {};
    const auto& a = m_samples.front();
    const auto& b = m_samples.back();
    double dt = b.time - a.time;
    if (dt <= 0)
        return {};
    return vectorInView({ (b.point.x - a.point.x) / dt, (b.point.y - a.point.y) / dt }, view);
}

void UIPanGestureRecognizer::reset()
{
    m_samples.clear();
    UIGestureRecognizer::reset();
}
