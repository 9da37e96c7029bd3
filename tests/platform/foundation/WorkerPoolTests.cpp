#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/WorkerPool.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

TEST(WorkerPool, ParallelForCoversEveryIndexOnce)
{
    struct Case {
        int64_t begin, end, grain;
    };
    const Case cases[] = { { 0, 1000, 7 }, { 0, 1000, 1000 }, { 0, 1000, 5000 }, { -50, 50, 3 }, { 5, 5, 1 },
        { 10, 3, 1 }, { 0, 100, 0 }, { 0, 100, -4 } };
    for (const auto& c : cases) {
        const int64_t size = std::max<int64_t>(c.end - c.begin, 0);
        std::vector<std::atomic<int>> hits(static_cast<size_t>(size));
        qv::parallelFor(c.begin, c.end, c.grain, [&](int64_t i) { hits[static_cast<size_t>(i - c.begin)]++; });
        for (int64_t i = 0; i < size; ++i)
            ASSERT_EQ(hits[static_cast<size_t>(i)].load(), 1)
                << c.begin << ".." << c.end << " grain " << c.grain << " at " << i;
    }
    std::atomic<int64_t> sum { 0 };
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
        qv::parallelFor(0, 64, 4, [&](int64_t column) { cells[static_cast<size_t>(row * 64 + column)]++; });
    });
    for (auto& cell : cells)
        ASSERT_EQ(cell.load(), 1);

    // From inside a pool task too, while the pool is busy with sibling tasks.
    std::atomic<int> total { 0 };
    auto queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0);
    for (int task = 0; task < 16; ++task)
        dispatch_async(queue, [&] { qv::parallelFor(0, 100, 10, [&](int64_t) { total++; }); });
    qv::WorkerPool::shared().waitUntilIdle();
    EXPECT_EQ(total, 1600);
    EXPECT_TRUE(qv::WorkerPool::shared().isIdle());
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
    qv::parallelFor(0, 64, 1, [&](int64_t) { dispatch_once(&token, [&] { calls++; }); });
    dispatch_once(&token, [&] { calls++; });
    EXPECT_EQ(calls, 1);
}

} // namespace
