/*
 * Forwards the C-style calls to the DarwinNotifyCenter passed in, and does nothing for a null
 * center. The object, userInfo, suspension behavior and immediate-delivery arguments are accepted
 * but have no effect.
 */
#include "platform/foundation/CFNotificationCenter.h"

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter() { return &qv::DarwinNotifyCenter::shared(); }

void CFNotificationCenterAddObserver(CFNotificationCenterRef center, const void* observer,
    CFNotificationCallback callback, const std::string& name, const void*, CFNotificationSuspensionBehavior)
{
    if (center)
        center->addObserver(observer, std::move(callback), name);
}

void CFNotificationCenterRemoveObserver(
    CFNotificationCenterRef center, const void* observer, const std::string& name, const void*)
{
    // An empty name would remove every observation; that is what RemoveEveryObserver is for.
    if (center && !name.empty())
        center->removeObserver(observer, name);
}

void CFNotificationCenterRemoveEveryObserver(CFNotificationCenterRef center, const void* observer)
{
    // The empty name is removeObserver's wildcard, so this drops the observer under every name.
    if (center)
        center->removeObserver(observer, "");
}

void CFNotificationCenterPostNotification(
    CFNotificationCenterRef center, const std::string& name, const void*, const void*, bool)
{
    if (center)
        center->post(name);
}
