#include "platform/device/Device.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

// A host ends as the command does: its own objects go, then the context stops what is left running (an alert with
// its window, a render's hand-back to the main queue, a timer) in reverse of the start order.
TEST(PlatformStopTest, AHostExitEndsEveryServiceAndALaterUseStartsAfresh)
{
    auto& context = qv::PlatformContext::shared();
    context.resetForTesting();
    std::atomic<bool> handedBack { false };
    {
        qv::Device device(qv::DeviceClock::Manual);
        device.runUntilIdle();
        UIAlertView::initWithTitle("Saving", "", {}, std::string("OK"))->show();
        qv::RunLoop::main().addTimer(60, 0, [] {});
        qv::WorkerPool::shared().async(
            [&handedBack] { qv::RunLoop::main().post([&handedBack] { handedBack = true; }); });
    }
    ASSERT_TRUE(UIAlertView::visibleAlert());
    ASSERT_TRUE(context.isRunning(qv::PlatformService::Windows));

    context.stop();

    EXPECT_TRUE(context.runningServices().empty());
    EXPECT_FALSE(handedBack) << "the hand-back was dropped with its run loop, never run after it";
    context.stop();
    EXPECT_TRUE(context.runningServices().empty()) << "a second stop finds nothing to do";

    // Whatever runs next (the rest of this suite) finds every service at its start.
    EXPECT_FALSE(UIAlertView::visibleAlert());
    EXPECT_TRUE(UIWindow::windows().empty());
    EXPECT_EQ(qv::RunLoop::main().pendingTaskCount(), 0U);
    std::atomic<bool> ran { false };
    qv::WorkerPool::shared().async([&ran] { ran = true; });
    qv::WorkerPool::shared().waitUntilIdle();
    EXPECT_TRUE(ran);
}

} // namespace
