/*
 * Exercises attaching values to an owner object under keys: what each policy does to a value's
 * lifetime, how keys stay separate and are cleared, and what happens on null arguments, on
 * re-entry from a destructor and on use from several threads. Ownership is measured from outside,
 * through a counter that a value's destructor raises or through shared_ptr use counts. Every test
 * makes its own owners and values, so the tests need no order among themselves.
 */
#include "platform/runtime/ObjCAssociation.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

constexpr const char* kFirstKey = "first";
constexpr const char* kSecondKey = "second";

// Reports its own destruction through an int that belongs to the test, which must outlive the
// object.
class Tracked : public NSObject {
public:
    explicit Tracked(int* deaths)
        : m_deaths(deaths)
    {
    }
    ~Tracked() override { ++*m_deaths; }

private:
    int* m_deaths;
};

TEST(AssociatedObjects, PoliciesDecideOwnership)
{
    struct Case {
        objc_AssociationPolicy policy;
        bool keepsAlive;
    } cases[] = {
        { objc_AssociationPolicy::Assign, false },
        { objc_AssociationPolicy::RetainNonatomic, true },
        { objc_AssociationPolicy::CopyNonatomic, true },
        { objc_AssociationPolicy::Retain, true },
        { objc_AssociationPolicy::Copy, true },
    };
    for (auto& c : cases) {
        auto owner = std::make_shared<NSObject>();
        int deaths = 0;
        auto value = std::make_shared<Tracked>(&deaths);
        objc_setAssociatedObject(owner, kFirstKey, value, c.policy);
        // Holds for the copy policies too: the lookup answers the stored pointer itself, not a
        // duplicate.
        EXPECT_EQ(objc_getAssociatedObject(owner, kFirstKey), value);
        value.reset();
        // The test's own reference is gone here. Under Assign that was the last one, so deaths is
        // 1 and the lookup must answer null instead of a stale pointer.
        EXPECT_EQ(objc_getAssociatedObject(owner, kFirstKey) != nullptr, c.keepsAlive);
        EXPECT_EQ(deaths, c.keepsAlive ? 0 : 1);
        // Released by hand because deaths is declared after owner: at the end of the scope the int
        // would go first, and a value still held by the owner would then increment a dead
        // variable.
        owner.reset();
        EXPECT_EQ(deaths, 1) << "released with its owner";
    }
}

TEST(AssociatedObjects, KeysAreIndependentAndNullRemoves)
{
    auto owner = std::make_shared<NSObject>();
    auto a = std::make_shared<NSObject>();
    auto b = std::make_shared<NSObject>();
    objc_setAssociatedObject(owner, kFirstKey, a, objc_AssociationPolicy::RetainNonatomic);
    objc_setAssociatedObject(owner, kSecondKey, b, objc_AssociationPolicy::RetainNonatomic);
    EXPECT_EQ(objc_getAssociatedObject(owner, kSecondKey), b);
    objc_setAssociatedObject(owner, kFirstKey, nullptr, objc_AssociationPolicy::RetainNonatomic);
    EXPECT_EQ(objc_getAssociatedObject(owner, kFirstKey), nullptr);
    EXPECT_EQ(objc_getAssociatedObject(owner, kSecondKey), b);
    objc_removeAssociatedObjects(owner);
    EXPECT_EQ(objc_getAssociatedObject(owner, kSecondKey), nullptr);
    // The owner is still alive, so a count of 1 shows that the removals themselves gave up the
    // references.
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_EQ(b.use_count(), 1);
}

TEST(AssociatedObjects, NullObjectOrKeyIsIgnored)
{
    auto value = std::make_shared<NSObject>();
    objc_setAssociatedObject(static_cast<NSObject*>(nullptr), kFirstKey, value, objc_AssociationPolicy::Retain);
    EXPECT_EQ(objc_getAssociatedObject(static_cast<NSObject*>(nullptr), kFirstKey), nullptr);
    auto owner = std::make_shared<NSObject>();
    objc_setAssociatedObject(owner, nullptr, value, objc_AssociationPolicy::Retain);
    EXPECT_EQ(objc_getAssociatedObject(owner, nullptr), nullptr);
    objc_removeAssociatedObjects(static_cast<NSObject*>(nullptr));
    EXPECT_EQ(value.use_count(), 1);
}

// A replaced value's destructor may itself use associations without deadlocking.
class Reentrant : public NSObject {
public:
    explicit Reentrant(std::shared_ptr<NSObject> other)
        : m_other(std::move(other))
    {
    }
    // Runs inside the call that drops this object from its owner, so association calls nest here.
    ~Reentrant() override { objc_setAssociatedObject(m_other, kFirstKey, nullptr, objc_AssociationPolicy::Retain); }

private:
    std::shared_ptr<NSObject> m_other;
};

TEST(AssociatedObjects, ReleasingAValueMayTouchAssociations)
{
    auto owner = std::make_shared<NSObject>();
    auto other = std::make_shared<NSObject>();
    objc_setAssociatedObject(other, kFirstKey, std::make_shared<NSObject>(), objc_AssociationPolicy::Retain);
    // The temporary pointer dies with this statement, which leaves the association as the sole
    // holder; clearing it next therefore runs the destructor within that call.
    objc_setAssociatedObject(owner, kFirstKey, std::make_shared<Reentrant>(other), objc_AssociationPolicy::Retain);
    objc_setAssociatedObject(owner, kFirstKey, nullptr, objc_AssociationPolicy::Retain);
    EXPECT_EQ(objc_getAssociatedObject(other, kFirstKey), nullptr);
}

TEST(AssociatedObjects, ConcurrentUseOfOneObject)
{
    auto owner = std::make_shared<NSObject>();
    std::vector<std::thread> threads;
    static const char keys[4] = {};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&owner, t] {
            for (int i = 0; i < 500; ++i) {
                objc_setAssociatedObject(owner, &keys[t], std::make_shared<NSObject>(), objc_AssociationPolicy::Retain);
                // The result is ignored because another thread may set or clear that key at any
                // moment. The modulo wraps thread 3 round to key 0.
                objc_getAssociatedObject(owner, &keys[(t + 1) % 4]);
                if (i % 100 == 0)
                    objc_removeAssociatedObjects(owner);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Values stored after the last removal inside the threads may remain, so only this call after
    // the joins makes the final check predictable.
    objc_removeAssociatedObjects(owner);
    EXPECT_EQ(objc_getAssociatedObject(owner, &keys[0]), nullptr);
}

} // namespace
