#pragma once

#include "support/TempDeviceRoot.h"

#include "platform/foundation/CFNotificationCenter.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "settings/SettingsClasses.h"

#include <gtest/gtest.h>
#include <string>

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
        qv::RunLoop::main().runUntilIdle();
        return std::exchange(m_posts, 0);
    }
    static void writePrefs(const Value& dictionary)
    {
        ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
        ASSERT_TRUE(qv::writeToFile(dictionary, kPrefsFile));
    }
    static Value prefs() { return qv::dictionaryWithContentsOfFile(kPrefsFile).value_or(Value()); }

    TempDeviceRoot m_root;
    int m_posts { 0 };
};
