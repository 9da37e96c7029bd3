#pragma once

#include "platform/foundation/Clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qv {

// The process's main run loop: posted tasks (the main queue), timers, readable file descriptors and animation
// frames, all run on the main thread in a well-defined order. Posting and scheduling are safe from any thread;
// running is for the main thread.
//
// Order within one turn: posted tasks first, in posting order (tasks posted by them included), then due timers by
// fire time (ties in scheduling order), then ready file descriptors. With the manual clock, advance() steps time
// from one due timer to the next, so everything runs in time order.
class RunLoop {
public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;
    using SourceId = uint64_t;
    static constexpr double kFrameInterval = 1.0 / 60.0;
    // Repeating timers fire no more often than this, so a zero interval cannot spin the loop.
    static constexpr double kMinimumRepeatInterval = 0.0001;

    static RunLoop& main();

    // Clock choice. Switching keeps pending timers at the same distance from now. The manual clock starts at
    // `start` seconds.
    void useManualClock(double start = 0);
    void useRealClock();
    bool usesManualClock() const;
    double now() const;

    // Any thread.
    void post(Task task);
    // Fires once after `delay` seconds, or every `interval` seconds when interval > 0 (first after `delay`).
    TimerId addTimer(double delay, double interval, Task task);
    // Safe from within the timer's own callback; unknown ids are ignored.
    void cancelTimer(TimerId id);
    bool isTimerScheduled(TimerId id) const;
    // The next fire time of a timer, if it is scheduled.
    std::optional<double> timerFireTime(TimerId id) const;

    // Calls `onReadable` on the main thread whenever the descriptor has data (or hung up). The loop does not own
    // the descriptor: remove the source before closing it.
    SourceId addFileDescriptor(int fd, std::function<void(int fd)> onReadable);
    void removeFileDescriptor(SourceId id);

    // Called once per frame (every kFrameInterval) with the frame time, while registered.
    SourceId addFrameCallback(std::function<void(double time)> callback);
    void removeFrameCallback(SourceId id);
    bool hasFrameCallbacks() const;
    // Posted tasks not yet run plus one-shot timers not yet fired. Repeating timers are left out: they never end by
    // themselves, so they say nothing about whether work is still on its way.
    size_t pendingTaskCount() const;

    // Runs everything that is due now (posted tasks, timers due at the current time, readable descriptors) until
    // nothing is left; time does not move. A loop that keeps reposting itself is cut off with a log line.
    void runUntilIdle();
    // Also waits for the worker pool, repeatedly, until neither the pool nor the loop has anything left.
    void runUntilSettled();
    // Manual clock: moves time forward by `seconds`, running everything that falls due in time order, and ends
    // with the clock exactly `seconds` later. With the real clock this runs the loop for that long.
    void advance(double seconds);
    // Runs the loop until the clock reaches `date` or stop() is called (either clock).
    void runUntilDate(double date);
    void runForDuration(double seconds) { runUntilDate(now() + (seconds > 0 ? seconds : 0)); }
    // Runs until stop().
    void run();
    // Any thread: makes a running run()/runUntilDate() return after the current turn.
    void stop();

    // The thread that created the loop or last ran it.
    bool isMainThread() const;

    // Drops every posted task, timer, descriptor source and frame callback (between tests).
    void reset();

    ~RunLoop();

private:
    RunLoop();
    struct Timer {
        std::pair<double, uint64_t> key;
        double interval { 0 };
        std::shared_ptr<Task> task;
    };
    struct FdSource {
        int fd { -1 };
        std::shared_ptr<std::function<void(int)>> callback;
    };

    void claimMainThread();
    // One step of each kind; each answers whether it ran anything.
    bool runPostedTasks(size_t& budget);
    bool runDueTimers(double upTo, size_t& budget);
    bool pollDescriptors(int timeoutMs);
    void runFrame(double time);
    void wake();
    void drainWake();
    TimerId addTimerLocked(double fire, double interval, std::shared_ptr<Task> task);
    std::optional<double> nextFireTimeLocked() const;

    mutable std::mutex m_mutex;
    std::unique_ptr<Clock> m_clock;
    std::deque<Task> m_posted;
    std::map<std::pair<double, uint64_t>, TimerId> m_timerQueue;
    std::unordered_map<TimerId, Timer> m_timers;
    std::map<SourceId, FdSource> m_fdSources;
    std::map<SourceId, std::shared_ptr<std::function<void(double)>>> m_frameCallbacks;
    TimerId m_frameTimer { 0 };
    uint64_t m_nextSequence { 1 };
    uint64_t m_nextId { 1 };
    std::thread::id m_mainThread;
    bool m_stopRequested { false };
    int m_wakeFd { -1 };
};

bool isMainThread();

} // namespace qv
