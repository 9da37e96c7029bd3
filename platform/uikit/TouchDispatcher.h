#pragma once

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UITouch.h"

#include <memory>
#include <vector>

class UIEvent;
class UIWindow;

namespace qv {

// Decides between recognisers: who may begin, who waits for another to fail, who is prevented, and when
// actions go out. One per process, main thread only.
class GestureArena {
public:
    static GestureArena& shared();

    void track(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void requestState(UIGestureRecognizer& recognizer, UIGestureRecognizerState state);
    // Sends pending actions, resets finished recognisers and releases touches held back from views.
    void flush();
    // Called by the dispatcher to learn whether a touch's delivery to its view is held back.
    bool holdsTouchForView(const UITouch& touch) const;
    void setHeldTouchReleaser(std::function<void()> releaser) { m_releaser = std::move(releaser); }

private:
    bool simultaneous(UIGestureRecognizer& a, UIGestureRecognizer& b) const;
    bool shareTouches(const UIGestureRecognizer& a, const UIGestureRecognizer& b) const;
    void commit(UIGestureRecognizer& recognizer, UIGestureRecognizerState state);
    void fail(UIGestureRecognizer& recognizer);
    std::vector<std::shared_ptr<UIGestureRecognizer>> live() const;

    std::vector<std::weak_ptr<UIGestureRecognizer>> m_recognizers;
    std::function<void()> m_releaser;
    bool m_flushing { false };
};

// A window's touch delivery: hit-testing, recognisers first, then the hit views as the recognisers allow.
class TouchDispatcher {
public:
    explicit TouchDispatcher(UIWindow& window)
        : m_window(window)
    {
    }
    void sendEvent(UIEvent& event);
    // Delivers touches held back (delaysTouchesBegan) once no recogniser holds them any more.
    void releaseHeldTouches();
    // Sends touchesCancelled to the views of touches that a recogniser took.
    static void cancelTouchesForView(const UITouchSet& touches, UIEvent* event);

private:
    struct Held {
        std::shared_ptr<UITouch> touch;
        UITouchPhase phase;
    };
    void deliverToView(const std::shared_ptr<UITouch>& touch, UITouchPhase phase, UIEvent* event);

    UIWindow& m_window;
    std::vector<Held> m_held;
    std::shared_ptr<UIEvent> m_lastEvent;
    // The arena is process-wide and outlives windows: its releaser checks this token before calling back.
    std::shared_ptr<int> m_lifetime { std::make_shared<int>(0) };
};

// Synthetic fingers for the driver and tests: ids are the caller's, locations are window points. Each call
// delivers one event with every finger currently down. Timestamps come from the animation clock.
class TouchInjector {
public:
    explicit TouchInjector(std::shared_ptr<UIWindow> window)
        : m_window(std::move(window))
    {
    }
    void down(int id, CGPoint point);
    void move(int id, CGPoint point);
    // Moves several fingers in one event.
    void moveAll(const std::vector<std::pair<int, CGPoint>>& moves);
    void up(int id);
    void cancelAll();
    // Convenience: a tap (down and up at the point).
    void tap(CGPoint point);

private:
    struct Finger {
        int id;
        std::shared_ptr<UITouch> touch;
    };
    void send(const std::vector<std::shared_ptr<UITouch>>& changed);

    std::shared_ptr<UIWindow> m_window;
    std::vector<Finger> m_fingers;
    double m_lastUpTime { -1 };
    CGPoint m_lastUpPoint {};
    unsigned m_lastTapCount { 0 };
};

} // namespace qv
