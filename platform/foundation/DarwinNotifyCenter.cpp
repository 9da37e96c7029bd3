/*
 * Keeps the list of observers by name and sends posts through a replaceable transport, which
 * brings them back to deliver(). The transport is told when a name gains its first observer and
 * when it loses its last. One mutex guards the list, the transport pointer and the removed flags.
 * Transport calls and callbacks run after it is released, so they may call the center again.
 */
#include "platform/foundation/DarwinNotifyCenter.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace qv {

void InProcessNotifyTransport::post(const std::string& name)
{
    // The name is captured by value because the task runs after this call has returned.
    RunLoop::main().post([name] { DarwinNotifyCenter::shared().deliver(name); });
}

DarwinNotifyCenter& DarwinNotifyCenter::shared()
{
    // The constructor is private, which make_shared cannot reach; a local type derived here can be
    // constructed by it.
    struct Instance : DarwinNotifyCenter { };
    return PlatformContext::shared().service<DarwinNotifyCenter>(
        PlatformService::DarwinNotify, nullptr, [] { return std::make_shared<Instance>(); });
}

DarwinNotifyCenter::DarwinNotifyCenter()
    : m_transport(std::make_shared<InProcessNotifyTransport>())
{
}

void DarwinNotifyCenter::setTransport(std::unique_ptr<NotifyTransport> transport)
{
    std::shared_ptr<NotifyTransport> next;
    if (transport)
        next = std::move(transport);
    else
        next = std::make_shared<InProcessNotifyTransport>();
    std::vector<std::string> names;
    {
        std::lock_guard lock(m_mutex);
        m_transport = next;
        for (const auto& entry : m_observations)
            names.push_back(entry->name);
    }
    // A new transport knows none of the existing names, so it is told each of them once, however
    // many observers share it.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const auto& name : names)
        next->startObserving(name);
}

void DarwinNotifyCenter::addObserver(const void* observer, Callback callback, const std::string& name)
{
    // An empty name means "every name" in removeObserver(), so it cannot be observed itself.
    if (!callback || name.empty())
        return;
    auto entry = std::make_shared<Observation>();
    entry->observer = observer;
    entry->callback = std::move(callback);
    entry->name = name;
    std::shared_ptr<NotifyTransport> transport;
    bool first;
    {
        std::lock_guard lock(m_mutex);
        // Must be tested before the new entry is added, or the entry would match its own name and
        // the transport would never be told.
        first = std::none_of(
            m_observations.begin(), m_observations.end(), [&](const auto& existing) { return existing->name == name; });
        m_observations.push_back(std::move(entry));
        transport = m_transport;
    }
    if (first)
        transport->startObserving(name);
}

void DarwinNotifyCenter::removeObserver(const void* observer, const std::string& name)
{
    std::vector<std::string> dropped;
    std::shared_ptr<NotifyTransport> transport;
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> affected;
        std::erase_if(m_observations, [&](const std::shared_ptr<Observation>& entry) {
            if (entry->observer != observer || (!name.empty() && entry->name != name))
                return false;
            // deliver() may already hold this entry in its copied list; the flag keeps it from
            // being called from there.
            entry->removed = true;
            affected.push_back(entry->name);
            return true;
        });
        for (const auto& gone : affected) {
            const bool stillObserved = std::any_of(
                m_observations.begin(), m_observations.end(), [&](const auto& entry) { return entry->name == gone; });
            // An observer registered twice for one name puts it in affected twice, but the
            // transport should hear of it once.
            if (!stillObserved && std::find(dropped.begin(), dropped.end(), gone) == dropped.end())
                dropped.push_back(gone);
        }
        transport = m_transport;
    }
    for (const auto& gone : dropped)
        transport->stopObserving(gone);
}

void DarwinNotifyCenter::post(const std::string& name)
{
    if (name.empty())
        return;
    std::shared_ptr<NotifyTransport> transport;
    {
        std::lock_guard lock(m_mutex);
        // The shared pointer keeps this transport alive through the post even if setTransport()
        // replaces it meanwhile.
        transport = m_transport;
    }
    transport->post(name);
}

void DarwinNotifyCenter::deliver(const std::string& name)
{
    std::vector<std::shared_ptr<Observation>> matches;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_observations) {
            if (entry->name == name)
                matches.push_back(entry);
        }
    }
    // Iterates over a copy, so callbacks may add or remove observers. The flag is read again
    // before each call: one removed by an earlier callback is skipped, and one added during
    // delivery waits for the next post.
    for (const auto& entry : matches) {
        {
            std::lock_guard lock(m_mutex);
            if (entry->removed)
                continue;
        }
        entry->callback(this, const_cast<void*>(entry->observer), name, nullptr, nullptr);
    }
}

} // namespace qv
