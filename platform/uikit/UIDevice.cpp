#include "platform/uikit/UIDevice.h"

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
    static std::shared_ptr<UIDevice> device = std::make_shared<UIDevice>();
    return device;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    std::function<void(UIDeviceOrientation)> observer;
    {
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
