/*
 * Checks that PlatformContext::resetForTesting puts process-wide state back, so that one test
 * cannot influence the next. Each ResetCase pairs a change with a predicate that holds at the
 * start. The test asserts the predicate, makes the change, asserts that the predicate no longer
 * holds, resets and expects it to hold again. The fixture also resets before and after each case,
 * so a case that stops halfway does not spoil the others.
 */
#include "support/CaseName.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// What one test leaves behind for the next, and how the next would see it.
struct ResetCase {
    std::string name;
    // Changes the process-wide state; answers what must stay alive meanwhile (the reset, not the object's end, must
    // put the state back).
    std::function<std::shared_ptr<void>()> change;
    std::function<bool()> isAtStart;
};

std::shared_ptr<UIWindow> keyWindow()
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    return window;
}

// Observes the appearance setting by its effect. Window and label are made anew on each call, so
// the answer reflects the settings at that moment; a null tint counts as not green.
bool labelTakesGreenTint()
{
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 20));
    window->addSubview(label);
    return label->tintColor() && label->tintColor()->isEqual(UIColor::greenColor());
}

class PlatformResetTest : public ::testing::TestWithParam<ResetCase> {
protected:
    void SetUp() override { qv::PlatformContext::shared().resetForTesting(); }
    void TearDown() override { qv::PlatformContext::shared().resetForTesting(); }
};

TEST_P(PlatformResetTest, PutsTheStateATestLeftBackToItsStart)
{
    const auto& param = GetParam();
    ASSERT_TRUE(param.isAtStart()) << "the state starts where the reset puts it";
    // Lives until the end of the test, past the reset. It is null for the cases that have no
    // object to keep.
    auto kept = param.change();
    // Without this check, a change that did nothing would let the last expectation pass for no
    // reason.
    ASSERT_FALSE(param.isAtStart()) << "the change shows";
    qv::PlatformContext::shared().resetForTesting();
    EXPECT_TRUE(param.isAtStart());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformResetTest,
    ::testing::Values(ResetCase { "KeyWindow", [] { return keyWindow(); },
                          [] { return !UIWindow::keyWindow() && UIWindow::windows().empty(); } },
        ResetCase { "ShownAlert",
            [] {
                auto window = keyWindow();
                // The case keeps the window but not the alert, so the alert has to stay visible
                // without a pointer held here.
                UIAlertView::initWithTitle("Title", "Message", {}, std::string("OK"))->show();
                return window;
            },
            [] { return !UIAlertView::visibleAlert(); } },
        ResetCase { "Appearance",
            []() -> std::shared_ptr<void> {
                // Set for UIView but observed on a UILabel, so the case also depends on subclasses
                // taking the tint.
                UIAppearance::appearance(UIView::staticClass()).setTintColor(UIColor::greenColor());
                return nullptr;
            },
            [] { return !labelTakesGreenTint(); } },
        ResetCase { "RunLoopTasks",
            []() -> std::shared_ptr<void> {
                // Nothing here runs the loop before the count is read, so the empty task stays
                // pending until the reset.
                qv::RunLoop::main().post([] {});
                return nullptr;
            },
            [] { return qv::RunLoop::main().pendingTaskCount() == 0; } },
        ResetCase { "DeviceOrientation",
            []() -> std::shared_ptr<void> {
                UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::LandscapeLeft);
                return nullptr;
            },
            [] { return UIDevice::currentDevice()->orientation() == UIDeviceOrientation::Portrait; } }),
    CaseName());

} // namespace
