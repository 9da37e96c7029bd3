/*
 * Recognises taps by counting them over successive touch callbacks. touchesBegan notes where
 * fingers land and how many are down at once, touchesMoved checks for drift, and touchesEnded
 * counts a tap when the last finger lifts. Between taps a timer runs that fails the gesture unless
 * the next touch cancels it; reset clears the counts for another attempt.
 */
#include "platform/uikit/UITapGestureRecognizer.h"

#include "platform/uikit/TouchDispatcher.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"

#include <cmath>

UITapGestureRecognizer::~UITapGestureRecognizer() { cancelTimer(); }

void UITapGestureRecognizer::startTimer()
{
    cancelTimer();
    // A weak reference, so a pending timer does not keep the recogniser alive.
    std::weak_ptr<UIGestureRecognizer> weak = std::dynamic_pointer_cast<UIGestureRecognizer>(shared_from_this());
    m_timer = qv::uikit::scheduleTimer(kMaximumTapInterval, [weak] {
        auto self = std::dynamic_pointer_cast<UITapGestureRecognizer>(weak.lock());
        if (!self)
            return;
        self->m_timer = 0;
        if (self->state() == UIGestureRecognizerState::Possible) {
            self->setState(UIGestureRecognizerState::Failed);
            qv::GestureArena::shared().flush();
        }
    });
}

void UITapGestureRecognizer::cancelTimer()
{
    if (m_timer)
        qv::uikit::cancelTimer(m_timer);
    m_timer = 0;
}

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    cancelTimer();
    for (auto& t : touches)
        m_startPoints.push_back(t->windowLocation());
    // Fingers of one tap may land at different moments, so the peak is what counts.
    m_maxTouchesDown = std::max<unsigned>(m_maxTouchesDown, unsigned(numberOfTouches()));
    if (m_maxTouchesDown > m_touchesRequired)
        setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*)
{
    const auto& tracked = trackedTouches();
    for (size_t i = 0; i < tracked.size() && i < m_startPoints.size(); ++i) {
        CGPoint p = tracked[i]->windowLocation();
        if (std::hypot(p.x - m_startPoints[i].x, p.y - m_startPoints[i].y) > kAllowableMovement) {
            setState(UIGestureRecognizerState::Failed);
            return;
        }
    }
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*)
{
    if (state() != UIGestureRecognizerState::Possible || numberOfTouches() > 0)
        return;
    // Too few fingers shows only now: one finger where two are required fails here.
    if (m_maxTouchesDown != m_touchesRequired) {
        setState(UIGestureRecognizerState::Failed);
        return;
    }
    // Kept because locationInView may be asked after the fingers have gone.
    m_tapLocation = UIGestureRecognizer::locationInView(nullptr);
    m_maxTouchesDown = 0;
    if (++m_tapsDone >= m_tapsRequired)
        setState(UIGestureRecognizerState::Recognized);
    else
        startTimer();
}

void UITapGestureRecognizer::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    cancelTimer();
    UIGestureRecognizer::touchesCancelled(touches, event);
}

CGPoint UITapGestureRecognizer::locationInView(const UIView* view) const
{
    // With a finger down, or before the first completed tap, the live touches decide.
    if (numberOfTouches() > 0 || m_tapsDone == 0)
        return UIGestureRecognizer::locationInView(view);
    return view ? view->convertPointFromView(m_tapLocation, nullptr) : m_tapLocation;
}

void UITapGestureRecognizer::reset()
{
    cancelTimer();
    m_startPoints.clear();
    m_tapsDone = 0;
    m_maxTouchesDown = 0;
    UIGestureRecognizer::reset();
}
