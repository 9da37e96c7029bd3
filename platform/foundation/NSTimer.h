#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/NSObject.h"

#include <functional>
#include <memory>

// A timer on the main run loop. The run loop keeps a scheduled timer alive until it is invalidated (or, for a
// one-shot timer, has fired), so callers may drop their reference.
class NSTimer : public NSObject {
    QV_OBJECT(NSTimer, NSObject)
public:
    using Block = std::function<void(NSTimer& timer)>;

    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats, Block block);
    // Target-action form. The target is held weakly: once it is gone the timer invalidates itself instead of
    // calling into a dead object.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval,
        const std::shared_ptr<NSObject>& target, std::function<void(NSObject& target, NSTimer& timer)> action,
        Value userInfo, bool repeats);
    template<class T>
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(
        double interval, const std::shared_ptr<T>& target, void (T::*selector)(NSTimer&), Value userInfo, bool repeats)
    {
        return scheduledTimerWithTimeInterval(
            interval, std::static_pointer_cast<NSObject>(target),
            [selector](NSObject& object, NSTimer& timer) { (static_cast<T&>(object).*selector)(timer); },
            std::move(userInfo), repeats);
    }

    NSTimer() = default;
    ~NSTimer() override;

    void invalidate();
    bool isValid() const { return m_timerId != 0; }
    // Calls the action now; a one-shot timer is invalidated by it, a repeating one keeps its schedule.
    void fire();
    double timeInterval() const { return m_interval; }
    // On the run loop's clock; nothing once invalid.
    std::optional<double> fireDate() const;
    const Value& userInfo() const { return m_userInfo; }

private:
    void schedule();
    void timerFired();

    Block m_block;
    Value m_userInfo;
    double m_interval { 0 };
    bool m_repeats { false };
    qv::RunLoop::TimerId m_timerId { 0 };
};
