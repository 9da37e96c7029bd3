/*
 * Carries a name, a sender and user info from poster to observers, readable through const
 * accessors. The sender is held strongly, so it lives at least as long as the notification, even
 * while a delivery waits on a queue.
 */
#pragma once

#include "platform/foundation/Value.h"
#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>

class NSNotification : public NSObject {
    QV_OBJECT(NSNotification, NSObject)
public:
    static std::shared_ptr<NSNotification> notificationWithName(
        std::string name, std::shared_ptr<NSObject> object = nullptr, Value userInfo = {});

    NSNotification() = default;
    const std::string& name() const { return m_name; }
    const std::shared_ptr<NSObject>& object() const { return m_object; }
    // A dictionary, or null when the poster gave none.
    const Value& userInfo() const { return m_userInfo; }

private:
    std::string m_name;
    std::shared_ptr<NSObject> m_object;
    Value m_userInfo;
};
