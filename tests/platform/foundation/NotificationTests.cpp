/*
 * Checks the in-process notification center and the Darwin-style one. The first calls matching
 * observers inside the post, unless an observer asks for the main queue and the post comes from
 * another thread. The second takes posts from any thread and delivers them later, when the main
 * run loop runs. Callbacks append to a log, so the tests check order as well as count. The main
 * run loop is shared by the process, so the fixture resets it before and after each test.
 */
#include "platform/foundation/CFNotificationCenter.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class Notifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::RunLoop::main().reset();
        qv::RunLoop::main().useManualClock();
    }
    void TearDown() override { qv::RunLoop::main().reset(); }
    NSNotificationCenter center;
    std::vector<std::string> log;
};

TEST_F(Notifications, MatchesByNameAndSender)
{
    auto sender = std::make_shared<NSObject>();
    auto other = std::make_shared<NSObject>();
    // An empty name matches notifications of every name, and a null sender matches every sender.
    auto any
        = center.addObserverForName("", nullptr, nullptr, [&](const auto& n) { log.push_back("any:" + n->name()); });
    // The "?" shows that a post without user info can still be queried for a key.
    auto named = center.addObserverForName("A", nullptr, nullptr,
        [&](const auto& n) { log.push_back("A:" + n->userInfo()["k"].asString().value_or("?")); });
    auto fromSender = center.addObserverForName("A", sender, nullptr, [&](const auto&) { log.push_back("A-sender"); });
    Value info;
    info.set("k", "v");
    center.postNotificationName("A", sender, info);
    center.postNotificationName("A", other);
    center.postNotificationName("B");
    // Observers run in the order they were added. The first post reaches all three, the second has
    // another sender and misses the filtered one, and the third matches only the nameless one.
    EXPECT_EQ(log, (std::vector<std::string> { "any:A", "A:v", "A-sender", "any:A", "A:?", "any:B" }));

    log.clear();
    center.removeObserver(any);
    center.removeObserver(named);
    sender.reset(); // the filtered sender is gone: that observation matches nothing any more
    // A null sender is the delicate case: the expired sender must not compare equal to it and turn
    // the filter into a match.
    center.postNotificationName("A", nullptr);
    center.postNotificationName("A", other);
    EXPECT_TRUE(log.empty());
    center.removeObserver(fromSender);
}

TEST_F(Notifications, RemovalDuringPostIsSafe)
{
    // Captured by reference, because second is assigned only after the first observer has been
    // registered.
    std::shared_ptr<NSObject> second, third;
    auto first = center.addObserverForName("N", nullptr, nullptr, [&](const auto&) {
        log.push_back("first");
        center.removeObserver(second); // later observer removed before its turn: not called
        // An observer added during a post waits for the next one, so "added" is missing from the
        // first log. Dropping the returned token does not end the registration, as the second post
        // shows.
        center.addObserverForName("N", nullptr, nullptr, [&](const auto&) { log.push_back("added"); });
    });
    second = center.addObserverForName("N", nullptr, nullptr, [&](const auto&) { log.push_back("second"); });
    std::shared_ptr<NSObject> selfRemoving;
    selfRemoving = center.addObserverForName("N", nullptr, nullptr, [&](const auto&) {
        log.push_back("self");
        // The block removes its own registration while it runs, so the center has to keep the
        // block alive until it returns.
        center.removeObserver(selfRemoving);
    });
    center.postNotificationName("N");
    EXPECT_EQ(log, (std::vector<std::string> { "first", "self" }));
    log.clear();
    // Left in place, the first observer would log again and register yet another "added" observer.
    center.removeObserver(first);
    center.postNotificationName("N");
    EXPECT_EQ(log, (std::vector<std::string> { "added" }));
}

TEST_F(Notifications, TargetObserversAreWeak)
{
    struct Listener : NSObject {
        std::vector<std::string>* log { nullptr };
        void changed(const std::shared_ptr<NSNotification>& note) { log->push_back("listener:" + note->name()); }
    };
    auto listener = std::make_shared<Listener>();
    listener->log = &log;
    // The center does not keep the listener alive, so its owner can destroy it without removing it
    // first.
    center.addObserver(listener, &Listener::changed, "Changed");
    center.addObserver(listener, &Listener::changed, "Other");
    center.postNotificationName("Changed");
    // Removes only the registration for this name; the one for "Changed" stays and is used again
    // below.
    center.removeObserver(listener, "Other");
    center.postNotificationName("Other");
    EXPECT_EQ(log, (std::vector<std::string> { "listener:Changed" }));
    // Drops the last reference. If the center held a strong one, the next post would add a second
    // entry.
    listener.reset();
    center.postNotificationName("Changed"); // must not reach the destroyed listener
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Notifications, MainQueueObserversRunOnTheMainLoop)
{
    center.addObserverForName("Q", nullptr, dispatch_get_main_queue(),
        [&](const auto&) { log.push_back(qv::isMainThread() ? "main" : "other"); });
    center.postNotificationName("Q"); // on the main thread: at once
    // The join ensures that the post has returned before the log is read. The block is only queued
    // by then and runs on the main thread in runUntilIdle.
    std::thread([&] { center.postNotificationName("Q"); }).join();
    EXPECT_EQ(log, (std::vector<std::string> { "main" }));
    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string> { "main", "main" }));
    EXPECT_NE(NSNotificationCenter::defaultCenter(), nullptr);
    EXPECT_EQ(NSNotificationCenter::defaultCenter(), NSNotificationCenter::defaultCenter());
}

// Its address serves both as the observer's identity for removal and as the place the callback
// writes to, so it has to outlive its registrations.
struct DarwinLog {
    std::vector<std::string> names;
};

void darwinCallback(
    CFNotificationCenterRef, void* observer, const std::string& name, const void* object, const void* info)
{
    // Marks any object or info that gets through, so that the plain names expected below prove
    // that neither did.
    static_cast<DarwinLog*>(observer)->names.push_back(name + (object || info ? "+payload" : ""));
}

TEST_F(Notifications, DarwinCenterDeliversLaterOnTheMainLoop)
{
    auto center = CFNotificationCenterGetDarwinNotifyCenter();
    DarwinLog a, b;
    int marker = 0;
    CFNotificationCenterAddObserver(
        center, &a, darwinCallback, "com.example.changed", nullptr, CFNotificationSuspensionBehaviorDeliverImmediately);
    CFNotificationCenterAddObserver(
        center, &b, darwinCallback, "com.example.changed", nullptr, CFNotificationSuspensionBehaviorCoalesce);
    CFNotificationCenterAddObserver(
        center, &b, darwinCallback, "com.example.other", nullptr, CFNotificationSuspensionBehaviorCoalesce);
    // Passes an object, user info and a true last argument. The callback must still see null for
    // both pointers, and the flag must not bring delivery into the post.
    CFNotificationCenterPostNotification(center, "com.example.changed", &marker, &marker, true);
    EXPECT_TRUE(a.names.empty()) << "never inside the post";
    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(a.names, std::vector<std::string> { "com.example.changed" });
    EXPECT_EQ(b.names, std::vector<std::string> { "com.example.changed" });

    CFNotificationCenterRemoveObserver(center, &a, "com.example.changed", nullptr);
    // Joined before the next post, so the order of the two deliveries is fixed.
    std::thread([&] {
        CFNotificationCenterPostNotification(center, "com.example.changed", nullptr, nullptr, true);
    }).join();
    CFNotificationCenterPostNotification(center, "com.example.other", nullptr, nullptr, true);
    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(a.names.size(), 1u);
    EXPECT_EQ(
        b.names, (std::vector<std::string> { "com.example.changed", "com.example.changed", "com.example.other" }));

    // Covers both names at once. It also matters because b is a local variable while the center is
    // shared.
    CFNotificationCenterRemoveEveryObserver(center, &b);
    CFNotificationCenterPostNotification(center, "com.example.other", nullptr, nullptr, true);
    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(b.names.size(), 3u);
}

TEST_F(Notifications, DarwinTransportIsReplaceable)
{
    // Records the calls instead of passing them on, so nothing arrives until the test calls
    // deliver itself.
    struct Recording : qv::NotifyTransport {
        std::vector<std::string>* events;
        explicit Recording(std::vector<std::string>* e)
            : events(e)
        {
        }
        void post(const std::string& name) override { events->push_back("post " + name); }
        void startObserving(const std::string& name) override { events->push_back("start " + name); }
        void stopObserving(const std::string& name) override { events->push_back("stop " + name); }
    };
    auto& center = qv::DarwinNotifyCenter::shared();
    DarwinLog observer;
    // The center takes ownership of the transport, which writes to the log of this fixture.
    center.setTransport(std::make_unique<Recording>(&log));
    center.addObserver(&observer, darwinCallback, "x");
    center.addObserver(&observer, darwinCallback, "x");
    center.post("x");
    center.deliver("x"); // what a transport does when a post arrives
    center.removeObserver(&observer, "");
    // The recorder must not stay in the shared center, since the log it points to ends with this
    // test.
    center.setTransport(nullptr);
    // Two registrations for one name give a single start and a single stop, yet each gets its own
    // callback. The post itself reaches no observer; both entries come from deliver.
    EXPECT_EQ(log, (std::vector<std::string> { "start x", "post x", "stop x" }));
    EXPECT_EQ(observer.names, (std::vector<std::string> { "x", "x" }));
}

} // namespace
