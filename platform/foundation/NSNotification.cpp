/*
 * Builds a notification by default-constructing it and then moving the name, sender and user info
 * into its private fields.
 */
#include "platform/foundation/NSNotification.h"

std::shared_ptr<NSNotification> NSNotification::notificationWithName(
    std::string name, std::shared_ptr<NSObject> object, Value userInfo)
{
    auto notification = std::make_shared<NSNotification>();
    notification->m_name = std::move(name);
    notification->m_object = std::move(object);
    notification->m_userInfo = std::move(userInfo);
    return notification;
}
