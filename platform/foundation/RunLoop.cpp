/*
 * Runs queued work, timers, descriptor callbacks and frame ticks on whichever thread drives the
 * loop, while other threads may add or cancel work. One non-recursive mutex guards the shared
 * state, and callbacks run with it released so that they can call back into the loop. A timer
 * lives in two containers that change together: m_timers finds it by id, m_timerQueue orders it by
 * fire time and then by sequence number. Frame callbacks share one repeating timer. An eventfd
 * cuts short a blocking poll when there is something new to look at.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qv {
namespace {

// Work done by one runUntilIdle before it gives up on a loop that never empties.
constexpr size_t kIdleBudget = 100000;

// A negative, NaN or infinite delay becomes 0, so such a timer is due at once rather than never.
double sanitizedDelay(double delay) { return std::isfinite(delay) && delay > 0 ? delay : 0; }

// Captures the process's main thread at load time, before any test or host code runs.
[[maybe_unused]] const bool g_mainLoopCreated = (RunLoop::main(), true);

} // namespace

RunLoop& RunLoop::main()
{
    // make_shared needs a public constructor and RunLoop's is private; a local type inside a
    // member function may derive from it and gets a public one.
    struct Instance : RunLoop { };
    return PlatformContext::shared().service<RunLoop>(
        PlatformService::RunLoop, [](RunLoop& loop) { loop.reset(); }, [] { return std::make_shared<Instance>(); });
}

// The eventfd is non-blocking so that drainWake returns at once when no wake is pending. If it
// cannot be created, m_wakeFd stays negative and wake and drainWake do nothing.
RunLoop::RunLoop()
    : m_clock(std::make_unique<RealClock>())
    , m_mainThread(std::this_thread::get_id())
    , m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

RunLoop::~RunLoop()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void RunLoop::useManualClock(double start)
{
    std::lock_guard lock(m_mutex);
    const double old = m_clock->now();
    m_clock = std::make_unique<ManualClock>(start);
    // Keep each timer at the same distance from now on the new clock.
    std::map<std::pair<double, uint64_t>, TimerId> queue;
    // With the old clock at 100 and `start` 0, a timer due at 102.5 moves to 2.5. The sequence
    // number is kept, so ties still fire in scheduling order, and the key changes in both
    // containers because cancelTimer erases the queue entry by the timer's own key.
    for (auto& [key, id] : m_timerQueue) {
        auto& timer = m_timers[id];
        timer.key.first = start + (key.first - old);
        queue[timer.key] = id;
    }
    m_timerQueue = std::move(queue);
}

void RunLoop::useRealClock()
{
    std::lock_guard lock(m_mutex);
    const double old = m_clock->now();
    m_clock = std::make_unique<RealClock>();
    // Read once, so that all timers shift by the same amount and keep their order.
    const double start = m_clock->now();
    std::map<std::pair<double, uint64_t>, TimerId> queue;
    for (auto& [key, id] : m_timerQueue) {
        auto& timer = m_timers[id];
        timer.key.first = start + (key.first - old);
        queue[timer.key] = id;
    }
    m_timerQueue = std::move(queue);
}

bool RunLoop::usesManualClock() const
{
    std::lock_guard lock(m_mutex);
    return m_clock->isManual();
}

double RunLoop::now() const
{
    std::lock_guard lock(m_mutex);
    return m_clock->now();
}

void RunLoop::post(Task task)
{
    // Calling an empty std::function throws, so one is dropped here instead of failing later
    // inside the loop.
    if (!task)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(task));
    }
    wake();
}

// The caller holds m_mutex. Ids start at 1, which leaves 0 free to mean "no timer", and they share
// one counter with the descriptor and frame sources.
RunLoop::TimerId RunLoop::addTimerLocked(double fire, double interval, std::shared_ptr<Task> task)
{
    TimerId id = m_nextId++;
    Timer timer;
    timer.key = { fire, m_nextSequence++ };
    // A zero or negative interval is stored as 0, the mark of a one-shot timer; 0.00001 is raised
    // to 0.0001.
    timer.interval = interval > 0 ? std::max(interval, kMinimumRepeatInterval) : 0;
    timer.task = std::move(task);
    m_timerQueue[timer.key] = id;
    m_timers.emplace(id, std::move(timer));
    return id;
}

RunLoop::TimerId RunLoop::addTimer(double delay, double interval, Task task)
{
    if (!task)
        return 0;
    if (!std::isfinite(interval))
        interval = 0;
    TimerId id;
    {
        std::lock_guard lock(m_mutex);
        id = addTimerLocked(m_clock->now() + sanitizedDelay(delay), interval, std::make_shared<Task>(std::move(task)));
    }
    // The loop may be asleep until a later timer; waking it makes it work out its timeout again.
    wake();
    return id;
}

// A repeating timer is queued again before its callback runs, so cancelling from inside the
// callback removes the next fire. A one-shot timer is already gone by then and the call does
// nothing.
void RunLoop::cancelTimer(TimerId id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    m_timerQueue.erase(it->second.key);
    m_timers.erase(it);
}

bool RunLoop::isTimerScheduled(TimerId id) const
{
    std::lock_guard lock(m_mutex);
    return m_timers.count(id) != 0;
}

std::optional<double> RunLoop::timerFireTime(TimerId id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return std::nullopt;
    return it->second.key.first;
}

RunLoop::SourceId RunLoop::addFileDescriptor(int fd, std::function<void(int)> onReadable)
{
    if (fd < 0 || !onReadable)
        return 0;
    SourceId id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        m_fdSources[id] = FdSource { fd, std::make_shared<std::function<void(int)>>(std::move(onReadable)) };
    }
    // A poll already under way does not know the new descriptor; waking it lets the next one
    // include it.
    wake();
    return id;
}

void RunLoop::removeFileDescriptor(SourceId id)
{
    std::lock_guard lock(m_mutex);
    m_fdSources.erase(id);
}

RunLoop::SourceId RunLoop::addFrameCallback(std::function<void(double)> callback)
{
    if (!callback)
        return 0;
    std::lock_guard lock(m_mutex);
    SourceId id = m_nextId++;
    m_frameCallbacks[id] = std::make_shared<std::function<void(double)>>(std::move(callback));
    // The shared frame timer starts with the first callback, and again if its id is no longer
    // scheduled.
    if (!m_frameTimer || !m_timers.count(m_frameTimer)) {
        auto tick = std::make_shared<Task>([this] { runFrame(now()); });
        // addTimer would lock m_mutex a second time and deadlock, hence the locked variant.
        m_frameTimer = addTimerLocked(m_clock->now() + kFrameInterval, kFrameInterval, std::move(tick));
    }
    return id;
}

void RunLoop::removeFrameCallback(SourceId id)
{
    std::lock_guard lock(m_mutex);
    m_frameCallbacks.erase(id);
    // Without callbacks the tick would keep waking the loop for nothing. Clearing the id lets the
    // next addFrameCallback start a new timer.
    if (m_frameCallbacks.empty() && m_frameTimer) {
        auto it = m_timers.find(m_frameTimer);
        if (it != m_timers.end()) {
            m_timerQueue.erase(it->second.key);
            m_timers.erase(it);
        }
        m_frameTimer = 0;
    }
}

bool RunLoop::hasFrameCallbacks() const
{
    std::lock_guard lock(m_mutex);
    return !m_frameCallbacks.empty();
}

size_t RunLoop::pendingTaskCount() const
{
    std::lock_guard lock(m_mutex);
    return m_posted.size() + size_t(std::count_if(m_timers.begin(), m_timers.end(), [](const auto& entry) {
        return entry.second.interval == 0;
    }));
}

void RunLoop::runFrame(double time)
{
    // Working on a copy lets callbacks add or remove others freely: one added during this frame
    // first runs in the next, and one that removes itself stays alive until it returns.
    std::vector<std::pair<SourceId, std::shared_ptr<std::function<void(double)>>>> callbacks;
    {
        std::lock_guard lock(m_mutex);
        callbacks.assign(m_frameCallbacks.begin(), m_frameCallbacks.end());
    }
    for (auto& [id, callback] : callbacks) {
        {
            // One removed by an earlier callback of this frame does not run any more.
            std::lock_guard lock(m_mutex);
            if (!m_frameCallbacks.count(id))
                continue;
        }
        (*callback)(time);
    }
}

bool RunLoop::runPostedTasks(size_t& budget)
{
    bool ran = false;
    // Tasks are taken one at a time, so those posted by a running task run in this same call. The
    // budget, shared with runDueTimers, stops a task that keeps reposting itself.
    while (budget > 0) {
        Task task;
        {
            std::lock_guard lock(m_mutex);
            if (m_posted.empty())
                break;
            task = std::move(m_posted.front());
            m_posted.pop_front();
        }
        --budget;
        ran = true;
        task();
    }
    return ran;
}

bool RunLoop::runDueTimers(double upTo, size_t& budget)
{
    bool ran = false;
    while (budget > 0) {
        std::shared_ptr<Task> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_timerQueue.empty() || m_timerQueue.begin()->first.first > upTo)
                break;
            // Copied, because erasing the queue entry would invalidate a reference into it.
            auto [key, id] = *m_timerQueue.begin();
            m_timerQueue.erase(m_timerQueue.begin());
            auto it = m_timers.find(id);
            if (it == m_timers.end())
                continue;
            task = it->second.task; // keeps the callback alive even if it cancels its own timer
            if (it->second.interval > 0) {
                // A late repeating timer skips the fires it missed rather than firing them all at once.
                const double interval = it->second.interval;
                // Due at 10 with interval 0.5 and run at 11.2, the plain next time 10.5 is past,
                // so it becomes 10 + 0.5 * (floor(2.4) + 1) = 11.5. Counting from the old fire
                // time keeps the timer on its original grid.
                double next = key.first + interval;
                const double current = m_clock->now();
                if (next <= current)
                    next = key.first + interval * (std::floor((current - key.first) / interval) + 1);
                // The fresh sequence number places it behind timers already waiting for that same
                // time.
                it->second.key = { next, m_nextSequence++ };
                m_timerQueue[it->second.key] = id;
            } else {
                m_timers.erase(it);
            }
        }
        --budget;
        ran = true;
        (*task)();
    }
    return ran;
}

bool RunLoop::pollDescriptors(int timeoutMs)
{
    std::vector<std::pair<SourceId, FdSource>> sources;
    {
        std::lock_guard lock(m_mutex);
        sources.assign(m_fdSources.begin(), m_fdSources.end());
    }
    std::vector<pollfd> fds;
    fds.reserve(sources.size() + 1);
    for (auto& [id, source] : sources)
        fds.push_back(pollfd { source.fd, POLLIN, 0 });
    // The wake descriptor matters only to a poll that can block. It goes last, so that fds[i] and
    // sources[i] keep matching below.
    if (m_wakeFd >= 0 && timeoutMs != 0)
        fds.push_back(pollfd { m_wakeFd, POLLIN, 0 });
    if (fds.empty())
        return false;
    int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready <= 0)
        return false;
    bool ran = false;
    for (size_t i = 0; i < sources.size(); ++i) {
        // A hang-up or error also reaches the callback; poll reports those two without being
        // asked.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        {
            // An earlier callback of this round may have removed the source, and its descriptor
            // may be closed by now.
            std::lock_guard lock(m_mutex);
            if (!m_fdSources.count(sources[i].first))
                continue;
        }
        ran = true;
        (*sources[i].second.callback)(sources[i].second.fd);
    }
    // An unread wake would make later blocking polls return at once. Draining after the callbacks
    // misses no work, since posters change the state before they wake and runUntilDate looks at
    // that state again before it next polls.
    drainWake();
    return ran;
}

// The eventfd counter stays readable until read, so a wake that comes just before poll still ends
// it.
void RunLoop::wake()
{
    if (m_wakeFd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_wakeFd, &one, sizeof one);
    }
}

void RunLoop::drainWake()
{
    if (m_wakeFd >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] auto got = ::read(m_wakeFd, &count, sizeof count);
    }
}

void RunLoop::claimMainThread()
{
    std::lock_guard lock(m_mutex);
    m_mainThread = std::this_thread::get_id();
}

void RunLoop::runUntilIdle()
{
    claimMainThread();
    drainWake();
    size_t budget = kIdleBudget;
    for (;;) {
        bool ran = runPostedTasks(budget);
        // The call stands left of ||, so it runs even when an earlier step already did something.
        ran = runDueTimers(now(), budget) || ran;
        ran = pollDescriptors(0) || ran;
        if (!ran)
            break;
        if (budget == 0) {
            NSLog("Run loop still busy after %zu steps; leaving the rest for later", kIdleBudget);
            break;
        }
    }
}

void RunLoop::runUntilSettled()
{
    auto poolsIdle = [] { return WorkerPool::shared().isIdle() && WorkerPool::blocking().isIdle(); };
    for (int round = 0; round < 1000; ++round) {
        // Compute tasks hand saves to the blocking threads, and those answer on this loop.
        WorkerPool::shared().waitUntilIdle();
        WorkerPool::blocking().waitUntilIdle();
        bool pending;
        {
            // Timers still in the future do not count as pending; waiting for them would never
            // end, as time is not advanced here.
            std::lock_guard lock(m_mutex);
            pending
                = !m_posted.empty() || (!m_timerQueue.empty() && m_timerQueue.begin()->first.first <= m_clock->now());
        }
        if (!pending && poolsIdle())
            return;
        runUntilIdle();
    }
}

// The caller holds m_mutex.
std::optional<double> RunLoop::nextFireTimeLocked() const
{
    if (m_timerQueue.empty())
        return std::nullopt;
    return m_timerQueue.begin()->first.first;
}

void RunLoop::advance(double seconds)
{
    if (!usesManualClock()) {
        runForDuration(seconds);
        return;
    }
    claimMainThread();
    runUntilIdle();
    // Fixed before the timers run, so that time passing in the steps below does not push the end
    // further out.
    const double target = now() + sanitizedDelay(seconds);
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            auto next = nextFireTimeLocked();
            if (!next || *next > target)
                break;
            auto* clock = static_cast<ManualClock*>(m_clock.get());
            // From 0, advance(1) with a timer repeating each 0.25 stops at 0.25, 0.5, 0.75 and 1,
            // so callbacks see their own fire time in now(). The max keeps an overdue timer from
            // turning the clock back.
            clock->set(std::max(clock->now(), *next));
        }
        runUntilIdle();
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_clock->isManual())
            static_cast<ManualClock*>(m_clock.get())->set(std::max(m_clock->now(), target));
    }
    runUntilIdle();
}

void RunLoop::runUntilDate(double date)
{
    if (usesManualClock()) {
        advance(date - now());
        return;
    }
    claimMainThread();
    {
        std::lock_guard lock(m_mutex);
        // A stop() requested before this run began does not end it.
        m_stopRequested = false;
    }
    for (;;) {
        // A fresh budget per turn lets the stop flag and the date be checked even while tasks keep
        // reposting themselves.
        size_t budget = kIdleBudget;
        runPostedTasks(budget);
        runDueTimers(now(), budget);
        double timeout;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopRequested) {
                m_stopRequested = false;
                return;
            }
            const double current = m_clock->now();
            if (current >= date)
                return;
            double until = date;
            if (auto next = nextFireTimeLocked())
                until = std::min(until, *next);
            // Tasks left over from a spent budget make the poll return immediately.
            timeout = m_posted.empty() ? std::max(0.0, until - current) : 0;
        }
        // The hour's cap keeps an infinite date within int range; the loop then simply goes round
        // again. Rounding up turns 2.5 ms into 3, since rounding down would wake before the timer
        // is due and spin.
        int ms = static_cast<int>(std::ceil(std::min(timeout, 3600.0) * 1000));
        pollDescriptors(ms > 0 ? ms : (timeout > 0 ? 1 : 0));
    }
}

void RunLoop::run() { runUntilDate(INFINITY); }

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    // The flag is set first, so the loop finds it when the poll returns.
    wake();
}

bool RunLoop::isMainThread() const
{
    std::lock_guard lock(m_mutex);
    return m_mainThread == std::this_thread::get_id();
}

// The clock and the id counter are kept, so an id from before the reset cannot match a timer or
// source added later.
void RunLoop::reset()
{
    std::deque<Task> posted;
    std::unordered_map<TimerId, Timer> timers;
    std::map<SourceId, std::shared_ptr<std::function<void(double)>>> frames;
    {
        std::lock_guard lock(m_mutex);
        posted.swap(m_posted);
        timers.swap(m_timers);
        frames.swap(m_frameCallbacks);
        m_timerQueue.clear();
        m_fdSources.clear();
        m_frameTimer = 0;
        m_stopRequested = false;
    }
    // Callbacks are destroyed here, outside the lock: their captures may post or cancel.
}

bool isMainThread() { return RunLoop::main().isMainThread(); }

} // namespace qv
