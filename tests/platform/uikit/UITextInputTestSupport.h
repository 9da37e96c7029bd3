#pragma once

#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline std::ostream& operator<<(std::ostream& out, const NSRange& range)
{
    return out << "{" << range.location << ", " << range.length << "}";
}

// A phone on the manual clock with its driver, recording every keyboard notification.
class TextInputTest : public ::testing::Test {
protected:
    struct KeyboardNote {
        std::string name;
        UIKeyboardNotificationInfo info;
        double time { 0 };
    };

    void SetUp() override
    {
        DeviceSettings::shared().reset();
        qv::RunLoop::main().reset();
        qv::UIKeyboard::shared().reset();
        device = std::make_unique<qv::Device>(qv::DeviceClock::Manual);
        driver = std::make_unique<qv::DeviceDriver>(*device);
        window()->setBackgroundColor(UIColor::whiteColor());
        auto center = NSNotificationCenter::defaultCenter();
        for (const char* name : { UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                 UIKeyboardWillHideNotification, UIKeyboardDidHideNotification }) {
            tokens.push_back(center->addObserverForName(name, nullptr, nullptr, [this](const auto& note) {
                notes.push_back({ note->name(), UIKeyboardNotificationInfo::fromUserInfo(note->userInfo()),
                    device ? device->now() : 0 });
            }));
        }
    }
    void TearDown() override
    {
        for (auto& token : tokens)
            NSNotificationCenter::defaultCenter()->removeObserver(token);
        qv::UIKeyboard::shared().reset();
        driver.reset();
        device.reset();
        qv::RunLoop::main().reset();
    }

    const std::shared_ptr<UIWindow>& window() const { return device->window(); }
    template<class T> std::shared_ptr<T> add(CGRect frame, const std::shared_ptr<UIView>& parent = nullptr)
    {
        auto view = std::make_shared<T>(frame);
        (parent ? parent : std::static_pointer_cast<UIView>(window()))->addSubview(view);
        return view;
    }
    std::vector<std::string> noteNames() const
    {
        std::vector<std::string> names;
        for (auto& note : notes)
            names.push_back(note.name);
        return names;
    }

    std::unique_ptr<qv::Device> device;
    std::unique_ptr<qv::DeviceDriver> driver;
    std::vector<std::shared_ptr<NSObject>> tokens;
    std::vector<KeyboardNote> notes;
};
