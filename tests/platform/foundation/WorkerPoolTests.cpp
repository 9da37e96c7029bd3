/*
 * Exercises parallel loops, the worker pool behind them, one-time execution and the calculation of
 * how many threads to use. Work queued on a pool captures locals by reference, so the tests that
 * queue it wait for the pool to go idle before those locals are read or destroyed. Atomic counters
 * or a mutex record what the threads did, and the assertions compare the totals afterwards. The
 * CPU budget tests are tables instead: plain values, text and a temporary directory tree go in, so
 * nearly all their results are independent of the machine.
 */
#include "platform/foundation/CpuBudget.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/WorkerPool.h"
#include "support/TempDeviceRoot.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPool, ParallelForCoversEveryIndexOnce)
{
    struct Case {
        int64_t begin, end, grain;
    };
    // The list covers grains that divide the range unevenly, equal it or exceed it, a negative
    // start, empty and reversed ranges, and grains of zero or below, which must still cover all
    // 100 indexes.
    const Case cases[] = { { 0, 1000, 7 }, { 0, 1000, 1000 }, { 0, 1000, 5000 }, { -50, 50, 3 }, { 5, 5, 1 },
        { 10, 3, 1 }, { 0, 100, 0 }, { 0, 100, -4 } };
    for (const auto& c : cases) {
        // A reversed range counts as empty: 10..3 gives max(-7, 0) = 0 slots, so the body must not
        // run at all.
        const int64_t size = std::max<int64_t>(c.end - c.begin, 0);
        std::vector<std::atomic<int>> hits(static_cast<size_t>(size));
        // Subtracting begin turns an index into a slot, so -50 lands in slot 0 and 49 in slot 99.
        qv::parallelFor(c.begin, c.end, c.grain, [&](int64_t i) { hits[static_cast<size_t>(i - c.begin)]++; });
        for (int64_t i = 0; i < size; ++i)
            ASSERT_EQ(hits[static_cast<size_t>(i)].load(), 1)
                << c.begin << ".." << c.end << " grain " << c.grain << " at " << i;
    }
    std::atomic<int64_t> sum { 0 };
    // A body with two parameters receives a half-open chunk instead of one index. The grain is an
    // upper bound on its length, and the sum 499500 shows that the chunks neither overlap nor
    // leave gaps.
    qv::parallelFor(0, 1000, 64, [&](int64_t lo, int64_t hi) {
        EXPECT_LE(hi - lo, 64);
        for (int64_t i = lo; i < hi; ++i)
            sum += i;
    });
    EXPECT_EQ(sum, 999 * 1000 / 2);
}

TEST(WorkerPool, NestedParallelForDoesNotDeadlock)
{
    std::vector<std::atomic<int>> cells(64 * 64);
    qv::parallelFor(0, 64, 1, [&](int64_t row) {
        // Each row and column pair has its own cell, row * 64 + column, so a repeated or lost
        // inner iteration shows up as a count other than 1.
        qv::parallelFor(0, 64, 4, [&](int64_t column) { cells[static_cast<size_t>(row * 64 + column)]++; });
    });
    for (auto& cell : cells)
        ASSERT_EQ(cell.load(), 1);

    // From inside a pool task too, while the pool is busy with sibling tasks.
    std::atomic<int> total { 0 };
    auto queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0);
    for (int task = 0; task < 16; ++task)
        dispatch_async(queue, [&] { qv::parallelFor(0, 100, 10, [&](int64_t) { total++; }); });
    // The tasks hold a reference to total, so they must finish before it is read. Sixteen tasks of
    // 100 indexes give 1600; the grain of 10 does not change that, because the body runs per
    // index.
    qv::WorkerPool::shared().waitUntilIdle();
    EXPECT_EQ(total, 1600);
    EXPECT_TRUE(qv::WorkerPool::shared().isIdle());
}

TEST(WorkerPool, AParallelForFromAWorkerJoinsThePoolInsteadOfRunningAlone)
{
    auto& pool = qv::WorkerPool::shared();
    // With a single thread the wait below could not be satisfied and the test would hang.
    if (pool.concurrency() < 2)
        GTEST_SKIP() << "the process may use one CPU only";
    // The first chunk holds on until a second thread has taken a chunk: a call that ran inline, or waited for a
    // helper queued behind itself, would never get there.
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
    bool onlyWorkers = true;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        qv::parallelFor(0, 64, 1, [&](int64_t index) {
            std::unique_lock lock(mutex);
            threads.insert(std::this_thread::get_id());
            onlyWorkers = onlyWorkers && qv::WorkerPool::isWorkerThread();
            changed.notify_all();
            // Waiting releases the mutex, which lets another thread add its id and notify. The
            // predicate also covers the case where a second thread got in before index 0: the wait
            // then returns at once.
            if (index == 0)
                changed.wait(lock, [&] { return threads.size() >= 2; });
        });
    });
    // Once the pool is idle, no chunk touches the set or the flag, so they can be read without the
    // mutex.
    pool.waitUntilIdle();
    EXPECT_GE(threads.size(), 2u);
    EXPECT_LE(threads.size(), pool.concurrency());
    EXPECT_TRUE(onlyWorkers) << "a chunk ran on a thread outside the pool";
}

TEST(CpuBudget, ThreadsFromAffinityQuotaAndOverride)
{
    // Without a valid override the result is the smaller of affinity and the quota rounded up, and
    // at least 1: a quota of 1.5 gives 2. Text that is empty, zero, negative, has trailing
    // characters or is too large counts as no override, and a huge quota such as 1e30 must not
    // spoil the conversion to an integer.
    const struct {
        unsigned affinity;
        std::optional<double> quota;
        const char* override;
        unsigned expected;
    } cases[] = {
        { 16, std::nullopt, nullptr, 16 },
        { 16, 4.0, nullptr, 4 },
        { 16, 1.5, nullptr, 2 }, // a part of a CPU still gets a thread
        { 16, 0.2, nullptr, 1 },
        { 4, 32.0, nullptr, 4 }, // the quota never adds CPUs the affinity leaves out
        { 0, std::nullopt, nullptr, 1 },
        { 16, 4.0, "12", 12 }, // the override wins, even past the quota
        { 2, std::nullopt, "64", 64 },
        { 8, std::nullopt, "", 8 },
        { 8, std::nullopt, "0", 8 },
        { 8, std::nullopt, "-3", 8 },
        { 8, std::nullopt, "4x", 8 },
        { 8, std::nullopt, "99999999999", 8 },
        { 8, 1e30, nullptr, 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::threadBudgetFrom(c.affinity, c.quota, c.override), c.expected)
            << c.affinity << " cpus, quota " << c.quota.value_or(-1) << ", override "
            << (c.override ? c.override : "-");
    // These two ask the real machine, so only the lower bound is known.
    EXPECT_GE(qv::affinityCpuCount(), 1u);
    EXPECT_GE(qv::computeThreadBudget(), 1u);
}

TEST(CpuBudget, CpuMaxText)
{
    // The text holds a quota and a period, and the result is their ratio: 50000 / 100000 = 0.5.
    // "max", a missing period, and zero, negative or non-numeric values all mean no limit.
    const struct {
        const char* text;
        std::optional<double> cpus;
    } cases[] = {
        { "max 100000\n", std::nullopt },
        { "200000 100000\n", 2.0 },
        { "50000 100000", 0.5 },
        { "", std::nullopt },
        { "200000", std::nullopt },
        { "0 100000", std::nullopt },
        { "200000 0", std::nullopt },
        { "abc 100000", std::nullopt },
        { "-5 100000", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::parseCpuMax(c.text), c.cpus) << '"' << c.text << '"';
}

TEST(CpuBudget, TheTightestQuotaOnTheWayUpToTheRootHolds)
{
    TempDeviceRoot root(TempDeviceRoot::Options { .deviceRoot = false });
    ASSERT_TRUE(root.ok());
    // The limits are 3 CPUs at the top, none in the middle and 8 at the bottom. A process in job
    // therefore gets 3, since a child cannot exceed its ancestor.
    ASSERT_TRUE(root.put("/app.slice/cpu.max", "300000 100000\n"));
    ASSERT_TRUE(root.put("/app.slice/editor/cpu.max", "max 100000\n"));
    ASSERT_TRUE(root.put("/app.slice/editor/job/cpu.max", "800000 100000\n"));
    ASSERT_TRUE(root.put("/loose/cpu.max", "garbage"));
    const struct {
        const char* procSelfCgroup;
        std::optional<double> cpus;
    } cases[] = {
        { "0::/app.slice/editor/job\n", 3.0 },
        { "12:memory:/x\n0::/app.slice/editor\n", 3.0 },
        { "0::/app.slice\n", 3.0 },
        { "0::/loose\n", std::nullopt },
        { "0::/\n", std::nullopt },
        { "0::/not/there\n", std::nullopt },
        { "4:cpu:/app.slice\n", std::nullopt }, // only the unified hierarchy has cpu.max
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::cgroupCpuQuota(root.path(), c.procSelfCgroup), c.cpus) << c.procSelfCgroup;
}

TEST(WorkerPool, AThrowingChunkReachesTheCallerOnlyOnceNoChunkRunsAnyMore)
{
    // Chunks throw wherever they run: on the calling thread and on the pool's threads.
    const struct {
        const char* what;
        std::function<bool(int64_t)> throws;
    } cases[] = {
        { "every chunk", [](int64_t) { return true; } },
        { "the first chunk", [](int64_t lo) { return lo == 0; } },
        { "the last chunk", [](int64_t lo) { return lo == 63; } },
    };
    for (const auto& item : cases) {
        std::atomic<int> inside { 0 };
        std::atomic<int> started { 0 };
        // The inside counter drops before the throw, so a failed chunk is not mistaken for one
        // still running.
        EXPECT_THROW(qv::parallelFor(0, 64, 1,
                         [&](int64_t lo, int64_t) {
                             ++started;
                             ++inside;
                             const bool fail = item.throws(lo);
                             --inside;
                             if (fail)
                                 throw std::runtime_error("chunk failed");
                         }),
            std::runtime_error)
            << item.what;
        // The count is taken before the wait on purpose: a chunk that started late would raise it
        // while the pool drains, and the two values would differ.
        const int startedWhenItReturned = started.load();
        qv::WorkerPool::shared().waitUntilIdle();
        EXPECT_EQ(inside.load(), 0) << item.what;
        EXPECT_EQ(started.load(), startedWhenItReturned) << item.what << ": a chunk began after the call returned";
    }
}

TEST(WorkerPool, OwnPoolFinishesQueuedTasksBeforeItStops)
{
    std::atomic<int> done { 0 };
    qv::LogCapture log(true);
    {
        // The pool lives in an inner block, so it is destroyed before the log is searched. The
        // throwing task must neither end the process nor disturb the 50 counted ones.
        qv::WorkerPool pool(3);
        for (int i = 0; i < 50; ++i)
            pool.async([&] { done++; });
        pool.async([] { throw std::runtime_error("logged, not fatal"); });
        pool.waitUntilIdle();
        EXPECT_EQ(done, 50);
    }
    EXPECT_TRUE(log.contains("logged, not fatal"));
}

TEST(Dispatch, OnceRunsOnceAcrossThreads)
{
    dispatch_once_t token;
    std::atomic<int> calls { 0 };
    // All 64 iterations compete for one token, and the later call finds it already used, so the
    // count stays at 1.
    qv::parallelFor(0, 64, 1, [&](int64_t) { dispatch_once(&token, [&] { calls++; }); });
    dispatch_once(&token, [&] { calls++; });
    EXPECT_EQ(calls, 1);
}

} // namespace
