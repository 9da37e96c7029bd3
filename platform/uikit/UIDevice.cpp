/*
 * Keeps the shared device's orientation and reports changes to one process-wide observer guarded
 * by a mutex.
 */
#include "platform/uikit/UIDevice.h"

#include "platform/foundation/PlatformContext.h"

#include <mutex>

namespace {

std::mutex g_observerMutex;
std::function<void(UIDeviceOrientation)>& orientationObserver()
{
    static std::function<void(UIDeviceOrientation)> observer;
    return observer;
}

} // namespace

std::shared_ptr<UIDevice> UIDevice::currentDevice()
{
    // A test starts on a phone held upright.
    return qv::PlatformContext::shared().sharedObject<UIDevice>(
        qv::PlatformService::Device, [](UIDevice& device) { device.setOrientation(UIDeviceOrientation::Portrait); });
}

void UIDevice::setOrientation(UIDeviceOrientation orientation)
{
    // Setting the current value again is silent. Otherwise the member changes first, so an
    // observer that reads orientation() sees the new value.
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    std::function<void(UIDeviceOrientation)> observer;
    {
        // The observer is copied under the lock and called after its release, so it may itself
        // call setOrientationObserver without deadlock.
        std::lock_guard lock(g_observerMutex);
        observer = orientationObserver();
    }
    if (observer)
        observer(orientation);
}

void UIDevice::setOrientationObserver(std::function<void(UIDeviceOrientation)> observer)
{
    std::lock_guard lock(g_observerMutex);
    orientationObserver() = std::move(observer);
}
