/*
 * Turns finger changes into touch events and settles which gesture recognisers and views act on
 * them. sendEvent hit-tests new touches, feeds the recognisers, then delivers each touch to its
 * view or queues it, and finally flushes the arena. A state asked for through requestState is
 * applied, refused, or stored as pending until a required recogniser fails. Actions are marked
 * along the way and sent in flush, which then resets finished recognisers and calls back to
 * release queued touches. TouchInjector builds such events from synthetic fingers.
 */
#include "platform/uikit/TouchDispatcher.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/uikit/UIControl.h"

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

bool isActive(UIGestureRecognizerState s)
{
    return s == UIGestureRecognizerState::Began || s == UIGestureRecognizerState::Changed;
}

bool isTerminal(UIGestureRecognizerState s)
{
    return s == UIGestureRecognizerState::Ended || s == UIGestureRecognizerState::Cancelled
        || s == UIGestureRecognizerState::Failed;
}

} // namespace

// The factory lambda makes the arena, which PlatformContext keeps under its Gestures service
// instead of a static here.
GestureArena& GestureArena::shared()
{
    struct Instance : GestureArena { };
    return PlatformContext::shared().service<GestureArena>(
        PlatformService::Gestures, nullptr, [] { return std::make_shared<Instance>(); });
}

// Holds one weak entry per recogniser: tracking does not keep it alive, and the repeated calls
// made for each event add no duplicates.
void GestureArena::track(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    for (auto& weak : m_recognizers)
        if (weak.lock() == recognizer)
            return;
    m_recognizers.push_back(recognizer);
}

// Returns strong references in a list of its own. Callers loop over it while actions or nested
// requests change m_recognizers, and the recognisers in it stay alive until the loop is done.
std::vector<std::shared_ptr<UIGestureRecognizer>> GestureArena::live() const
{
    std::vector<std::shared_ptr<UIGestureRecognizer>> result;
    for (auto& weak : m_recognizers)
        if (auto r = weak.lock())
            result.push_back(r);
    return result;
}

// A yes from either delegate is enough. Without one the answer is no, so recognisers that share a
// touch compete by default.
bool GestureArena::simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b) const
{
    if (auto* d = a.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneously(a, b))
        return true;
    if (auto* d = b.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneously(b, a))
        return true;
    return false;
}

bool GestureArena::shareTouches(const UIGestureRecognizer& a, const UIGestureRecognizer& b) const
{
    for (auto& t : a.m_touches)
        if (std::find(b.m_touches.begin(), b.m_touches.end(), t) != b.m_touches.end())
            return true;
    return false;
}

// Applies a state only where the current one allows it: Changed needs a running gesture, Cancelled
// turns into a failure while still Possible, and Failed is ignored once the gesture has begun.
// Leaving Possible has to pass the delegate, the view, the controls under the fingers, the rivals
// and the failure requirements, in that order; the first refusal fails the recogniser.
void GestureArena::requestState(UIGestureRecognizer& r, UIGestureRecognizerState state)
{
    using S = UIGestureRecognizerState;
    // flush visits only tracked recognisers, so a request made outside an event would otherwise
    // never send its actions. The recogniser must already be owned by a shared_ptr.
    track(std::dynamic_pointer_cast<UIGestureRecognizer>(r.shared_from_this()));
    switch (state) {
    case S::Possible:
        r.m_state = S::Possible;
        return;
    case S::Failed:
        if (r.m_state == S::Possible)
            fail(r);
        return;
    case S::Changed:
        if (isActive(r.m_state)) {
            r.m_state = S::Changed;
            r.m_actionsPending = true;
        }
        return;
    case S::Cancelled:
        if (isActive(r.m_state)) {
            r.m_state = S::Cancelled;
            r.m_actionsPending = true;
        } else if (r.m_state == S::Possible) {
            fail(r);
        }
        return;
    case S::Ended:
        if (isActive(r.m_state)) {
            r.m_state = S::Ended;
            r.m_actionsPending = true;
            return;
        }
        // From Possible, Ended goes through the same checks as Began, and commit then stores Ended
        // directly, without a Began in between.
        [[fallthrough]];
    case S::Began:
        break;
    }
    // A running or finished recogniser cannot begin again; it has to return to Possible first.
    if (r.m_state != S::Possible)
        return;
    // Leaving Possible: the delegate and the view may refuse.
    if (auto* d = r.delegate(); d && !d->gestureRecognizerShouldBegin(r)) {
        fail(r);
        return;
    }
    if (auto view = r.view(); view && !view->gestureRecognizerShouldBegin(r)) {
        fail(r);
        return;
    }
    // A control under the finger keeps its own gestures (a button's tap, a slider's drag) from an ancestor's
    // recogniser.
    for (auto& touch : r.trackedTouches()) {
        auto control = std::dynamic_pointer_cast<UIControl>(touch ? touch->view() : nullptr);
        // A recogniser attached to the control itself is not asked about, nor is a touch whose
        // view is not a control.
        if (control && control != r.view() && !control->allowsGestureRecognizerToBegin(r)) {
            fail(r);
            return;
        }
    }
    auto all = live();
    for (auto& other : all) {
        if (other.get() == &r || !shareTouches(r, *other))
            continue;
        // An Ended recogniser still counts as a winner until flush has sent its actions, so a
        // rival asking later in the same event loses to it.
        bool otherWon = isActive(other->m_state) || (other->m_state == S::Ended && other->m_actionsPending);
        if (otherWon && !simultaneous(r, *other) && other->canPreventGestureRecognizer(r)
            && r.canBePreventedByGestureRecognizer(*other)) {
            fail(r);
            return;
        }
    }
    for (auto& weak : r.m_requiredToFail) {
        auto required = weak.lock();
        if (!required)
            continue;
        // A required recogniser holds r back only while it is undecided and has touches. Say a
        // single tap asks for Ended while the double tap it requires to fail is still Possible: it
        // stays Possible itself with Ended stored, and fail() repeats the request when the double
        // tap fails.
        if (required->m_state == S::Possible && !required->m_touches.empty()) {
            r.m_pendingState = state;
            return;
        }
        // The required recogniser has succeeded, so the failure r depends on will not come.
        if (isActive(required->m_state) || required->m_state == S::Ended) {
            fail(r);
            return;
        }
    }
    commit(r, state);
}

void GestureArena::commit(UIGestureRecognizer& r, UIGestureRecognizerState state)
{
    r.m_pendingState.reset();
    // Both fields are set before the rivals are failed: fail can wake a waiting recogniser through
    // requestState, and that one has to see r as the winner.
    r.m_state = state;
    r.m_actionsPending = true;
    // Prevent the competitors that cannot run alongside, and those waiting for this one to fail.
    for (auto& other : live()) {
        if (other.get() == &r || other->m_state != UIGestureRecognizerState::Possible)
            continue;
        // A recogniser that requires r to fail loses even when the two have no touch in common.
        bool waitsForMe = std::any_of(other->m_requiredToFail.begin(), other->m_requiredToFail.end(),
            [&](auto& w) { return w.lock().get() == &r; });
        if (waitsForMe
            || (shareTouches(r, *other) && !simultaneous(r, *other) && r.canPreventGestureRecognizer(*other)
                && other->canBePreventedByGestureRecognizer(r)))
            fail(*other);
    }
    if (r.m_cancelsTouchesInView) {
        UITouchSet taken;
        for (auto& touch : r.m_touches)
            if (!touch->isCancelledForView()) {
                // The mark stops further delivery to the view and makes releaseHeldTouches drop
                // queued phases. A view that was never given the touch has nothing to cancel, so
                // only delivered touches are collected.
                touch->setCancelledForView(true);
                if (touch->isDeliveredToView())
                    taken.push_back(touch);
            }
        TouchDispatcher::cancelTouchesForView(taken, nullptr);
    }
}

// Clears the recogniser's own pending state, so it is not retried itself, then repeats the request
// of each one waiting for it. The repeat runs all the checks again, since another requirement may
// still be open or a rival may have won meanwhile.
void GestureArena::fail(UIGestureRecognizer& r)
{
    r.m_pendingState.reset();
    r.m_state = UIGestureRecognizerState::Failed;
    // Those that waited for this failure may now go ahead.
    for (auto& other : live()) {
        if (!other->m_pendingState)
            continue;
        bool waits = std::any_of(other->m_requiredToFail.begin(), other->m_requiredToFail.end(),
            [&](auto& w) { return w.lock().get() == &r; });
        if (!waits)
            continue;
        auto pending = *other->m_pendingState;
        // Cleared before the retry, because requestState may store a new pending state for another
        // requirement.
        other->m_pendingState.reset();
        requestState(*other, pending);
    }
}

// A touch is held while a delaying recogniser that does not ignore it is still Possible. Once that
// recogniser has begun or failed it no longer holds the touch; one that began may have cancelled
// it for the view instead.
bool GestureArena::holdsTouchForView(const UITouch& touch) const
{
    for (auto& r : touch.gestureRecognizers()) {
        if (!r->m_delaysTouchesBegan || r->isIgnoring(&touch))
            continue;
        if (r->m_state == UIGestureRecognizerState::Possible)
            return true;
    }
    return false;
}

void GestureArena::flush()
{
    // An action can lead to another flush while this one runs. The inner call returns at once and
    // leaves its marks to the outer passes.
    if (m_flushing)
        return;
    m_flushing = true;
    // Actions can mark further recognisers, so passes repeat until one finds nothing to send. The
    // limit of 8 stops handlers that keep triggering each other; a finished recogniser still
    // marked after that is not reset below and waits for the next flush.
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        for (auto& r : live()) {
            if (r->m_actionsPending) {
                // Cleared before the call, so a state change made by the action itself marks the
                // recogniser again.
                r->m_actionsPending = false;
                any = true;
                r->sendActions();
            }
        }
        if (!any)
            break;
    }
    // Resetting comes after sending, so that handlers still read the final state.
    for (auto& r : live())
        if (isTerminal(r->m_state) && !r->m_actionsPending)
            r->reset();
    // Forget recognisers that hold nothing any more.
    std::erase_if(m_recognizers, [](auto& weak) {
        auto r = weak.lock();
        return !r || (r->m_state == UIGestureRecognizerState::Possible && r->m_touches.empty() && !r->m_pendingState);
    });
    // Cleared before the releaser runs, because the view callbacks it makes may need a flush of
    // their own.
    m_flushing = false;
    if (m_releaser)
        m_releaser();
}

// Dispatcher

void TouchDispatcher::cancelTouchesForView(const UITouchSet& touches, UIEvent* event)
{
    for (auto& touch : touches) {
        if (auto view = touch->view()) {
            // The view sees the touch cancelled; recognisers keep seeing its real phase.
            UITouchPhase phase = touch->phase();
            touch->setPhase(UITouchPhase::Cancelled);
            view->touchesCancelled({ touch }, event);
            touch->setPhase(phase);
        }
    }
}

// The touch carries the given phase only during the call, since a queued phase can be older than
// the touch's current one. A view that was not given Began gets none of the later phases either.
void TouchDispatcher::deliverToView(const std::shared_ptr<UITouch>& touch, UITouchPhase phase, UIEvent* event)
{
    auto view = touch->view();
    if (!view || touch->isCancelledForView())
        return;
    UITouchPhase saved = touch->phase();
    touch->setPhase(phase);
    switch (phase) {
    case UITouchPhase::Began:
        touch->setDeliveredToView(true);
        view->touchesBegan({ touch }, event);
        break;
    case UITouchPhase::Moved:
    case UITouchPhase::Stationary:
        if (touch->isDeliveredToView())
            view->touchesMoved({ touch }, event);
        break;
    case UITouchPhase::Ended:
        if (touch->isDeliveredToView())
            view->touchesEnded({ touch }, event);
        break;
    case UITouchPhase::Cancelled:
        if (touch->isDeliveredToView())
            view->touchesCancelled({ touch }, event);
        break;
    }
    touch->setPhase(saved);
}

void TouchDispatcher::sendEvent(UIEvent& event)
{
    auto window = m_window.sharedAs<UIWindow>();
    auto& arena = GestureArena::shared();
    // Hit-test new touches and give them their recognisers: the hit view's and its ancestors', closest first.
    for (auto& touch : event.allTouches()) {
        if (touch->phase() != UITouchPhase::Began)
            continue;
        touch->setWindow(window);
        CGPoint p = touch->windowLocation();
        auto hit = m_window.hitTest(m_window.convertPointFromView(p, nullptr), &event);
        touch->setView(hit);
        std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers;
        for (auto view = hit; view; view = view->superview())
            for (auto& r : view->gestureRecognizers()) {
                if (!r->isEnabled())
                    continue;
                // The choice is made once, when the touch begins: a recogniser left out here is
                // not looked up again for the touch's later phases.
                if (auto* d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, *touch))
                    continue;
                recognizers.push_back(r);
            }
        touch->setGestureRecognizers(std::move(recognizers));
    }
    // Recognisers, each with its own touches of this event grouped by phase.
    std::vector<std::shared_ptr<UIGestureRecognizer>> order;
    // Gathered without duplicates, so a recogniser with two moved touches gets one call with both.
    // The strong references keep it alive while handlers run.
    for (auto& touch : event.allTouches())
        for (auto& r : touch->gestureRecognizers())
            if (std::find(order.begin(), order.end(), r) == order.end())
                order.push_back(r);
    for (auto& r : order) {
        // Checked again here and between the phases below, as a handler may have disabled the
        // recogniser.
        if (!r->isEnabled())
            continue;
        UITouchSet began, moved, ended, cancelled;
        for (auto& touch : event.allTouches()) {
            auto list = touch->gestureRecognizers();
            if (std::find(list.begin(), list.end(), r) == list.end() || r->isIgnoring(touch.get()))
                continue;
            switch (touch->phase()) {
            case UITouchPhase::Began:
                began.push_back(touch);
                break;
            case UITouchPhase::Moved:
                moved.push_back(touch);
                break;
            case UITouchPhase::Ended:
                ended.push_back(touch);
                break;
            case UITouchPhase::Cancelled:
                cancelled.push_back(touch);
                break;
            case UITouchPhase::Stationary:
                break;
            }
        }
        auto state = r->state();
        // A finished recogniser gets nothing more until flush has reset it.
        bool receives = state == UIGestureRecognizerState::Possible || state == UIGestureRecognizerState::Began
            || state == UIGestureRecognizerState::Changed;
        if (!receives)
            continue;
        arena.track(r);
        if (!began.empty()) {
            // The touches are tracked before touchesBegan is called, so the recogniser already
            // finds the new fingers among its own.
            for (auto& t : began)
                r->m_touches.push_back(t);
            r->touchesBegan(began, &event);
        }
        if (!moved.empty() && r->isEnabled())
            r->touchesMoved(moved, &event);
        if (!ended.empty() && r->isEnabled())
            r->touchesEnded(ended, &event);
        if (!cancelled.empty() && r->isEnabled())
            r->touchesCancelled(cancelled, &event);
    }
    // Then the views, unless a recogniser took the touch or holds it back.
    for (auto& touch : event.allTouches()) {
        if (touch->phase() == UITouchPhase::Stationary)
            continue;
        // Once one phase of a touch is queued, the later ones queue behind it, so the view does
        // not see Ended before Began.
        bool queued = std::any_of(m_held.begin(), m_held.end(), [&](auto& h) { return h.touch == touch; });
        if (queued || arena.holdsTouchForView(*touch))
            m_held.push_back({ touch, touch->phase() });
        else
            deliverToView(touch, touch->phase(), &event);
    }
    // Kept because queued touches are delivered later, when their own event is over. The event has
    // to be owned by a shared_ptr.
    m_lastEvent = event.sharedAs<UIEvent>();
    arena.setHeldTouchReleaser([this, alive = std::weak_ptr<int>(m_lifetime)] {
        if (alive.lock())
            releaseHeldTouches();
    });
    arena.flush();
}

// Goes through the queue in arrival order: touches taken by a recogniser are dropped, and a kept
// entry also keeps the later entries of its touch. If Began and Ended of a quick tap are both
// queued, both go out in that order once no recogniser holds the touch, each with the phase
// recorded when it was queued.
void TouchDispatcher::releaseHeldTouches()
{
    auto& arena = GestureArena::shared();
    std::vector<Held> keep;
    auto held = std::exchange(m_held, {});
    for (size_t i = 0; i < held.size(); ++i) {
        auto& h = held[i];
        bool blocked = std::any_of(keep.begin(), keep.end(), [&](auto& k) { return k.touch == h.touch; });
        if (h.touch->isCancelledForView())
            continue;
        if (blocked || arena.holdsTouchForView(*h.touch))
            keep.push_back(h);
        else
            deliverToView(h.touch, h.phase, m_lastEvent.get());
    }
    m_held = std::move(keep);
}

// Injector

void TouchInjector::send(const std::vector<std::shared_ptr<UITouch>>& changed)
{
    if (!m_window)
        return;
    auto event = std::make_shared<UIEvent>();
    UITouchSet all;
    // Fingers that did not change are marked Stationary but stay in the event, so it lists each
    // finger that is down.
    for (auto& f : m_fingers) {
        if (std::find(changed.begin(), changed.end(), f.touch) == changed.end())
            f.touch->setPhase(UITouchPhase::Stationary);
        all.push_back(f.touch);
    }
    for (auto& t : changed)
        if (std::find(all.begin(), all.end(), t) == all.end())
            all.push_back(t);
    event->setAllTouches(all);
    event->setTimestamp(uikit::now());
    m_window->sendEvent(*event);
}

// An id that is already down is ignored; it has to go up or be cancelled first.
void TouchInjector::down(int id, CGPoint point)
{
    if (std::any_of(m_fingers.begin(), m_fingers.end(), [&](auto& f) { return f.id == id; }))
        return;
    auto touch = std::make_shared<UITouch>();
    touch->setLocation(point);
    touch->setPhase(UITouchPhase::Began);
    touch->setTimestamp(uikit::now());
    double now = uikit::now();
    // A down counts as a repeated tap within 0.35 of the last up and at most 40 away from it.
    // After an up at time 10.0 at (100, 100), a down at 10.3 at (130, 120) is about 36 away, so
    // the tap count goes from 1 to 2. The initial up time of -1 means there was none yet.
    bool again = m_lastUpTime >= 0 && now - m_lastUpTime <= 0.35
        && std::hypot(point.x - m_lastUpPoint.x, point.y - m_lastUpPoint.y) <= 40;
    touch->setTapCount(again ? m_lastTapCount + 1 : 1);
    m_fingers.push_back({ id, touch });
    send({ touch });
}

void TouchInjector::move(int id, CGPoint point) { moveAll({ { id, point } }); }

// Ids that are not down are skipped, and no event is sent if none match.
void TouchInjector::moveAll(const std::vector<std::pair<int, CGPoint>>& moves)
{
    std::vector<std::shared_ptr<UITouch>> changed;
    for (auto& [id, point] : moves)
        for (auto& f : m_fingers)
            if (f.id == id) {
                f.touch->moveTo(point);
                f.touch->setPhase(UITouchPhase::Moved);
                f.touch->setTimestamp(uikit::now());
                changed.push_back(f.touch);
            }
    if (!changed.empty())
        send(changed);
}

void TouchInjector::up(int id)
{
    auto it = std::find_if(m_fingers.begin(), m_fingers.end(), [&](auto& f) { return f.id == id; });
    if (it == m_fingers.end())
        return;
    auto touch = it->touch;
    touch->setPhase(UITouchPhase::Ended);
    touch->setTimestamp(uikit::now());
    // The finger is still in the list while the event goes out and is removed afterwards, so later
    // events no longer contain it.
    send({ touch });
    m_fingers.erase(std::find_if(m_fingers.begin(), m_fingers.end(), [&](auto& f) { return f.touch == touch; }));
    // Remembered for the tap count of the next down.
    m_lastUpTime = uikit::now();
    m_lastUpPoint = touch->windowLocation();
    m_lastTapCount = touch->tapCount();
}

// Cancels all fingers in one event. The last up's time, point and tap count stay as they were,
// since a cancelled touch is not a tap.
void TouchInjector::cancelAll()
{
    std::vector<std::shared_ptr<UITouch>> changed;
    for (auto& f : m_fingers) {
        f.touch->setPhase(UITouchPhase::Cancelled);
        changed.push_back(f.touch);
    }
    if (!changed.empty())
        send(changed);
    m_fingers.clear();
}

void TouchInjector::tap(CGPoint point)
{
    // Steps past ids in use, because down would ignore a taken one: with 1000 and 1001 down, the
    // tap uses 1002.
    int id = 1000;
    while (std::any_of(m_fingers.begin(), m_fingers.end(), [&](auto& f) { return f.id == id; }))
        ++id;
    down(id, point);
    up(id);
}

} // namespace qv
