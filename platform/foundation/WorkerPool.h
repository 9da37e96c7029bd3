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

// The global concurrent queue: a fixed pool of worker threads (one per hardware thread) running tasks in the order
// they were submitted. A task must not throw; one that does is logged and dropped.
class WorkerPool {
public:
    static WorkerPool& shared();

    explicit WorkerPool(unsigned threadCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void async(std::function<void()> task);
    // Blocks until every submitted task has finished (tasks submitted meanwhile included). From a worker thread
    // it returns at once: waiting there could wait for itself.
    void waitUntilIdle();
    bool isIdle() const;
    unsigned threadCount() const { return static_cast<unsigned>(m_threads.size()); }

    // True on a thread of any pool.
    static bool isWorkerThread();

private:
    void workerLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wakeWorkers;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    size_t m_running { 0 };
    bool m_stopping { false };
};

// Runs body(lo, hi) over [begin, end) cut into chunks of `grain` indices, on the shared pool with the calling thread
// helping, and returns when all chunks are done. Runs inline on a worker thread (a nested call never waits for the
// pool it is running on) or when there is a single chunk. When a chunk throws, the chunks not yet begun are skipped
// and, once none is running any more, the first exception is thrown to the caller.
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
