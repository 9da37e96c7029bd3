/*
 * Tracks the touches of a gesture, asks for state changes and calls the registered actions.
 * Subclasses call setState from their touch overrides, and the request goes to the gesture arena
 * instead of changing m_state here. reset is the exception: it writes Possible directly and
 * readies the recogniser for the next gesture. Targets, the delegate and required recognisers are
 * held weakly, so their owners must keep them alive.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/uikit/TouchDispatcher.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"

#include <algorithm>

UIGestureRecognizer::~UIGestureRecognizer() = default;

void UIGestureRecognizer::addTarget(const std::weak_ptr<NSObject>& target, Action action)
{
    if (action)
        m_targets.push_back({ target, true, std::move(action) });
}

void UIGestureRecognizer::addAction(Action action)
{
    if (action)
        m_targets.push_back({ {}, false, std::move(action) });
}

void UIGestureRecognizer::removeTarget(const NSObject* target)
{
    // A null target clears the whole list, plain actions included. Otherwise plain actions stay,
    // as do entries whose target is already gone.
    std::erase_if(m_targets, [&](const Target& t) {
        if (!target)
            return true;
        auto strong = t.target.lock();
        return t.hasTarget && strong.get() == target;
    });
}

void UIGestureRecognizer::sendActions()
{
    // An action may release the recogniser or edit its target list, so both the object and a copy
    // of the list are held for the loop.
    auto keep = shared_from_this();
    auto targets = m_targets;
    for (auto& t : targets) {
        if (t.hasTarget) {
            auto strong = t.target.lock();
            if (!strong)
                continue;
            t.action(*this);
        } else {
            t.action(*this);
        }
    }
}

void UIGestureRecognizer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // A gesture under way is cancelled, while one that has touches but has not begun fails. An
        // idle recogniser needs no transition.
        if (m_state == UIGestureRecognizerState::Began || m_state == UIGestureRecognizerState::Changed)
            setState(UIGestureRecognizerState::Cancelled);
        else if (m_state == UIGestureRecognizerState::Possible && !m_touches.empty())
            setState(UIGestureRecognizerState::Failed);
        qv::GestureArena::shared().flush();
    }
}

// The raw pointer does not extend the delegate's life, so use it only while its owner exists.
UIGestureRecognizerDelegate* UIGestureRecognizer::delegate() const { return m_delegate.lock().get(); }

void UIGestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other)
{
    // A recogniser that required its own failure would wait on itself.
    if (!other || other.get() == this)
        return;
    m_requiredToFail.push_back(other);
}

size_t UIGestureRecognizer::numberOfTouches() const
{
    return size_t(std::count_if(m_touches.begin(), m_touches.end(),
        [](auto& t) { return t->phase() != UITouchPhase::Ended && t->phase() != UITouchPhase::Cancelled; }));
}

// Averages the touches still down: (10, 20) and (30, 40) give (20, 30). With none down it uses the
// last tracked touch, and with none tracked the remembered point. Each call stores the result in
// m_lastLocation, even though the method is const.
CGPoint UIGestureRecognizer::locationInView(const UIView* view) const
{
    CGPoint sum {};
    size_t n = 0;
    for (auto& t : m_touches) {
        if (t->phase() == UITouchPhase::Ended || t->phase() == UITouchPhase::Cancelled)
            continue;
        CGPoint p = t->windowLocation();
        sum.x += p.x;
        sum.y += p.y;
        ++n;
    }
    CGPoint window = m_lastLocation;
    if (n > 0)
        window = { sum.x / n, sum.y / n };
    else if (!m_touches.empty())
        window = m_touches.back()->windowLocation();
    const_cast<UIGestureRecognizer*>(this)->m_lastLocation = window;
    return view ? view->convertPointFromView(window, nullptr) : window;
}

CGPoint UIGestureRecognizer::locationOfTouch(size_t index, const UIView* view) const
{
    // The index counts tracked touches including lifted ones, and one out of range gives the zero
    // point.
    if (index >= m_touches.size())
        return {};
    return m_touches[index]->locationInView(view);
}

void UIGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*) { }
void UIGestureRecognizer::touchesMoved(const UITouchSet&, UIEvent*) { }
void UIGestureRecognizer::touchesEnded(const UITouchSet&, UIEvent*) { }
void UIGestureRecognizer::touchesCancelled(const UITouchSet&, UIEvent*)
{
    if (m_state == UIGestureRecognizerState::Began || m_state == UIGestureRecognizerState::Changed)
        setState(UIGestureRecognizerState::Cancelled);
    else
        setState(UIGestureRecognizerState::Failed);
}

void UIGestureRecognizer::reset()
{
    // Touches still down stay with the recogniser only as ignored ones until they lift.
    locationInView(nullptr);
    // The call above has to come before the clear below, since it saves the final location while
    // the touches are still tracked.
    for (auto& t : m_touches)
        if (t->phase() != UITouchPhase::Ended && t->phase() != UITouchPhase::Cancelled)
            m_ignoredTouches.push_back(t);
    std::erase_if(m_ignoredTouches, [](auto& w) {
        auto t = w.lock();
        return !t || t->phase() == UITouchPhase::Ended || t->phase() == UITouchPhase::Cancelled;
    });
    m_touches.clear();
    m_pendingState.reset();
    m_actionsPending = false;
    m_state = UIGestureRecognizerState::Possible;
}

bool UIGestureRecognizer::canPreventGestureRecognizer(const UIGestureRecognizer&) const { return true; }
bool UIGestureRecognizer::canBePreventedByGestureRecognizer(const UIGestureRecognizer&) const { return true; }

void UIGestureRecognizer::setState(UIGestureRecognizerState state)
{
    // The arena may refuse or defer, so m_state need not equal the requested state on return.
    qv::GestureArena::shared().requestState(*this, state);
}

void UIGestureRecognizer::ignoreTouch(const std::shared_ptr<UITouch>& touch)
{
    if (!touch)
        return;
    // Once removed from m_touches, the touch no longer counts in the centroid or in
    // numberOfTouches.
    std::erase(m_touches, touch);
    m_ignoredTouches.push_back(touch);
}

bool UIGestureRecognizer::isIgnoring(const UITouch* touch) const
{
    return std::any_of(
        m_ignoredTouches.begin(), m_ignoredTouches.end(), [&](auto& w) { return w.lock().get() == touch; });
}

void UIGestureRecognizer::failIfPossible()
{
    // A recogniser waiting on failure requirements still reads Possible, so the pending state is
    // checked too, or a recognised gesture would be failed.
    if (m_state == UIGestureRecognizerState::Possible && !m_pendingState)
        setState(UIGestureRecognizerState::Failed);
}
