#pragma once

#include "platform/foundation/CFNotificationCenter.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "settings/SettingsClasses.h"

#include <cstdlib>
#include <filesystem>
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
        m_previousRoot = DevicePaths::root();
        std::string pattern = (std::filesystem::temp_directory_path() / "qvprefs.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        DevicePaths::setRoot(m_root);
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
        DevicePaths::setRoot(m_previousRoot);
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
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

    std::string m_root;
    std::string m_previousRoot;
    int m_posts { 0 };
};
