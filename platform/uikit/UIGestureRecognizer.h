#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"
#include "platform/uikit/UIResponder.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UIEvent;
class UIGestureRecognizer;
class UITouch;
class UIView;

namespace qv {
class GestureArena;
class TouchDispatcher;
}

enum class UIGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// The questions a recogniser asks before it takes part. Every answer has the platform's default.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(UIGestureRecognizer&, UIGestureRecognizer&)
    {
        return false;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, UITouch&) { return true; }
};

// Turns touches on a view into a gesture. Subclasses read touches in the touches* overrides and move the state;
// the window's touch delivery decides between competing recognisers and sends the actions:
// Began, Changed, Ended (Recognized) and Cancelled each send every action once, after the event.
class UIGestureRecognizer : public NSObject {
    QV_OBJECT(UIGestureRecognizer, NSObject)
public:
    using Action = std::function<void(UIGestureRecognizer&)>;

    UIGestureRecognizer() = default;
    ~UIGestureRecognizer() override;

    // The target is held weakly: once it is gone the action is no longer sent.
    void addTarget(const std::weak_ptr<NSObject>& target, Action action);
    template<class T> void addTarget(const std::shared_ptr<T>& target, void (T::*method)(UIGestureRecognizer*))
    {
        std::weak_ptr<T> weak = target;
        addTarget(std::weak_ptr<NSObject>(target), [weak, method](UIGestureRecognizer& recognizer) {
            if (auto strong = weak.lock())
                ((*strong).*method)(&recognizer);
        });
    }
    // An action without a target (a plain function) lives as long as the recogniser.
    void addAction(Action action);
    // Removes every action of the target (all actions for nullptr).
    void removeTarget(const NSObject* target);

    UIGestureRecognizerState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    // Disabling a recogniser in the middle of a gesture cancels it.
    void setEnabled(bool enabled);
    std::shared_ptr<UIView> view() const { return m_view.lock(); }

    UIGestureRecognizerDelegate* delegate() const;
    // Held weakly: pass the owning object's pointer.
    void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& delegate) { m_delegate = delegate; }
    void setDelegate(std::nullptr_t) { m_delegate.reset(); }

    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool value) { m_cancelsTouchesInView = value; }
    bool delaysTouchesBegan() const { return m_delaysTouchesBegan; }
    void setDelaysTouchesBegan(bool value) { m_delaysTouchesBegan = value; }
    bool delaysTouchesEnded() const { return m_delaysTouchesEnded; }
    void setDelaysTouchesEnded(bool value) { m_delaysTouchesEnded = value; }

    // This recogniser waits until the other one fails and fails itself when the other one recognises.
    void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);

    // Centroid of the tracked touches (the last one after they lifted), in the view's coordinates.
    virtual CGPoint locationInView(const UIView* view) const;
    CGPoint locationOfTouch(size_t index, const UIView* view) const;
    size_t numberOfTouches() const;

    // For subclasses and the touch delivery.
    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);
    // Back to Possible after a gesture; subclasses clear their own state and call the base.
    virtual void reset();
    virtual bool canPreventGestureRecognizer(const UIGestureRecognizer& other) const;
    virtual bool canBePreventedByGestureRecognizer(const UIGestureRecognizer& other) const;
    // Asks the arena for the transition: the arena may refuse (Failed) or defer it (failure requirements).
    void setState(UIGestureRecognizerState state);
    void ignoreTouch(const std::shared_ptr<UITouch>& touch);

    // Touch delivery bookkeeping.
    const UITouchSet& trackedTouches() const { return m_touches; }
    bool isIgnoring(const UITouch* touch) const;
    void setView(const std::weak_ptr<UIView>& view) { m_view = view; }
    const std::vector<std::weak_ptr<UIGestureRecognizer>>& failureRequirements() const { return m_requiredToFail; }
    void sendActions();

protected:
    // Moves a recogniser whose touches all lifted and that neither began nor failed to Failed.
    void failIfPossible();

private:
    friend class qv::GestureArena;
    friend class qv::TouchDispatcher;
    struct Target {
        std::weak_ptr<NSObject> target;
        bool hasTarget { false };
        Action action;
    };
    std::vector<Target> m_targets;
    std::weak_ptr<UIView> m_view;
    std::weak_ptr<UIGestureRecognizerDelegate> m_delegate;
    std::vector<std::weak_ptr<UIGestureRecognizer>> m_requiredToFail;
    UITouchSet m_touches;
    std::vector<std::weak_ptr<UITouch>> m_ignoredTouches;
    CGPoint m_lastLocation {};
    UIGestureRecognizerState m_state { UIGestureRecognizerState::Possible };
    // A transition to Began or Recognized waiting for failure requirements.
    std::optional<UIGestureRecognizerState> m_pendingState;
    bool m_actionsPending { false };
    bool m_enabled { true };
    bool m_cancelsTouchesInView { true };
    bool m_delaysTouchesBegan { false };
    bool m_delaysTouchesEnded { true };
};
