#include "platform/foundation/WorkerPool.h"

#include "platform/foundation/CpuBudget.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PlatformContext.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace qv {
namespace {

thread_local bool t_isWorker = false;

} // namespace

WorkerPool& WorkerPool::shared()
{
    // Not reset between tests: its threads stay up.
    return PlatformContext::shared().service<WorkerPool>(
        PlatformService::WorkerPool, nullptr, [] { return std::make_shared<WorkerPool>(computeThreadBudget()); });
}

WorkerPool& WorkerPool::blocking()
{
    return PlatformContext::shared().service<WorkerPool>(
        PlatformService::BlockingPool, nullptr, [] { return std::make_shared<WorkerPool>(2); });
}

WorkerPool::WorkerPool(unsigned concurrency)
    : m_concurrency(std::max(1u, concurrency))
{
    const unsigned threadCount = std::max(2u, m_concurrency);
    m_threads.reserve(threadCount);
    for (unsigned i = 0; i < threadCount; ++i)
        m_threads.emplace_back([this] { workerLoop(); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wakeWorkers.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void WorkerPool::async(std::function<void()> task)
{
    if (!task)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wakeWorkers.notify_one();
}

void WorkerPool::helpAhead(const std::function<void()>& task, uint64_t copies)
{
    if (!task || copies == 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        for (uint64_t i = 0; i < copies; ++i)
            m_tasks.push_front(task);
    }
    if (copies == 1)
        m_wakeWorkers.notify_one();
    else
        m_wakeWorkers.notify_all();
}

void WorkerPool::waitUntilIdle()
{
    if (t_isWorker)
        return;
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_tasks.empty() && m_running == 0; });
}

bool WorkerPool::isIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.empty() && m_running == 0;
}

bool WorkerPool::isWorkerThread() { return t_isWorker; }

void WorkerPool::workerLoop()
{
    t_isWorker = true;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wakeWorkers.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_tasks.empty())
            return; // stopping, with nothing left to run
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        ++m_running;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            NSLog("Background task failed: %s", error.what());
        } catch (...) {
            NSLog("Background task failed");
        }
        task = nullptr; // captures die before the pool counts the task as done
        lock.lock();
        --m_running;
        if (m_tasks.empty() && m_running == 0)
            m_idle.notify_all();
    }
}

void parallelForChunks(int64_t begin, int64_t end, int64_t grain, const std::function<void(int64_t, int64_t)>& body)
{
    if (end <= begin || !body)
        return;
    grain = std::max<int64_t>(grain, 1);
    // Computed so that huge ranges cannot overflow.
    const auto length = static_cast<uint64_t>(end) - static_cast<uint64_t>(begin);
    const uint64_t chunks = length / static_cast<uint64_t>(grain) + (length % static_cast<uint64_t>(grain) ? 1 : 0);
    auto& pool = WorkerPool::shared();
    if (chunks <= 1 || pool.concurrency() < 2) {
        for (int64_t lo = begin; lo < end;) {
            int64_t hi = end - lo > grain ? lo + grain : end;
            body(lo, hi);
            lo = hi;
        }
        return;
    }

    struct State {
        std::atomic<uint64_t> next { 0 };
        uint64_t chunks { 0 };
        int64_t begin { 0 };
        int64_t end { 0 };
        int64_t grain { 1 };
        const std::function<void(int64_t, int64_t)>* body { nullptr };
        std::mutex mutex;
        std::condition_variable done;
        uint64_t finished { 0 };
        // The first exception a chunk threw; the chunks not yet begun are skipped then.
        std::exception_ptr failure;
        std::atomic<bool> failed { false };
    };
    auto state = std::make_shared<State>();
    state->chunks = chunks;
    state->begin = begin;
    state->end = end;
    state->grain = grain;
    state->body = &body;

    // Takes chunks until none are left. The body pointer is only touched while a chunk is held, and the caller
    // waits for every chunk, even after one threw, so a helper that starts late never sees a dead body. A chunk's
    // exception never escapes into the pool: it counts the chunk as done and waits for the caller to pass it on.
    auto work = [](State& s) {
        for (;;) {
            uint64_t index = s.next.fetch_add(1);
            if (index >= s.chunks)
                return;
            std::exception_ptr thrown;
            if (!s.failed.load(std::memory_order_relaxed)) {
                int64_t lo = s.begin + static_cast<int64_t>(index * static_cast<uint64_t>(s.grain));
                int64_t hi = s.end - lo > s.grain ? lo + s.grain : s.end;
                try {
                    (*s.body)(lo, hi);
                } catch (...) {
                    thrown = std::current_exception();
                }
            }
            std::lock_guard lock(s.mutex);
            if (thrown && !s.failure) {
                s.failure = thrown;
                s.failed = true;
            }
            if (++s.finished == s.chunks)
                s.done.notify_all();
        }
    };
    const uint64_t helpers = std::min<uint64_t>(pool.concurrency() - 1, chunks - 1);
    pool.helpAhead([state, work] { work(*state); }, helpers);
    work(*state);
    std::unique_lock lock(state->mutex);
    state->done.wait(lock, [&] { return state->finished == state->chunks; });
    if (state->failure)
        std::rethrow_exception(state->failure);
}

} // namespace qv
