/*
 * Gives tests a bare simulated phone, plus helpers that put views straight on its window. The
 * shared platform context is reset before the phone is made and again after it is gone, so no
 * state passes between tests. Time moves only when a test advances the device.
 */
#pragma once

#include "support/TempDeviceRoot.h"

#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A default phone on the manual clock with a white window, its driver and a scratch folder on the host.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::PlatformContext::shared().resetForTesting();
        device = std::make_unique<qv::Device>(qv::DeviceClock::Manual);
        driver = std::make_unique<qv::DeviceDriver>(*device);
        window()->setBackgroundColor(UIColor::whiteColor());
    }
    void TearDown() override
    {
        // The driver was built on a reference to the device, so it goes first.
        driver.reset();
        device.reset();
        qv::PlatformContext::shared().resetForTesting();
    }

    // Usable between SetUp and TearDown only, since it reaches through the device.
    const std::shared_ptr<UIWindow>& window() const { return device->window(); }
    const std::string& folder() const { return m_scratch.path(); }
    // Without a parent the view goes on the window. The cast gives both branches of the
    // conditional the same pointer type.
    template<class T = UIView> std::shared_ptr<T> add(CGRect frame, const std::shared_ptr<UIView>& parent = nullptr)
    {
        auto view = std::make_shared<T>(frame);
        (parent ? parent : std::static_pointer_cast<UIView>(window()))->addSubview(view);
        return view;
    }
    std::shared_ptr<UIView> addColored(
        CGRect frame, std::shared_ptr<UIColor> color, const std::shared_ptr<UIView>& parent = nullptr)
    {
        auto view = add(frame, parent);
        view->setBackgroundColor(std::move(color));
        return view;
    }

    TempDeviceRoot m_scratch { TempDeviceRoot::Options { .deviceRoot = false } };
    std::unique_ptr<qv::Device> device;
    std::unique_ptr<qv::DeviceDriver> driver;
};
