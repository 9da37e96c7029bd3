#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

// How a post travels to the observing parties. The in-process transport hands it to this process's main run loop;
// a cross-process one can be swapped in underneath without changing the center or its callers.
class NotifyTransport {
public:
    virtual ~NotifyTransport() = default;
    // Send `name` to every observing party, this process included. Delivery must end in
    // DarwinNotifyCenter::shared().deliver(name) on the main run loop.
    virtual void post(const std::string& name) = 0;
    // This process starts or stops caring about a name.
    virtual void startObserving(const std::string&) { }
    virtual void stopObserving(const std::string&) { }
};

class InProcessNotifyTransport final : public NotifyTransport {
public:
    void post(const std::string& name) override;
};

// The system-wide center for name-only notifications: no sender and no payload reach an observer, and every
// delivery happens later on the main run loop, never inside the post.
class DarwinNotifyCenter {
public:
    using Callback = std::function<void(
        DarwinNotifyCenter* center, void* observer, const std::string& name, const void* object, const void* userInfo)>;

    static DarwinNotifyCenter& shared();

    // Null restores the in-process transport.
    void setTransport(std::unique_ptr<NotifyTransport> transport);

    void addObserver(const void* observer, Callback callback, const std::string& name);
    // Empty name: every name of that observer.
    void removeObserver(const void* observer, const std::string& name);
    void post(const std::string& name);
    // Calls the observers of `name`; the transport's entry point, on the main thread.
    void deliver(const std::string& name);

private:
    DarwinNotifyCenter();
    struct Observation {
        const void* observer { nullptr };
        Callback callback;
        std::string name;
        bool removed { false };
    };

    std::mutex m_mutex;
    std::shared_ptr<NotifyTransport> m_transport;
    std::vector<std::shared_ptr<Observation>> m_observations;
};

} // namespace qv
