#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotification.h"
#include "platform/runtime/NSObject.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The in-process notification center. Observers run on the posting thread, in registration order, unless a queue
// was given. Adding or removing observers is safe at any time, also from within an observer during a post: an
// observer removed during a post is not called after its removal, one added during a post is not called by it.
class NSNotificationCenter : public NSObject {
    QV_OBJECT(NSNotificationCenter, NSObject)
public:
    using Block = std::function<void(const std::shared_ptr<NSNotification>&)>;
    using Callback = std::function<void(NSObject& observer, const std::shared_ptr<NSNotification>&)>;

    static std::shared_ptr<NSNotificationCenter> defaultCenter();

    // An empty name observes every name; a null object any sender (a sender is held weakly, compared by
    // identity). With a queue the block runs there: on the main queue it runs at once when posted on the main
    // thread, else it is posted to the main run loop. Answers the token that removeObserver takes; the center
    // keeps the observation until then.
    std::shared_ptr<NSObject> addObserverForName(
        const std::string& name, const std::shared_ptr<NSObject>& object, dispatch_queue_t queue, Block block);

    // Target form: the observer is held weakly and its observations end by themselves when it is gone.
    void addObserver(const std::shared_ptr<NSObject>& observer, Callback callback, const std::string& name,
        const std::shared_ptr<NSObject>& object = nullptr);
    template<class T>
    void addObserver(const std::shared_ptr<T>& observer, void (T::*selector)(const std::shared_ptr<NSNotification>&),
        const std::string& name, const std::shared_ptr<NSObject>& object = nullptr)
    {
        addObserver(
            std::static_pointer_cast<NSObject>(observer),
            [selector](NSObject& target, const std::shared_ptr<NSNotification>& note) {
                (static_cast<T&>(target).*selector)(note);
            },
            name, object);
    }

    // Removes every observation of an observer or a token.
    void removeObserver(const std::shared_ptr<NSObject>& observer) { removeObserver(observer.get(), "", nullptr); }
    // Removes the observer's observations of that name (empty: any) and sender (null: any).
    void removeObserver(const std::shared_ptr<NSObject>& observer, const std::string& name,
        const std::shared_ptr<NSObject>& object = nullptr)
    {
        removeObserver(observer.get(), name, object.get());
    }
    // The same by address, for an observer that is being destroyed (its shared_ptr is gone already).
    void removeObserver(const NSObject* observer, const std::string& name, const NSObject* object);

    void postNotification(const std::shared_ptr<NSNotification>& notification);
    void postNotificationName(
        const std::string& name, const std::shared_ptr<NSObject>& object = nullptr, Value userInfo = {});

    NSNotificationCenter() = default;

private:
    struct Observation {
        std::string name;
        bool hasObjectFilter { false };
        std::weak_ptr<NSObject> object;
        const NSObject* objectAddress { nullptr };
        const NSObject* observerAddress { nullptr };
        std::weak_ptr<NSObject> observer; // target form
        std::shared_ptr<NSObject> token; // block form
        Callback callback;
        Block block;
        dispatch_queue_t queue { nullptr };
        std::atomic<bool> removed { false };
    };
    void add(std::shared_ptr<Observation> observation);
    static void deliver(const std::shared_ptr<Observation>& observation, const std::shared_ptr<NSNotification>& note);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Observation>> m_observations;
};
