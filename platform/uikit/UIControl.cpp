/*
 * Keeps a list of registered actions and turns the course of one tracked touch into control events
 * that fire them. Registrations enter through addEntry, which merges repeats, and leave through
 * removeMatching. The touch handlers update the tracking and highlight state, call the tracking
 * hooks, and then pass event bits to sendActionsForControlEvents, which hands each matching
 * registration to sendAction. There the router, the stored function, the target's selector and the
 * responder chain are tried in that order. Actions and hooks can run arbitrary code, so the
 * handlers hold the control alive and put their state in order before sending.
 */
#include "platform/uikit/UIControl.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/uikit/MainThreadOnly.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>

namespace {

// Returns a reference to the shared slot, so setActionRouter writes the same object that
// sendAction reads.
UIControl::ActionRouter& actionRouter()
{
    return qv::PlatformContext::shared().service<UIControl::ActionRouter>(qv::PlatformService::ControlActions);
}

size_t colonCount(const SEL& selector) { return size_t(std::count(selector.begin(), selector.end(), ':')); }

// Sends a selector with the arguments its colons ask for; answers whether a method took it.
bool sendSelector(NSObject* target, const SEL& selector, UIControl& sender, UIEvent* event)
{
    if (!target || selector.empty())
        return false;
    auto* senderObject = static_cast<NSObject*>(&sender);
    switch (colonCount(selector)) {
    case 0:
        return qv::msgSend<void>(target, selector);
    case 1:
        // The receiving method may declare its sender as NSObject* or as UIControl*. The second
        // form is tried only when the first was not taken, so the action is delivered once.
        return qv::msgSend<void, NSObject*>(target, selector, senderObject)
            || qv::msgSend<void, UIControl*>(target, selector, &sender);
    // Two or more colons: anything past the sender and the event gets no further argument.
    default:
        return qv::msgSend<void, NSObject*, UIEvent*>(target, selector, senderObject, event)
            || qv::msgSend<void, UIControl*, UIEvent*>(target, selector, &sender, event);
    }
}

} // namespace

UIControl::UIControl()
    : UIControl(CGRectZero)
{
}

UIControl::UIControl(CGRect frame)
    : UIView(frame)
{
}

// Target-action

void UIControl::addEntry(UIControlTargetAction entry)
{
    QV_MAIN_THREAD_ONLY();
    // An entry without events or without anything to run could never fire, so it is not stored.
    if (entry.events == 0 || (!entry.function && entry.selector.empty()))
        return;
    for (auto& existing : m_actions) {
        if (existing.hasTarget != entry.hasTarget || existing.identity != entry.identity)
            continue;
        // Compares the objects themselves, since the identity names only the action: the same
        // selector on two targets stays two registrations.
        if (entry.hasTarget && existing.target.lock() != entry.target.lock())
            continue;
        // Touch down (1) merged with touch up inside (64) gives 65. The existing entry keeps its
        // place in the sending order and its own function.
        existing.events |= entry.events;
        return;
    }
    m_actions.push_back(std::move(entry));
}

void UIControl::addTarget(const std::shared_ptr<NSObject>& target, const SEL& action, uint32_t events)
{
    QV_MAIN_THREAD_ONLY();
    UIControlTargetAction entry;
    entry.target = target;
    // Remembered apart from the weak pointer, because a null lock alone cannot tell "no target
    // given" from "target gone". sendAction treats the two differently.
    entry.hasTarget = target != nullptr;
    entry.selector = action;
    entry.identity = "sel:" + action;
    entry.events = events;
    addEntry(std::move(entry));
}

std::string UIControl::addAction(Action action, uint32_t events)
{
    if (!action)
        return {};
    UIControlTargetAction entry;
    // The counter only goes up, so adding the same callable twice makes two registrations,
    // "action:1" and "action:2", each removable by itself.
    entry.identity = "action:" + std::to_string(m_nextActionId++);
    entry.function
        = [action = std::move(action)](NSObject*, UIControl& sender, UIEvent* event) { action(sender, event); };
    entry.events = events;
    std::string identity = entry.identity;
    addEntry(std::move(entry));
    return identity;
}

void UIControl::removeAction(const std::string& identity, uint32_t events)
{
    QV_MAIN_THREAD_ONLY();
    // removeMatching reads an empty identity as "any", so passing one on would take the events off
    // every registration.
    if (!identity.empty())
        removeMatching(nullptr, identity, {}, events);
}

void UIControl::removeTarget(const NSObject* target, const SEL& action, uint32_t events)
{
    QV_MAIN_THREAD_ONLY();
    removeMatching(target, {}, action, events);
}

// Each criterion that is null or empty matches everything, and those given must all hold. Both
// public ways of removing, by identity and by target, rest on this.
void UIControl::removeMatching(
    const NSObject* target, const std::string& identity, const SEL& selector, uint32_t events)
{
    QV_MAIN_THREAD_ONLY();
    for (auto& entry : m_actions) {
        // A given target passes over registrations without a target and those whose target is
        // gone, as neither can equal it.
        if (target && (!entry.hasTarget || entry.target.lock().get() != target))
            continue;
        if (!identity.empty() && entry.identity != identity)
            continue;
        if (!selector.empty() && entry.selector != selector)
            continue;
        // Removing touch up inside (64) from 65 leaves 1, and the registration stays. Only those
        // that reach 0 are erased, after the loop, so that it does not change the vector it walks.
        entry.events &= ~events;
    }
    std::erase_if(m_actions, [](const UIControlTargetAction& entry) { return entry.events == 0; });
}

std::vector<std::shared_ptr<NSObject>> UIControl::allTargets() const
{
    std::vector<std::shared_ptr<NSObject>> targets;
    for (auto& entry : m_actions) {
        auto target = entry.target.lock();
        // Targets that are gone and registrations without one both lock to null and are skipped.
        // The rest appear once each, in the order registered.
        if (target && std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    }
    return targets;
}

uint32_t UIControl::allControlEvents() const
{
    uint32_t events = 0;
    for (auto& entry : m_actions)
        events |= entry.events;
    return events;
}

std::vector<SEL> UIControl::actionsForTarget(const NSObject* target, uint32_t event) const
{
    std::vector<SEL> actions;
    for (auto& entry : m_actions) {
        bool sameTarget = target ? (entry.hasTarget && entry.target.lock().get() == target) : !entry.hasTarget;
        // Every requested bit must be present, though the registration may hold more. The test
        // against 0 is needed because a mask of 0 would otherwise match every entry.
        if (sameTarget && (entry.events & event) == event && event != 0 && !entry.selector.empty())
            actions.push_back(entry.selector);
    }
    return actions;
}

void UIControl::setActionRouter(ActionRouter router)
{
    QV_MAIN_THREAD_ONLY();
    actionRouter() = std::move(router);
}

void UIControl::sendActionsForControlEvents(uint32_t events)
{
    QV_MAIN_THREAD_ONLY();
    sendActionsForControlEvents(events, nullptr);
}

void UIControl::sendActionsForControlEvents(uint32_t events, UIEvent* event)
{
    QV_MAIN_THREAD_ONLY();
    // Actions may remove registrations or release the control: work on a copy and keep the control alive.
    auto keepAlive = weak_from_this().lock();
    auto actions = m_actions;
    // A registration that meets several bits is sent once: a mask of 3 (touch down and its repeat)
    // gives one call to an entry holding both. As this walks the copy, an entry removed by an
    // earlier action is still sent in this round.
    for (auto& entry : actions)
        if (entry.events & events)
            sendAction(entry, event);
}

void UIControl::sendAction(const UIControlTargetAction& action, UIEvent* event)
{
    QV_MAIN_THREAD_ONLY();
    // The router is asked before the target is checked, so it also sees actions whose target is
    // gone.
    if (auto& router = actionRouter(); router && router(*this, action, event))
        return;
    std::shared_ptr<NSObject> target = action.target.lock();
    // Without this return, a selector whose target is gone would fall through to the responder
    // chain as if it had been registered without a target.
    if (action.hasTarget && !target)
        return;
    // A stored function wins over the selector. For addAction the target passed here is null.
    if (action.function) {
        action.function(target.get(), *this, event);
        return;
    }
    if (target) {
        sendSelector(target.get(), action.selector, *this, event);
        return;
    }
    // No target: the first responder of the chain that answers the selector.
    for (std::shared_ptr<UIResponder> responder = sharedAs<UIResponder>(); responder;
         responder = responder->nextResponder()) {
        // The search ends at the first responder that answers the selector, whatever sendSelector
        // then reports.
        if (responder->respondsToSelector(action.selector)) {
            sendSelector(responder.get(), action.selector, *this, event);
            return;
        }
    }
}

// State

uint32_t UIControl::state() const
{
    uint32_t state = UIControlStateNormal;
    // The flags add up: a disabled and selected control gives 2 | 4 = 6.
    if (m_highlighted)
        state |= UIControlStateHighlighted;
    if (!m_enabled)
        state |= UIControlStateDisabled;
    if (m_selected)
        state |= UIControlStateSelected;
    return state;
}

void UIControl::setEnabled(bool enabled)
{
    QV_MAIN_THREAD_ONLY();
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Cleared directly and not through setHighlighted, so the single stateDidChange below covers
    // both changes.
    if (!enabled)
        m_highlighted = false;
    stateDidChange();
}

void UIControl::setSelected(bool selected)
{
    QV_MAIN_THREAD_ONLY();
    // Setting the current value again does nothing, so stateDidChange runs only on a real change.
    if (selected == m_selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted)
{
    QV_MAIN_THREAD_ONLY();
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment)
{
    QV_MAIN_THREAD_ONLY();
    m_horizontalAlignment = alignment;
    setNeedsLayout();
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment alignment)
{
    QV_MAIN_THREAD_ONLY();
    m_verticalAlignment = alignment;
    setNeedsLayout();
}

// Tracking

bool UIControl::beginTrackingWithTouch(UITouch&, UIEvent*) { return true; }
bool UIControl::continueTrackingWithTouch(UITouch&, UIEvent*) { return true; }
void UIControl::endTrackingWithTouch(UITouch*, UIEvent*) { }
void UIControl::cancelTrackingWithEvent(UIEvent*) { }

bool UIControl::allowsGestureRecognizerToBegin(const UIGestureRecognizer&) const { return true; }

bool UIControl::isPointMostlyInside(CGPoint point) const
{
    CGRect area = bounds();
    // Bounds of 100 by 40 at the origin accept x from -70 to 170 and y from -70 to 110. The size
    // grows by twice the tolerance because the origin has already moved back by one.
    area.origin.x -= kTouchInsideTolerance;
    area.origin.y -= kTouchInsideTolerance;
    area.size.width += 2 * kTouchInsideTolerance;
    area.size.height += 2 * kTouchInsideTolerance;
    return CGRectContainsPoint(area, point);
}

bool UIControl::isTrackedTouch(const UITouchSet& touches, std::shared_ptr<UITouch>& found) const
{
    // The touch is held weakly. Once it no longer exists nothing counts as tracked, and found is
    // left untouched.
    auto tracked = m_trackingTouch.lock();
    if (!tracked)
        return false;
    for (auto& touch : touches)
        if (touch == tracked) {
            found = touch;
            return true;
        }
    return false;
}

// Leaves the highlight alone; the callers clear it first. It runs before the final actions go out,
// so those already see isTracking() as false.
void UIControl::finishTracking()
{
    m_trackingTouch.reset();
    m_tracking = false;
    m_touchInside = false;
}

void UIControl::touchesBegan(const UITouchSet& touches, UIEvent* event)
{
    // A disabled control passes touches on, as a plain view does.
    if (!m_enabled) {
        UIView::touchesBegan(touches, event);
        return;
    }
    // While one touch is tracked, further fingers are ignored, and from a new set only the first
    // touch is taken. Locking the weak pointer lets a new touch begin when the old one has
    // vanished without an end.
    if (m_trackingTouch.lock() || touches.empty() || !touches.front())
        return;
    auto keepAlive = weak_from_this().lock();
    auto touch = touches.front();
    m_trackingTouch = touch;
    m_touchInside = true;
    // A refusal clears only m_tracking. m_trackingTouch stays set, which is why the later moves
    // and the end still produce events.
    m_tracking = beginTrackingWithTouch(*touch, event);
    setHighlighted(true);
    uint32_t events = UIControlEventTouchDown;
    // The second tap of a double tap sends 1 | 2 = 3, so plain touch-down actions fire for it too.
    if (touch->tapCount() > 1)
        events |= UIControlEventTouchDownRepeat;
    sendActionsForControlEvents(events, event);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent* event)
{
    std::shared_ptr<UITouch> touch;
    if (!isTrackedTouch(touches, touch)) {
        // Touches that are not tracked stop at an enabled control; a disabled one hands them to
        // UIView, as it does in touchesBegan.
        if (!m_enabled)
            UIView::touchesMoved(touches, event);
        return;
    }
    auto keepAlive = weak_from_this().lock();
    // Read before it is overwritten, because the old and new values together choose the event.
    // Going from 60 to 80 points outside the bounds crosses the tolerance of 70 and sends a drag
    // exit; the next move at 80 sends a drag outside.
    bool wasInside = m_touchInside;
    m_touchInside = isPointMostlyInside(touch->locationInView(this));
    setHighlighted(m_touchInside);
    if (m_tracking)
        m_tracking = continueTrackingWithTouch(*touch, event);
    uint32_t events;
    if (wasInside)
        events = m_touchInside ? UIControlEventTouchDragInside : UIControlEventTouchDragExit;
    else
        events = m_touchInside ? UIControlEventTouchDragEnter : UIControlEventTouchDragOutside;
    sendActionsForControlEvents(events, event);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    std::shared_ptr<UITouch> touch;
    if (!isTrackedTouch(touches, touch)) {
        if (!m_enabled)
            UIView::touchesEnded(touches, event);
        return;
    }
    auto keepAlive = weak_from_this().lock();
    // Measured again at the release point, so the choice between inside and outside does not rest
    // on the last move.
    m_touchInside = isPointMostlyInside(touch->locationInView(this));
    setHighlighted(false);
    if (m_tracking)
        endTrackingWithTouch(touch.get(), event);
    // Copied because finishTracking resets m_touchInside; read after that, every release would
    // count as outside.
    bool inside = m_touchInside;
    finishTracking();
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
}

void UIControl::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    std::shared_ptr<UITouch> touch;
    if (!isTrackedTouch(touches, touch)) {
        if (!m_enabled)
            UIView::touchesCancelled(touches, event);
        return;
    }
    auto keepAlive = weak_from_this().lock();
    setHighlighted(false);
    // A touch refused by begin or continue gets no cancel hook, but the cancel event below still
    // goes out.
    if (m_tracking)
        cancelTrackingWithEvent(event);
    finishTracking();
    sendActionsForControlEvents(UIControlEventTouchCancel, event);
}
