/*
 * Gives the text input tests a shared fixture and a type for proposed edits that can be compared
 * and printed. The fixture resets the one shared keyboard around each test and stores the
 * keyboard's notifications in order of arrival, with their decoded info and the time on the
 * device's clock.
 */
#pragma once

#include "support/DeviceTest.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Google Test prints ranges in failed comparisons through this, for example {1, 2}.
inline std::ostream& operator<<(std::ostream& out, const NSRange& range)
{
    return out << "{" << range.location << ", " << range.length << "}";
}

// One replacement a delegate was asked about.
struct Change {
    NSRange range;
    std::string replacement;
    bool operator==(const Change&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Change& change)
{
    return out << change.range << " '" << change.replacement << "'";
}

// A phone on the manual clock with its driver, recording every keyboard notification.
class TextInputTest : public DeviceTest {
protected:
    struct KeyboardNote {
        std::string name;
        UIKeyboardNotificationInfo info;
        double time { 0 };
    };

    void SetUp() override
    {
        // The keyboard is shared by the whole process, so state left by an earlier test has to go
        // before the device starts.
        qv::UIKeyboard::shared().reset();
        DeviceTest::SetUp();
        auto center = NSNotificationCenter::defaultCenter();
        for (const char* name : { UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                 UIKeyboardWillHideNotification, UIKeyboardDidHideNotification }) {
            // The callback holds this fixture's address, so its token is kept for removal in
            // TearDown.
            tokens.push_back(center->addObserverForName(name, nullptr, nullptr, [this](const auto& note) {
                notes.push_back({ note->name(), UIKeyboardNotificationInfo::fromUserInfo(note->userInfo()),
                    device ? device->now() : 0 });
            }));
        }
    }
    // Observers go first, so nothing the reset posts reaches the fixture.
    void TearDown() override
    {
        for (auto& token : tokens)
            NSNotificationCenter::defaultCenter()->removeObserver(token);
        qv::UIKeyboard::shared().reset();
        DeviceTest::TearDown();
    }

    std::vector<std::string> noteNames() const
    {
        std::vector<std::string> names;
        for (auto& note : notes)
            names.push_back(note.name);
        return names;
    }

    std::vector<std::shared_ptr<NSObject>> tokens;
    // Tests clear this between steps to look at one step alone.
    std::vector<KeyboardNote> notes;
};
