/*
 * Keeps a list of observations and calls those that match a posted notification. Both registration
 * forms fill an Observation and pass it to add; posting copies the matching entries under the
 * mutex, releases it, and then delivers each one inline or through its queue. Because a delivery
 * can happen after the entry has left the list, the entry's atomic removed flag, not list
 * membership, decides whether it still runs.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

std::shared_ptr<NSNotificationCenter> NSNotificationCenter::defaultCenter()
{
    return qv::PlatformContext::shared().sharedObject<NSNotificationCenter>(qv::PlatformService::NotificationCenter);
}

void NSNotificationCenter::add(std::shared_ptr<Observation> observation)
{
    std::lock_guard lock(m_mutex);
    // Observations whose target has gone are pruned here rather than kept forever.
    std::erase_if(m_observations,
        [](const std::shared_ptr<Observation>& entry) { return !entry->token && entry->observer.expired(); });
    m_observations.push_back(std::move(observation));
}

std::shared_ptr<NSObject> NSNotificationCenter::addObserverForName(
    const std::string& name, const std::shared_ptr<NSObject>& object, dispatch_queue_t queue, Block block)
{
    auto token = std::make_shared<NSObject>();
    // Without a block nothing is registered, yet the caller still gets a token, and removing it
    // later simply finds no match.
    if (!block)
        return token;
    auto observation = std::make_shared<Observation>();
    observation->name = name;
    // Kept apart from the weak pointer, which looks empty both when no filter was given and when
    // the sender has died. Without the flag, a filter on a dead sender would start matching every
    // sender.
    observation->hasObjectFilter = object != nullptr;
    observation->object = object;
    observation->objectAddress = object.get();
    // Removal compares addresses. The observation owns the token, so this address cannot be reused
    // while the entry is registered.
    observation->observerAddress = token.get();
    observation->token = token;
    observation->block = std::move(block);
    observation->queue = queue;
    add(std::move(observation));
    return token;
}

void NSNotificationCenter::addObserver(const std::shared_ptr<NSObject>& observer, Callback callback,
    const std::string& name, const std::shared_ptr<NSObject>& object)
{
    if (!observer || !callback)
        return;
    auto observation = std::make_shared<Observation>();
    observation->name = name;
    observation->hasObjectFilter = object != nullptr;
    observation->object = object;
    observation->objectAddress = object.get();
    observation->observerAddress = observer.get();
    observation->observer = observer;
    observation->callback = std::move(callback);
    add(std::move(observation));
}

void NSNotificationCenter::removeObserver(const NSObject* observer, const std::string& name, const NSObject* object)
{
    if (!observer)
        return;
    // Destroying a block may run destructors of what it captured, and those may call back into the
    // center; under this non-recursive mutex that would deadlock.
    std::vector<std::shared_ptr<Observation>> removed; // destroyed outside the lock
    {
        std::lock_guard lock(m_mutex);
        // Matches move to the tail while the rest keep their registration order, which is also the
        // delivery order.
        auto it = std::stable_partition(m_observations.begin(), m_observations.end(), [&](const auto& entry) {
            const bool match = entry->observerAddress == observer && (name.empty() || entry->name == name)
                && (!object || entry->objectAddress == object);
            return !match;
        });
        for (auto moved = it; moved != m_observations.end(); ++moved) {
            (*moved)->removed = true;
            removed.push_back(std::move(*moved));
        }
        m_observations.erase(it, m_observations.end());
    }
}

void NSNotificationCenter::deliver(
    const std::shared_ptr<Observation>& observation, const std::shared_ptr<NSNotification>& note)
{
    // The entry may have been removed after the post copied it or while it waited on a queue, so
    // this is checked right before the call.
    if (observation->removed)
        return;
    if (observation->block) {
        observation->block(note);
        return;
    }
    // The strong reference keeps the observer alive for the whole callback. If it has gone, the
    // entry is only flagged here; the next add erases it.
    auto target = observation->observer.lock();
    if (!target) {
        observation->removed = true;
        return;
    }
    observation->callback(*target, note);
}

void NSNotificationCenter::postNotification(const std::shared_ptr<NSNotification>& notification)
{
    if (!notification)
        return;
    const auto& sender = notification->object();
    // A copy of the matches lets observers add or remove entries without holding the mutex or
    // upsetting the iteration.
    std::vector<std::shared_ptr<Observation>> matches;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_observations) {
            if (!entry->name.empty() && entry->name != notification->name())
                continue;
            if (entry->hasObjectFilter) {
                // Same object only while the filtered object is alive: a new object at a reused address never
                // matches.
                auto filter = entry->object.lock();
                if (!filter || filter != sender)
                    continue;
            }
            matches.push_back(entry);
        }
    }
    for (const auto& entry : matches) {
        dispatch_queue_t queue = entry->queue;
        // An entry without a queue runs inside the post, as does a main-queue entry posted from
        // the main thread. Otherwise the lambda's copies keep the entry and the notification alive
        // until the queue runs it.
        const bool inline_ = !queue || (queue == dispatch_get_main_queue() && qv::isMainThread());
        if (inline_)
            deliver(entry, notification);
        else
            dispatch_async(queue, [entry, notification] { deliver(entry, notification); });
    }
}

void NSNotificationCenter::postNotificationName(
    const std::string& name, const std::shared_ptr<NSObject>& object, Value userInfo)
{
    postNotification(NSNotification::notificationWithName(name, object, std::move(userInfo)));
}
