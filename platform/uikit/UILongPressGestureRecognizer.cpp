/*
 * Recognizes a press held in place, using a run loop timer for the wait. The timer starts when the
 * required number of fingers is down; if it fires while the state is still Possible, the gesture
 * begins. Until then an extra finger, too much movement or a lift fails it, and afterwards moves
 * and lifts only report Changed and Ended. Paths that end the wait cancel the timer.
 */
#include "platform/uikit/UILongPressGestureRecognizer.h"

#include "platform/uikit/TouchDispatcher.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UITouch.h"

#include <cmath>

namespace {

bool isActive(UIGestureRecognizerState s)
{
    return s == UIGestureRecognizerState::Began || s == UIGestureRecognizerState::Changed;
}

} // namespace

UILongPressGestureRecognizer::~UILongPressGestureRecognizer() { cancelTimer(); }

void UILongPressGestureRecognizer::cancelTimer()
{
    if (m_timer)
        qv::uikit::cancelTimer(m_timer);
    m_timer = 0;
}

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    // Recorded even when the state is past Possible, because touchesMoved pairs these points with
    // the tracked touches by index.
    for (auto& t : touches)
        m_startPoints.push_back(t->windowLocation());
    if (state() != UIGestureRecognizerState::Possible)
        return;
    if (numberOfTouches() > m_touchesRequired) {
        cancelTimer();
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    if (numberOfTouches() == m_touchesRequired) {
        cancelTimer();
        // A weak pointer, so that a pending timer does not keep the recognizer alive.
        std::weak_ptr<UIGestureRecognizer> weak = std::dynamic_pointer_cast<UIGestureRecognizer>(shared_from_this());
        m_timer = qv::uikit::scheduleTimer(m_minimumPressDuration, [weak] {
            auto self = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(weak.lock());
            if (!self)
                return;
            // The timer has fired, so its id is forgotten before anything can try to cancel it.
            self->m_timer = 0;
            if (self->state() == UIGestureRecognizerState::Possible) {
                self->setState(UIGestureRecognizerState::Began);
                // The timer fires outside touch handling, so the arena is flushed here.
                qv::GestureArena::shared().flush();
            }
        });
    }
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*)
{
    if (isActive(state())) {
        setState(UIGestureRecognizerState::Changed);
        return;
    }
    const auto& tracked = trackedTouches();
    for (size_t i = 0; i < tracked.size() && i < m_startPoints.size(); ++i) {
        CGPoint p = tracked[i]->windowLocation();
        // Straight-line distance from the start: with the default of 10, moving 6 across and 8
        // down still passes, 6 and 9 (about 10.8) fails.
        if (std::hypot(p.x - m_startPoints[i].x, p.y - m_startPoints[i].y) > m_allowableMovement) {
            cancelTimer();
            setState(UIGestureRecognizerState::Failed);
            return;
        }
    }
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*)
{
    if (isActive(state())) {
        setState(UIGestureRecognizerState::Ended);
        return;
    }
    cancelTimer();
    setState(UIGestureRecognizerState::Failed);
}

void UILongPressGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    cancelTimer();
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UILongPressGestureRecognizer::reset()
{
    cancelTimer();
    m_startPoints.clear();
    UIGestureRecognizer::reset();
}
