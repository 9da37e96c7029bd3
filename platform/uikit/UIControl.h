#pragma once

#include "platform/runtime/ObjCMessage.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIEvent;
class UIGestureRecognizer;
class UITouch;

// Bit flags, combined with |; the device's values.
enum UIControlEvents : uint32_t {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEditingEvents = 0x000F0000,
    UIControlEventApplicationReserved = 0x0F000000,
    UIControlEventSystemReserved = 0xF0000000,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

// Bit flags; a control's state is Normal or a combination of the others.
enum UIControlState : uint32_t {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

enum class UIControlContentHorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class UIControlContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

class UIControl;

// One registration of addTarget:action:forControlEvents:.
struct UIControlTargetAction {
    using Function = std::function<void(NSObject* target, UIControl& sender, UIEvent* event)>;
    std::weak_ptr<NSObject> target;
    // A registration made without a target: its function lives as long as the control; its selector goes to the
    // responder chain.
    bool hasTarget { false };
    // The action's name; empty for an unnamed function.
    SEL selector;
    // Runs the action; empty when only the selector is known.
    Function function;
    // Tells registrations apart, so the same target and action registered twice merge their events.
    std::string identity;
    uint32_t events { 0 };
};

// A view that turns touches into semantic events and sends them to targets. Tracking follows one finger: the
// touch counts as inside while it stays within 70 points of the bounds, as on the device.
class UIControl : public UIView {
    QV_OBJECT(UIControl, UIView)
public:
    using Action = std::function<void(UIControl& sender, UIEvent* event)>;
    // How far outside its bounds a finger may stray and still count as inside.
    static constexpr CGFloat kTouchInsideTolerance = 70;

    UIControl();
    explicit UIControl(CGRect frame);

    // Target-action. Targets are held weakly: an action whose target is gone is not sent. A selector without a
    // function goes through the target's method table with the arguments its colons ask for: none ("done"), the
    // sender ("done:") or the sender and the event ("done:forEvent:"); with a null target it goes to the first
    // responder of the control's chain that answers it. Registering the same target and action again adds the
    // events to the existing registration.
    void addTarget(const std::shared_ptr<NSObject>& target, const SEL& action, uint32_t events);
    // A member function as the action. With a selector name, a method of that name in the target's method table
    // (a hook, a replacement) takes precedence over the member function.
    template<class T, class S>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(S*), uint32_t events, SEL name = {})
    {
        static_assert(std::is_base_of_v<NSObject, T>);
        UIControlTargetAction entry;
        entry.target = std::weak_ptr<NSObject>(target);
        entry.hasTarget = true;
        entry.selector = name;
        entry.identity = memberIdentity(method);
        entry.function = [method, name](NSObject* object, UIControl& sender, UIEvent*) {
            auto* receiver = dynamic_cast<T*>(object);
            if (!receiver)
                return;
            S* typedSender = dynamic_cast<S*>(static_cast<NSObject*>(&sender));
            if (!name.empty()
                && (qv::msgSend<void, S*>(object, name, typedSender)
                    || qv::msgSend<void, NSObject*>(object, name, static_cast<NSObject*>(&sender))))
                return;
            (receiver->*method)(typedSender);
        };
        entry.events = events;
        addEntry(std::move(entry));
    }
    template<class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(), uint32_t events, SEL name = {})
    {
        static_assert(std::is_base_of_v<NSObject, T>);
        UIControlTargetAction entry;
        entry.target = std::weak_ptr<NSObject>(target);
        entry.hasTarget = true;
        entry.selector = name;
        entry.identity = memberIdentity(method);
        entry.function = [method, name](NSObject* object, UIControl&, UIEvent*) {
            auto* receiver = dynamic_cast<T*>(object);
            if (!receiver)
                return;
            if (!name.empty() && qv::msgSend<void>(object, name))
                return;
            (receiver->*method)();
        };
        entry.events = events;
        addEntry(std::move(entry));
    }
    // An action without a target, for as long as the control lives. Answers an identity for removeAction.
    std::string addAction(Action action, uint32_t events);
    void removeAction(const std::string& identity, uint32_t events = UIControlEventAllEvents);

    // removeTarget:action:forControlEvents:. A null target matches every target, an empty action every action of
    // the target; the events are taken off the matching registrations, which go when no event is left.
    void removeTarget(const NSObject* target, const SEL& action, uint32_t events);
    template<class T, class M> void removeTarget(const NSObject* target, M T::*method, uint32_t events)
    {
        removeMatching(target, memberIdentity(method), {}, events);
    }
    std::vector<std::shared_ptr<NSObject>> allTargets() const;
    uint32_t allControlEvents() const;
    // The selectors registered for the target (null: the target-less registrations) and exactly this event;
    // unnamed functions have none.
    std::vector<SEL> actionsForTarget(const NSObject* target, uint32_t event) const;

    // Sends the actions of every registration whose events meet `events`, in the order registered.
    void sendActionsForControlEvents(uint32_t events);
    // The one place through which every action goes out; the application object may take over the routing.
    virtual void sendAction(const UIControlTargetAction& action, UIEvent* event);
    using ActionRouter = std::function<bool(UIControl& sender, const UIControlTargetAction& action, UIEvent* event)>;
    // A process-wide router asked first; answering true means it delivered the action.
    static void setActionRouter(ActionRouter router);

    // State
    uint32_t state() const;
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment);
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment alignment);

    // Tracking. Subclasses override these; answering false from begin or continue stops the tracking (the touch
    // events still go out).
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }
    virtual bool beginTrackingWithTouch(UITouch& touch, UIEvent* event);
    virtual bool continueTrackingWithTouch(UITouch& touch, UIEvent* event);
    virtual void endTrackingWithTouch(UITouch* touch, UIEvent* event);
    virtual void cancelTrackingWithEvent(UIEvent* event);

    // Whether a recogniser of an ancestor may take a touch that began on this control. The device lets a
    // control's own gesture win: a one-finger single tap on a button, switch or segmented control, a drag of a
    // slider's thumb along the slider. Asked by the touch delivery before such a recogniser begins.
    virtual bool allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const;

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

protected:
    // The same, on behalf of a touch event.
    void sendActionsForControlEvents(uint32_t events, UIEvent* event);
    // Called after enabled, selected or highlighted changed; subclasses refresh their look.
    virtual void stateDidChange() { setNeedsDisplay(); }
    // Within the bounds grown by the tolerance.
    bool isPointMostlyInside(CGPoint point) const;

private:
    template<class M> static std::string memberIdentity(M method)
    {
        std::string identity(typeid(M).name());
        identity.append(reinterpret_cast<const char*>(&method), sizeof(method));
        return identity;
    }
    void addEntry(UIControlTargetAction entry);
    void removeMatching(const NSObject* target, const std::string& identity, const SEL& selector, uint32_t events);
    bool isTrackedTouch(const UITouchSet& touches, std::shared_ptr<UITouch>& found) const;
    void finishTracking();

    std::vector<UIControlTargetAction> m_actions;
    std::weak_ptr<UITouch> m_trackingTouch;
    uint64_t m_nextActionId { 1 };
    UIControlContentHorizontalAlignment m_horizontalAlignment { UIControlContentHorizontalAlignment::Center };
    UIControlContentVerticalAlignment m_verticalAlignment { UIControlContentVerticalAlignment::Center };
    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_tracking { false };
    bool m_touchInside { false };
};
