/*
 * Drives the main run loop through posts, timers, frame callbacks and file descriptors, directly
 * and through the dispatch and NSTimer calls. The fixture sets a manual clock that starts at 100
 * and moves when a test calls advance; the last test switches to the real clock. The loop is one
 * shared object, so the fixture resets it before and after each test. runUntilIdle handles what is
 * due now, while runUntilSettled also waits for background work.
 */
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop().reset();
        loop().useManualClock(100);
    }
    void TearDown() override { loop().reset(); }
    static qv::RunLoop& loop() { return qv::RunLoop::main(); }
    void record(const std::string& what)
    {
        // Notes the milliseconds passed since the clock's start at 100. Rounding matters because
        // 100.05 - 100 is not exactly 0.05 in binary, and a plain cast could give 49 instead of
        // 50.
        m_events.push_back(what + "@" + std::to_string(int(std::lround((loop().now() - 100) * 1000))));
    }
    std::vector<std::string> m_events;
};

TEST_F(RunLoopTest, RunsPostsAndTimersInTimeOrder)
{
    loop().addTimer(0.2, 0, [&] { record("t200"); });
    loop().addTimer(0.1, 0, [&] { record("t100a"); });
    loop().addTimer(0.1, 0, [&] { record("t100b"); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.05 * NSEC_PER_SEC)), dispatch_get_main_queue(), [&] {
        record("after50");
        dispatch_async(dispatch_get_main_queue(), [&] { record("postedByAfter"); });
    });
    dispatch_async(dispatch_get_main_queue(), [&] {
        record("post1");
        // Posted while the queue is being drained, so it goes behind post2, yet still runs before
        // the timer that is due at once.
        loop().post([&] { record("post3"); });
    });
    loop().post([&] { record("post2"); });
    loop().addTimer(0, 0, [&] { record("t0"); });
    loop().addTimer(0.5, 0, [&] { record("late"); });

    loop().runUntilIdle();
    EXPECT_EQ(m_events, (std::vector<std::string> { "post1@0", "post2@0", "post3@0", "t0@0" }));
    m_events.clear();
    // A timer due exactly at the end of the span fires too, so t200 runs. The clock stops at each
    // due time on the way: postedByAfter runs at 50 ms, not after the whole jump. Equal times keep
    // the order in which they were added.
    loop().advance(0.2);
    EXPECT_EQ(m_events,
        (std::vector<std::string> { "after50@50", "postedByAfter@50", "t100a@100", "t100b@100", "t200@200" }));
    EXPECT_DOUBLE_EQ(loop().now(), 100.2);
    m_events.clear();
    loop().advance(0.29);
    EXPECT_TRUE(m_events.empty());
    loop().advance(0.01);
    EXPECT_EQ(m_events, (std::vector<std::string> { "late@500" }));
}

TEST_F(RunLoopTest, TimersRepeatAndInvalidate)
{
    int ticks = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer& t) {
        if (++ticks == 3)
            t.invalidate();
    });
    std::weak_ptr<NSTimer> weak = timer;
    timer.reset(); // the run loop keeps it alive
    // One second has room for ten ticks; the third one invalidates the timer from inside its own
    // callback.
    loop().advance(1);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(weak.expired()) << "released once invalidated";

    int once = 0;
    auto single = NSTimer::scheduledTimerWithTimeInterval(0.2, false, [&](NSTimer&) { ++once; });
    // The clock stands at 101 after the first advance, so 0.2 later is 101.2.
    EXPECT_EQ(single->fireDate(), 100.0 + 1 + 0.2);
    loop().advance(1);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());

    int cancelled = 0;
    auto never = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer&) { ++cancelled; });
    never->invalidate();
    loop().advance(1);
    EXPECT_EQ(cancelled, 0);

    // A zero interval must not spin the loop forever.
    int spins = 0;
    auto fast = NSTimer::scheduledTimerWithTimeInterval(0, true, [&](NSTimer&) { ++spins; });
    loop().runUntilIdle();
    EXPECT_LE(spins, 1);
    fast->invalidate();
}

TEST_F(RunLoopTest, TargetTimerStopsWhenTheTargetIsGone)
{
    struct Target : NSObject {
        int fired { 0 };
        void tick(NSTimer&) { ++fired; }
    };
    auto target = std::make_shared<Target>();
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.1, target, &Target::tick, Value("info"), true);
    EXPECT_EQ(timer->userInfo().asString(), "info");
    loop().advance(0.25);
    EXPECT_EQ(target->fired, 2);
    // Ticks came at 0.1 and 0.2 s. The timer does not keep its target alive, so this destroys it,
    // and the tick due at 0.3 finds it gone and ends the timer.
    target.reset();
    loop().advance(0.1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, FrameCallbacksTickAtSixtyHertz)
{
    std::vector<double> frames;
    auto id = loop().addFrameCallback([&](double time) { frames.push_back(time); });
    loop().advance(0.1);
    // 0.1 s holds six frames of 1/60 s, the sixth falling on the very end of the span.
    EXPECT_EQ(frames.size(), 6u);
    EXPECT_NEAR(frames.front(), 100 + qv::RunLoop::kFrameInterval, 1e-9);
    loop().removeFrameCallback(id);
    EXPECT_FALSE(loop().hasFrameCallbacks());
    loop().advance(0.1);
    EXPECT_EQ(frames.size(), 6u);

    // A callback removing another during the same frame: the removed one does not run.
    int second = 0;
    // The first callback captures this by reference, so it can be registered before the id it
    // removes is known.
    qv::RunLoop::SourceId other = 0;
    auto first = loop().addFrameCallback([&](double) { loop().removeFrameCallback(other); });
    other = loop().addFrameCallback([&](double) { ++second; });
    loop().advance(qv::RunLoop::kFrameInterval);
    EXPECT_EQ(second, 0);
    loop().removeFrameCallback(first);
}

TEST_F(RunLoopTest, FileDescriptorSourcesRunWhenReadable)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string received;
    auto id = loop().addFileDescriptor(fds[0], [&](int fd) {
        char buffer[16];
        auto got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            received.append(buffer, size_t(got));
    });
    // The pipe is still empty and a read would block, so the callback must not run here.
    loop().runUntilIdle();
    EXPECT_EQ(received, "");
    ASSERT_EQ(::write(fds[1], "ping", 4), 4);
    loop().runUntilIdle();
    EXPECT_EQ(received, "ping");
    // Removed before the descriptor is closed, as the system may hand the same number to another
    // file.
    loop().removeFileDescriptor(id);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(RunLoopTest, PostsFromOtherThreadsAndMainThreadIdentity)
{
    EXPECT_TRUE(qv::isMainThread());
    // A post run on the wrong thread adds 1000, so 4 threads with 100 posts each give 400 only if
    // the main thread ran them all.
    std::atomic<int> count { 0 };
    bool workerSawMain = true;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 100; ++k)
                dispatch_async(dispatch_get_main_queue(), [&] { count += qv::isMainThread() ? 1 : 1000; });
        });
    threads.emplace_back([&] { workerSawMain = qv::isMainThread(); });
    for (auto& thread : threads)
        thread.join();
    loop().runUntilIdle();
    EXPECT_EQ(count, 400);
    EXPECT_FALSE(workerSawMain);
}

TEST_F(RunLoopTest, SelfRepostingTaskIsCutOff)
{
    qv::LogCapture log(true);
    // The function captures itself by reference and the cut-off can leave a copy queued, so the
    // loop is reset below while this local still exists.
    std::function<void()> again = [&] { loop().post(again); };
    loop().post(again);
    loop().runUntilIdle();
    EXPECT_TRUE(log.contains("still busy"));
    loop().reset();
}

TEST_F(RunLoopTest, BackgroundWorkHandsBackToTheMainQueue)
{
    std::vector<int> results;
    // Workers finish in no fixed order, hence the sort below. results is changed only by blocks on
    // the main queue, so it needs no lock.
    for (int i = 0; i < 8; ++i)
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [i, &results] {
            int value = i * i;
            dispatch_async(dispatch_get_main_queue(), [value, &results] { results.push_back(value); });
        });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 0), dispatch_get_global_queue(0, 0),
        [&] { dispatch_async(dispatch_get_main_queue(), [&] { results.push_back(-1); }); });
    loop().runUntilSettled();
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int> { -1, 0, 1, 4, 9, 16, 25, 36, 49 }));

    int never = 0;
    // Neither block may run, however far the clock moves: one is never due and the other has no
    // queue.
    dispatch_after(DISPATCH_TIME_FOREVER, dispatch_get_main_queue(), [&] { ++never; });
    dispatch_async(nullptr, [&] { ++never; });
    loop().advance(1000);
    EXPECT_EQ(never, 0);
}

TEST_F(RunLoopTest, RealClockRunsUntilADate)
{
    loop().useRealClock();
    int fired = 0;
    loop().addTimer(0.01, 0, [&] {
        ++fired;
        loop().stop();
    });
    loop().runForDuration(5);
    EXPECT_EQ(fired, 1) << "stop() ended the run early";
    // The thread is joined first, so the stop is already queued when run begins. run has to pick
    // it up, or it would not return.
    std::thread([] { dispatch_async(dispatch_get_main_queue(), [] { qv::RunLoop::main().stop(); }); }).join();
    loop().run();
}

} // namespace
