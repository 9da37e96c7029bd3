/*
 * Gives device tests a fresh simulated phone each time, with helpers to add views, draw plain
 * images and compare pixels. Setting up clears the shared settings and the main run loop before
 * the device is built, because both outlive a single test. Tearing down goes the other way:
 * driver, device, run loop, then the scratch folder.
 */
#pragma once

#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// A default phone on the manual clock, its driver and a scratch folder.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceSettings::shared().reset();
        // Tasks or timers left by an earlier test would otherwise run on this device's clock.
        qv::RunLoop::main().reset();
        device = std::make_unique<qv::Device>(qv::DeviceClock::Manual);
        driver = std::make_unique<qv::DeviceDriver>(*device);
        window()->setBackgroundColor(UIColor::whiteColor());
        std::string pattern = (std::filesystem::temp_directory_path() / "qvdevice.XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern then holds the real path. On failure
        // the folder stays empty, and a test that needs it should check.
        folder = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    void TearDown() override
    {
        // The driver was built on a reference to the device, so it must go first.
        driver.reset();
        device.reset();
        qv::RunLoop::main().reset();
        // With an error code, remove_all reports a failure here instead of throwing out of the
        // teardown.
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }

    const std::shared_ptr<UIWindow>& window() const { return device->window(); }
    // Without a parent the view goes into the device's window. T needs a constructor that takes a
    // frame.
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

    // Declared before the driver, so it is also destroyed after it.
    std::unique_ptr<qv::Device> device;
    std::unique_ptr<qv::DeviceDriver> driver;
    std::string folder;
};

// An image of one colour, at a scale.
inline std::shared_ptr<UIImage> solidImage(CGSize size, const std::shared_ptr<UIColor>& color, CGFloat scale = 1)
{
    // Size is in points: 20 x 10 at scale 2 gives 40 x 20 pixels. The image must be fetched before
    // the context is ended.
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), color->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Compares a probed pixel with an expected colour, within a small tolerance for antialiasing and rounding.
inline ::testing::AssertionResult pixelNear(
    const std::optional<qv::ScreenImage::Pixel>& p, qv::ScreenImage::Pixel e, int tolerance = 3)
{
    // An empty probe fails the comparison with its own message and keeps the lines below from
    // dereferencing it.
    if (!p)
        return ::testing::AssertionFailure() << "no pixel there";
    // Each channel is judged alone, so with a tolerance of 3 a red of 252 passes for 255 and 251
    // fails.
    if (std::abs(p->r - e.r) > tolerance || std::abs(p->g - e.g) > tolerance || std::abs(p->b - e.b) > tolerance
        || std::abs(p->a - e.a) > tolerance)
        return ::testing::AssertionFailure()
            << "pixel (" << p->r << ", " << p->g << ", " << p->b << ", " << p->a << ") instead of (" << e.r << ", "
            << e.g << ", " << e.b << ", " << e.a << ")";
    return ::testing::AssertionSuccess();
}
