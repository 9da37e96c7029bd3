#pragma once

#include "platform/foundation/DarwinNotifyCenter.h"

#include <string>

// The device's C interface to the system-wide notification center. Names only: the object and userInfo a poster
// passes are not delivered (observers get null), as on the device.
using CFNotificationCenterRef = qv::DarwinNotifyCenter*;
using CFNotificationCallback = qv::DarwinNotifyCenter::Callback;

enum CFNotificationSuspensionBehavior {
    CFNotificationSuspensionBehaviorDrop = 1,
    CFNotificationSuspensionBehaviorCoalesce = 2,
    CFNotificationSuspensionBehaviorHold = 3,
    CFNotificationSuspensionBehaviorDeliverImmediately = 4,
};

CFNotificationCenterRef CFNotificationCenterGetDarwinNotifyCenter();
// The observer is an identity for removal and is handed back to the callback; it is never dereferenced here.
void CFNotificationCenterAddObserver(CFNotificationCenterRef center, const void* observer,
    CFNotificationCallback callback, const std::string& name, const void* object,
    CFNotificationSuspensionBehavior suspensionBehavior);
void CFNotificationCenterRemoveObserver(
    CFNotificationCenterRef center, const void* observer, const std::string& name, const void* object);
void CFNotificationCenterRemoveEveryObserver(CFNotificationCenterRef center, const void* observer);
void CFNotificationCenterPostNotification(CFNotificationCenterRef center, const std::string& name, const void* object,
    const void* userInfo, bool deliverImmediately);
