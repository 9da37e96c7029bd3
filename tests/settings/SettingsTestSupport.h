/*
 * Gives the settings tests two layered fixtures. The base one puts the main run loop on a manual
 * clock and counts deliveries of one Darwin notification, which a test reads through takePosts()
 * after it has touched the preferences file with writePrefs() or prefs(). The derived one adds a
 * simulated phone and a navigation stack for screens that show() pushes. Base set-up runs first
 * and base tear-down last, so the phone lives wholly within the run loop state that the base
 * prepares.
 */
#pragma once

#include "support/TempDeviceRoot.h"

#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/CFNotificationCenter.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UIWindow.h"
#include "settings/SettingsClasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

inline constexpr const char* kPrefsDomain = "com.ovantrex.Quillora8Prefs";
inline constexpr const char* kPrefsFile = "/User/Library/Preferences/com.ovantrex.Quillora8Prefs.plist";
inline constexpr const char* kPrefsChanged = "com.ovantrex.Quillora8Prefs.preferences-changed";

// A fresh device root, a manual-clock main loop and a count of delivered change notifications.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvRegisterSettingsClasses();
        qv::RunLoop::main().reset();
        qv::RunLoop::main().useManualClock();
        // The callback captures nothing and gets the fixture back as the raw observer pointer. The
        // registration must therefore end before the fixture is destroyed, which TearDown sees to.
        CFNotificationCenterAddObserver(
            CFNotificationCenterGetDarwinNotifyCenter(), this,
            [](qv::DarwinNotifyCenter*, void* observer, const std::string&, const void*, const void*) {
                ++static_cast<SettingsTest*>(observer)->m_posts;
            },
            kPrefsChanged, nullptr, CFNotificationSuspensionBehaviorDeliverImmediately);
    }
    void TearDown() override
    {
        CFNotificationCenterRemoveEveryObserver(CFNotificationCenterGetDarwinNotifyCenter(), this);
        qv::RunLoop::main().runUntilSettled();
        qv::RunLoop::main().reset();
    }

    // Delivered posts since the last call.
    int takePosts()
    {
        // Queued notifications are delivered by the loop, so it runs before the count is read. The
        // exchange also clears the count: after three posts one call gives 3 and the next gives 0.
        qv::RunLoop::main().runUntilIdle();
        return std::exchange(m_posts, 0);
    }
    static void writePrefs(const Value& dictionary)
    {
        // A failed ASSERT leaves this helper only; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
        ASSERT_TRUE(qv::writeToFile(dictionary, kPrefsFile));
    }
    // When the file yields no dictionary the result is a default Value, so tests can look at it
    // without unwrapping an optional.
    static Value prefs() { return qv::dictionaryWithContentsOfFile(kPrefsFile).value_or(Value()); }

    TempDeviceRoot m_root;
    int m_posts { 0 };
};

// The pane as the Settings app shows it: a phone with its driver, whose window's root is a split view controller
// with the navigation controller as its last controller.
class SettingsScreenTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        device = std::make_unique<qv::Device>(qv::DeviceClock::Manual);
        driver = std::make_unique<qv::DeviceDriver>(*device);
        root = std::make_shared<UIViewController>();
        navigation = UINavigationController::initWithRootViewController(root);
        split = std::make_shared<UISplitViewController>();
        split->setViewControllers({ navigation });
        UIViewController::setRootViewControllerOfWindow(device->window(), split);
        device->runUntilIdle();
    }
    void TearDown() override
    {
        // The window lets go of the split controller first, then the fixture drops its own
        // references, and the device goes after the driver that was built on it.
        UIViewController::setRootViewControllerOfWindow(device->window(), nullptr);
        navigation.reset();
        split.reset();
        root.reset();
        driver.reset();
        device.reset();
        // Appearance, application and device settings are shared by the whole process, so they are
        // put back here or one test's changes would reach the next.
        UIAppearance::reset();
        UIApplication::sharedApplication()->setURLHandler(nullptr);
        UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyle::Default);
        DeviceSettings::shared().reset();
        SettingsTest::TearDown();
    }
    // For work on threads of their own (package queries, downloads): real time passes and the main loop runs until
    // the condition holds, up to a generous limit.
    void waitUntil(const std::function<bool()>& condition)
    {
        // The limit is 30 seconds of real time; the phone's manual clock has no part in it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition() && std::chrono::steady_clock::now() < limit) {
            device->runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Work queued just as the condition came true still gets its turn. The condition is then
        // asked once more, so it has to stay true and not merely flicker.
        device->runUntilIdle();
        EXPECT_TRUE(condition()) << "gave up waiting";
    }
    // Pushes a screen and lets the push finish.
    void show(const std::shared_ptr<UIViewController>& screen)
    {
        navigation->pushViewController(screen, false);
        device->advance(0.5);
    }

    std::unique_ptr<qv::Device> device;
    std::unique_ptr<qv::DeviceDriver> driver;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UISplitViewController> split;
};
