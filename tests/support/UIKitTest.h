/*
 * Gives each test a reset platform context, the main run loop on a manual clock, a 320 by 568 key
 * window and a touch injector for it. A test moves time itself with advance(), so it need not
 * sleep.
 */
#pragma once

#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/TouchDispatcher.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

// A window on the manual clock with synthetic fingers.
class UIKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the window is made, so the window is set up in the fresh context.
        qv::PlatformContext::shared().resetForTesting();
        qv::RunLoop::main().useManualClock(100);
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
        window->makeKeyAndVisible();
        fingers = std::make_unique<qv::TouchInjector>(window);
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp(), since the injector was made for the window.
        fingers.reset();
        window.reset();
        qv::PlatformContext::shared().resetForTesting();
    }
    void advance(double seconds) { qv::RunLoop::main().advance(seconds); }
    std::shared_ptr<UIView> addView(CGRect frame, const std::shared_ptr<UIView>& parent = nullptr)
    {
        auto view = std::make_shared<UIView>(frame);
        (parent ? parent : std::static_pointer_cast<UIView>(window))->addSubview(view);
        return view;
    }

    std::shared_ptr<UIWindow> window;
    std::unique_ptr<qv::TouchInjector> fingers;
};
