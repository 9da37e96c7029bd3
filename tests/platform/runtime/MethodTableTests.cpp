/*
 * Checks a run-time method table in which selectors map to typed implementations that can be
 * added, swapped and called by name. Browser routes a call through its own table, so its log shows
 * which implementation ran. From there the tests cover inheritance, adding, swapping, hooks that
 * call the saved original, and calls refused because their types differ. The classes and their
 * tables live in one shared runtime, so changes outlast a test; tests in the MethodTable suite
 * that alter a table do so on a fresh subclass.
 */
#include "platform/runtime/ObjCMessage.h"
#include "platform/runtime/ObjCMethodReplace.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// A host class that defines its methods in its table at registration and calls them through the table.
class Browser : public NSObject {
    QV_OBJECT_NAMED(Browser, "MTBrowser", NSObject)
public:
    // The types given here must match the stored implementation, or the call is refused. Going
    // through the table is what lets a replacement take effect for callers of refresh().
    void refresh(bool animated) { qv::msgSend<void, bool>(this, "_updateBarItemsAnimated:", animated); }
    void updateBarItems(bool animated) { m_log += animated ? "browser(yes) " : "browser(no) "; }
    int count() const { return 3; }
    std::string m_log;
};
class PhotoBrowser : public Browser {
    QV_OBJECT_NAMED(PhotoBrowser, "MTPhotoBrowser", Browser)
};

class MethodTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto& rt = ObjCRuntime::shared();
        s_browser = rt.registerClass<Browser>();
        s_photo = rt.registerClass<PhotoBrowser>();
        // Added to Browser alone; PhotoBrowser and the fresh subclasses find both methods by
        // inheritance.
        ASSERT_TRUE(class_addMethod(s_browser, "_updateBarItemsAnimated:", IMP::method(&Browser::updateBarItems)));
        ASSERT_TRUE(class_addMethod(s_browser, "count", IMP::method(&Browser::count)));
    }
    // A class of its own per test, so tests that change tables stay independent.
    static Class freshSubclass(Class super)
    {
        // Numbers the names MTFresh1, MTFresh2 and so on, since one registry holds them all.
        static int serial = 0;
        return ObjCRuntime::shared().allocateSubclass(super, "MTFresh" + std::to_string(++serial));
    }
    static std::shared_ptr<Browser> make(Class cls)
    {
        // Gives null when the class does not create a Browser. Callers dereference the result
        // directly, so they pass only Browser and classes below it.
        return std::dynamic_pointer_cast<Browser>(cls->createInstance());
    }
    static inline Class s_browser, s_photo;
};

TEST_F(MethodTable, RegisteredMethodsAreInheritedAndCalledThroughTheTable)
{
    auto photo = make(s_photo);
    photo->refresh(true);
    EXPECT_EQ(photo->m_log, "browser(yes) ");
    // Both lookups yield the same entry: a subclass refers to the inherited method and has no copy
    // of its own.
    EXPECT_EQ(class_getInstanceMethod(s_photo, "_updateBarItemsAnimated:"),
        class_getInstanceMethod(s_browser, "_updateBarItemsAnimated:"));
    EXPECT_EQ(qv::msgSend<int>(photo, "count"), 3);
    EXPECT_TRUE(photo->respondsToSelector("count"));
    EXPECT_FALSE(photo->respondsToSelector("nothing"));
    EXPECT_FALSE(std::make_shared<NSObject>()->respondsToSelector("count"));
    // Return type first, then receiver (@) and selector (:), then the parameters: v for void, B
    // for bool, i for int.
    EXPECT_EQ(method_getTypeEncoding(class_getInstanceMethod(s_browser, "_updateBarItemsAnimated:")), "v@:B");
    EXPECT_EQ(method_getTypeEncoding(class_getInstanceMethod(s_browser, "count")), "i@:");
}

TEST_F(MethodTable, AddRefusesOwnSelectorsButOverridesInheritedOnes)
{
    Class cls = freshSubclass(s_photo);
    // The cast is unchecked, so this may be installed only on classes whose instances are
    // Browsers.
    auto subclassImp
        = IMP::make<void, bool>([](NSObject* self, bool) { static_cast<Browser*>(self)->m_log += "sub "; });
    // The rows run in order against the same class: the second is refused only because the first
    // was accepted.
    struct Case {
        Class cls;
        SEL selector;
        IMP imp;
        bool added;
    } cases[] = {
        { cls, "_updateBarItemsAnimated:", subclassImp, true }, // only a superclass has it
        { cls, "_updateBarItemsAnimated:", subclassImp, false }, // now the class itself has it
        { s_browser, "count", IMP::make<int>([](NSObject*) { return 4; }), false },
        { nullptr, "count", IMP::make<int>([](NSObject*) { return 4; }), false },
        { cls, "brandNew:", IMP(), false },
        { cls, "", subclassImp, false },
    };
    for (auto& c : cases)
        EXPECT_EQ(class_addMethod(c.cls, c.selector, c.imp), c.added) << c.selector;

    auto fresh = make(cls);
    fresh->refresh(false);
    auto photo = make(s_photo);
    photo->refresh(false);
    // The override shows up in the fresh subclass alone, while its superclass still runs Browser's
    // version.
    EXPECT_EQ(fresh->m_log, "sub ");
    EXPECT_EQ(photo->m_log, "browser(no) ");
}

TEST_F(MethodTable, SetImplementationAnswersTheOldOneWhichStaysCallable)
{
    Class cls = freshSubclass(s_browser);
    ASSERT_TRUE(class_addMethod(cls, "title", IMP::make<std::string>([](NSObject*) { return std::string("old"); })));
    Method method = class_getInstanceMethod(cls, "title");
    IMP original = method_getImplementation(method);
    // The lambda holds original by reference, so that variable must be alive whenever the new
    // implementation runs.
    IMP previous = method_setImplementation(method, IMP::make<std::string>([&original](NSObject* self, const SEL& cmd) {
        return "new+" + original.call<std::string>(self, cmd).value_or("?");
    }));
    EXPECT_TRUE(previous == original);
    // A null receiver is fine here because this implementation never uses it.
    EXPECT_EQ(previous.call<std::string>(nullptr, "title"), "old");
    EXPECT_EQ(qv::msgSend<std::string>(make(cls), "title"), "new+old");
}

TEST_F(MethodTable, ReplaceMethodAddsOrSwaps)
{
    Class cls = freshSubclass(s_browser);
    auto first = IMP::make<int>([](NSObject*) { return 1; });
    auto second = IMP::make<int>([](NSObject*) { return 2; });
    // No implementation existed, so the method is added and the answer is empty; the second call
    // has one to swap and answers it.
    EXPECT_FALSE(class_replaceMethod(cls, "number", first));
    EXPECT_TRUE(class_replaceMethod(cls, "number", second) == first);
    EXPECT_EQ(qv::msgSend<int>(make(cls), "number"), 2);
}

// The install procedure a library uses at load: add when the class only inherits the method (and reach the
// superclass's current implementation from the saved slot), swap when it has its own.
TEST_F(MethodTable, HookCallsTheSavedOriginalInBothCases)
{
    for (bool ownMethod : { false, true }) {
        Class cls = freshSubclass(s_browser);
        if (ownMethod)
            class_addMethod(cls, "_updateBarItemsAnimated:", IMP::method(&Browser::updateBarItems));
        // Static because the hook below reads it without capturing it. It is filled by
        // replaceMethod before any message is sent, and the second pass overwrites the value from
        // the first.
        static IMP previous;
        Class super = class_getSuperclass(cls);
        // Looks up the superclass's implementation at call time, not when the hook is installed,
        // so later changes there are followed.
        auto trampoline = IMP::make<void, bool>([super](NSObject* self, const SEL& cmd, bool animated) {
            class_getMethodImplementation(super, cmd).call<void, bool>(self, cmd, animated);
        });
        auto replacement = IMP::make<void, bool>([](NSObject* self, const SEL& cmd, bool animated) {
            previous.call<void, bool>(self, cmd, animated);
            static_cast<Browser*>(self)->m_log += "hook";
        });
        // With no method of its own, the class gets the hook added and previous holds the
        // trampoline, which leads to Browser's version. With its own method, previous holds that
        // old implementation. Either way the log reads "browser(yes) " and then "hook".
        ASSERT_TRUE(qv::replaceMethod(cls, "_updateBarItemsAnimated:", replacement, trampoline, previous));

        auto browser = make(cls);
        browser->refresh(true);
        EXPECT_EQ(browser->m_log, "browser(yes) hook") << ownMethod;
    }
}

// A runtime class pair for the replacement rules.
class HookBase : public NSObject {
    QV_OBJECT(HookBase, NSObject)
};
class HookOwn : public HookBase {
    QV_OBJECT(HookOwn, HookBase)
};
class HookInherits : public HookBase {
    QV_OBJECT(HookInherits, HookBase)
};

// Makes an int implementation that takes no arguments and returns a fixed number, so the number
// received tells which one ran.
IMP answering(int value)
{
    return IMP::make<int>([value](NSObject*) { return value; });
}

TEST(ReplaceMethod, AddsOverInheritedReplacesOwnAndSkipsMissing)
{
    static std::once_flag once;
    // Registering the same classes again would be refused, so registration and the starting values
    // are set up once per process: 1 on the base, 2 on HookOwn, nothing on HookInherits.
    std::call_once(once, [] {
        auto& rt = ObjCRuntime::shared();
        Class base = rt.registerClass<HookBase>();
        rt.registerClass<HookOwn>();
        rt.registerClass<HookInherits>();
        class_addMethod(base, "value", answering(1));
        class_addMethod(HookOwn::staticClass(), "value", answering(2));
    });
    auto trampoline = IMP::make<int>([](NSObject* self, const SEL& cmd) {
        // -1 stands for a call that was refused and matches none of the expected values.
        return class_getMethodImplementation(HookBase::staticClass(), cmd).call<int>(self, cmd).value_or(-1);
    });

    // Own method: replaced in place, the slot holds the old implementation, still callable.
    IMP ownSlot;
    ASSERT_TRUE(qv::replaceMethod(HookOwn::staticClass(), "value", answering(20), trampoline, ownSlot));
    auto own = std::make_shared<HookOwn>();
    EXPECT_EQ(qv::msgSend<int>(own, "value"), 20);
    EXPECT_EQ(ownSlot.call<int>(own.get(), "value"), 2);

    // Inherited method: added to the class, the slot keeps the trampoline, which follows the superclass.
    IMP inheritedSlot;
    ASSERT_TRUE(qv::replaceMethod(HookInherits::staticClass(), "value", answering(30), trampoline, inheritedSlot));
    auto inherits = std::make_shared<HookInherits>();
    EXPECT_EQ(qv::msgSend<int>(inherits, "value"), 30);
    // The base still answers 1, so the replacement was added to the subclass and left the
    // inherited entry alone.
    EXPECT_EQ(qv::msgSend<int>(std::make_shared<HookBase>(), "value"), 1);
    EXPECT_EQ(inheritedSlot.call<int>(inherits.get(), "value"), 1);
    // Changing the base from 1 to 5 tells a live lookup from a saved one: a slot holding the
    // base's earlier implementation would still answer 1.
    method_setImplementation(class_getInstanceMethod(HookBase::staticClass(), "value"), answering(5));
    EXPECT_EQ(inheritedSlot.call<int>(inherits.get(), "value"), 5);

    // Nothing to replace, or another signature: nothing installed.
    IMP missingSlot;
    EXPECT_FALSE(qv::replaceMethod(HookOwn::staticClass(), "absent", answering(1), trampoline, missingSlot));
    EXPECT_FALSE(qv::replaceMethod(nullptr, "value", answering(1), trampoline, missingSlot));
    EXPECT_FALSE(
        qv::replaceMethod(HookOwn::staticClass(), "value", IMP::make<void>([](NSObject*) {}), trampoline, missingSlot));
    // Still empty after three refusals, so a failed replacement does not write to the slot.
    EXPECT_FALSE(missingSlot);
}

TEST_F(MethodTable, MismatchedCallsAreRefusedNotMisread)
{
    auto photo = make(s_photo);
    // For a void method the result only tells whether the call was made. The extra parentheses
    // keep the comma between template arguments from splitting the macro's argument.
    EXPECT_FALSE((qv::msgSend<void, int>(photo, "_updateBarItemsAnimated:", 1)));
    EXPECT_FALSE((qv::msgSend<bool, bool>(photo, "_updateBarItemsAnimated:", true)));
    EXPECT_FALSE(qv::msgSend<double>(photo, "count"));
    EXPECT_FALSE(qv::msgSend<int>(photo, "missing"));
    EXPECT_FALSE(qv::msgSend<int>(std::shared_ptr<Browser>(), "count"));
    // An empty log shows that the refused calls never reached the function.
    EXPECT_EQ(photo->m_log, "");
    // Parameters are compared after decay: a const reference reaches a by-value implementation.
    Class cls = freshSubclass(s_browser);
    class_addMethod(cls, "echo:", IMP::make<std::string, std::string>([](NSObject*, std::string s) { return s; }));
    EXPECT_EQ((qv::msgSend<std::string, const std::string&>(make(cls), "echo:", "hi")), "hi");

    // A replacement of another signature would make the method uncallable: it is refused and nothing changes.
    Method count = class_getInstanceMethod(cls, "count");
    // cls only inherits count, so this handle is Browser's own entry; an accepted change would
    // reach the other classes that inherit it.
    EXPECT_FALSE(method_setImplementation(count, IMP::make<double>([](NSObject*) { return 1.0; })));
    EXPECT_FALSE(method_setImplementation(count, IMP()));
    EXPECT_FALSE(method_setImplementation(nullptr, IMP::make<int>([](NSObject*) { return 1; })));
    EXPECT_EQ(qv::msgSend<int>(make(cls), "count"), 3);
}

TEST_F(MethodTable, BoundMethodIgnoresAReceiverOfAnotherType)
{
    IMP imp = IMP::method(&Browser::count);
    auto stranger = std::make_shared<NSObject>();
    // The receiver is not a Browser, so count() is not run on it and the call yields int's zero
    // value instead of 3.
    EXPECT_EQ(imp.call<int>(stranger.get(), "count"), 0);
}

} // namespace
