#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace qv {

// The process's one compute pool: the global concurrent queue and every parallel-for run on it. Its threads run
// tasks in the order they were submitted. A task must not throw; one that does is logged and dropped. Blocking work
// (downloads, queries of other processes, file saves) belongs on threads of its own, never here: a blocked worker
// is a core lost to every render.
class WorkerPool {
public:
    // Sized from the process's CPU budget (affinity, cgroup quota, QV_THREADS).
    static WorkerPool& shared();
    // A few threads for work that waits (file saves with their syncs, database writes), apart from the compute
    // pool so that a wait never holds a core's worth of renders up.
    static WorkerPool& blocking();

    // `concurrency` threads at most work on one parallel-for, the calling thread included; the pool keeps at least
    // two threads so that one long task never holds up every other.
    explicit WorkerPool(unsigned concurrency);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void async(std::function<void()> task);
    // Blocks until every submitted task has finished (tasks submitted meanwhile included). From a worker thread
    // it returns at once: waiting there could wait for itself.
    void waitUntilIdle();
    bool isIdle() const;
    unsigned threadCount() const { return static_cast<unsigned>(m_threads.size()); }
    // The threads one parallel-for spreads over, the caller's included.
    unsigned concurrency() const { return m_concurrency; }

    // True on a thread of any pool.
    static bool isWorkerThread();

private:
    friend void parallelForChunks(
        int64_t begin, int64_t end, int64_t grain, const std::function<void(int64_t, int64_t)>& body);
    // Queues `copies` runs of the task ahead of waiting tasks: they help finish work already begun.
    void helpAhead(const std::function<void()>& task, uint64_t copies);
    void workerLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wakeWorkers;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    size_t m_running { 0 };
    unsigned m_concurrency { 1 };
    bool m_stopping { false };
};

// Runs body(lo, hi) over [begin, end) cut into chunks of `grain` indices on the shared pool and returns when all
// chunks are done. The calling thread works through the chunks itself while pool threads join as they come free,
// so a call from a worker (nested or not) uses the same threads and never waits for a task queued behind it; it
// only waits for chunks other threads are running. When a chunk throws, the chunks not yet begun are skipped and,
// once none is running any more, the first exception is thrown to the caller.
void parallelForChunks(int64_t begin, int64_t end, int64_t grain, const std::function<void(int64_t, int64_t)>& body);

// The same with either a chunk body fn(lo, hi) or a per-index body fn(i).
template<class F> void parallelFor(int64_t begin, int64_t end, int64_t grain, F&& fn)
{
    if constexpr (std::is_invocable_v<F&, int64_t, int64_t>) {
        parallelForChunks(begin, end, grain, std::function<void(int64_t, int64_t)>(std::ref(fn)));
    } else {
        parallelForChunks(begin, end, grain, [&fn](int64_t lo, int64_t hi) {
            for (int64_t i = lo; i < hi; ++i)
                fn(i);
        });
    }
}

} // namespace qv
