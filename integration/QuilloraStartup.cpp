/*
 * Ties the library into the host process: it keeps the cached preference flags current and swaps
 * methods of two host classes for its own. Each swap leaves the earlier implementation in the
 * shared HookState, where the replacements find it when they are called. If the hooked class
 * merely inherited the method, a trampoline stands in and forwards to the superclass. The
 * library's classes should be registered before the hooks go in, since the share sheet hook finds
 * its activity by class name.
 */
#include "integration/QuilloraStartup.h"

#include "editor/framework/QVPreferences.h"
#include "integration/CachedPreferenceFlags.h"
#include "integration/PUPhotoBrowserController+Quillora.h"
#include "integration/QuilloraActivity.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/runtime/ObjCMethodReplace.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIActivityViewController.h"

#include <mutex>

namespace {

// Function-local, so the load-time constructor never meets an object that is not constructed yet.
struct HookState {
    // Guards the four fields below. Readers copy a value out and release the lock before calling
    // the implementation, so a hooked method that is entered again from inside the call does not
    // deadlock.
    std::mutex mutex;
    Class browserSuperclass { nullptr };
    IMP previousUpdateBarItems;
    Class sheetSuperclass { nullptr };
    IMP previousInitWithActivityItems;
};

HookState& hookState()
{
    static HookState state;
    return state;
}

Class browserSuperclass()
{
    std::lock_guard lock(hookState().mutex);
    return hookState().browserSuperclass;
}

Class sheetSuperclass()
{
    std::lock_guard lock(hookState().mutex);
    return hookState().sheetSuperclass;
}

// Stand in for a replaced method the hooked class only inherited: the superclass's implementation at call time.
void superUpdateBarItemsTrampoline(NSObject* self, const SEL& cmd, bool animated)
{
    // The lookup starts at the superclass on purpose. Starting at the receiver's class would find
    // the replacement again and recurse without end.
    class_getMethodImplementation(browserSuperclass(), cmd).call<void, bool>(self, cmd, animated);
}

std::shared_ptr<NSObject> superInitWithActivityItemsTrampoline(
    NSObject* self, const SEL& cmd, UIActivityItems items, UIApplicationActivities activities)
{
    auto result = class_getMethodImplementation(sheetSuperclass(), cmd)
                      .call<std::shared_ptr<NSObject>, UIActivityItems, UIApplicationActivities>(
                          self, cmd, std::move(items), std::move(activities));
    // The call yields an optional; an empty one becomes nil, the usual answer of a failed
    // initialiser.
    return result.value_or(nullptr);
}

std::shared_ptr<NSObject> initWithActivityItemsReplacement(
    NSObject* self, const SEL& cmd, UIActivityItems items, UIApplicationActivities activities)
{
    // A nil list stays nil: only callers that pass a list get the editing activity.
    if (activities) {
        // A new instance is made for each sheet because the activity keeps the image and editor of
        // its own run. It goes behind the caller's entries, so a list of two is passed on as
        // three. If the class is not registered or gives no UIActivity, the list goes on
        // unchanged.
        Class cls = objc_getClass("QuilloraActivity");
        auto activity = cls ? qv_cast<UIActivity>(cls->createInstance()) : nullptr;
        if (activity)
            activities->push_back(activity);
    }
    auto previous = qv::previousInitWithActivityItems();
    auto result = previous.call<std::shared_ptr<NSObject>, UIActivityItems, UIApplicationActivities>(
        self, cmd, std::move(items), std::move(activities));
    return result.value_or(nullptr);
}

void installHooks();

} // namespace

namespace qv {

// Returns a copy, so the caller runs the implementation outside the lock.
IMP previousUpdateBarItems()
{
    std::lock_guard lock(hookState().mutex);
    return hookState().previousUpdateBarItems;
}

IMP previousInitWithActivityItems()
{
    std::lock_guard lock(hookState().mutex);
    return hookState().previousInitWithActivityItems;
}

} // namespace qv

// Runs both as the notification callback and directly at start-up. The flags are taken from the
// file as read, before colour defaults are added.
void loadQuilloraPreferences(CFNotificationCenterRef, void*, const std::string&, const void*, const void*)
{
    auto contents = QVPreferences::read();
    CachedPreferenceFlags::loadFrom(contents.dictionary);
    // Only missing colours are added, and a file that exists but cannot be read is left as it is.
    QVPreferences::addMissingColorDefaults();
}

void quilloraPreferencesConstructor()
{
    // Observing starts before the first load, so a change made between the two steps is not
    // missed. The Darwin centre carries notifications between processes, which lets another
    // process announce a change. No observer pointer is needed as the callback uses none.
    CFNotificationCenterAddObserver(
        CFNotificationCenterGetDarwinNotifyCenter(), nullptr,
        [](CFNotificationCenterRef center, void* observer, const std::string& name, const void* object,
            const void* userInfo) { loadQuilloraPreferences(center, observer, name, object, userInfo); },
        QVPreferences::kChangedNotification, nullptr, CFNotificationSuspensionBehaviorCoalesce);
    loadQuilloraPreferences();
}

void quilloraHooksConstructor()
{
    // Hooking twice would make the replacement its own previous implementation.
    static std::once_flag once;
    std::call_once(once, [] { installHooks(); });
}

namespace {
void installHooks()
{
    // Both hooks follow the same order: store the superclass, swap the method, then store the
    // previous implementation if the swap succeeded. The superclass comes first because the
    // trampoline depends on it.
    auto& state = hookState();
    Class browser = objc_getClass("PUPhotoBrowserController");
    {
        std::lock_guard lock(state.mutex);
        state.browserSuperclass = class_getSuperclass(browser);
    }
    // A local slot receives the old implementation, so the mutex is not held while the runtime is
    // being changed.
    IMP slot;
    if (qv::replaceMethod(browser, "_updateBarItemsAnimated:", IMP::make<void, bool>(&qv::updateBarItemsAnimated),
            IMP::make<void, bool>(&superUpdateBarItemsTrampoline), slot)) {
        std::lock_guard lock(state.mutex);
        state.previousUpdateBarItems = slot;
    }
    if (browser) {
        // class_addMethod does not overwrite a method the class itself already implements; the
        // browser would keep its own. The selectors must match those the edit button and the
        // editor's delegate calls use.
        class_addMethod(browser, "editWithPath:", IMP::make<void, std::string>(&qv::editWithPath));
        class_addMethod(browser, "newEditButtontapped:", IMP::make<void, NSObject*>(&qv::newEditButtontapped));
        class_addMethod(browser, "imageEditor:didFinishEdittingWithImage:withSender:",
            IMP::make<void, std::shared_ptr<NSObject>, std::shared_ptr<NSObject>, std::shared_ptr<NSObject>>(
                &qv::imageEditorDidFinishEdittingWithImage));
        class_addMethod(
            browser, "imageEditorDidCancel:", IMP::make<void, std::shared_ptr<NSObject>>(&qv::imageEditorDidCancel));
    }

    Class sheet = objc_getClass("UIActivityViewController");
    {
        std::lock_guard lock(state.mutex);
        state.sheetSuperclass = class_getSuperclass(sheet);
    }
    IMP initSlot;
    using InitSignature = std::shared_ptr<NSObject>;
    // The hook sits on the class, so it reaches sheets created anywhere in the process through
    // this initialiser, not just those of the photo browser.
    if (qv::replaceMethod(sheet, UIActivityViewController::kInitSelector,
            IMP::make<InitSignature, UIActivityItems, UIApplicationActivities>(&initWithActivityItemsReplacement),
            IMP::make<InitSignature, UIActivityItems, UIApplicationActivities>(&superInitWithActivityItemsTrampoline),
            initSlot)) {
        std::lock_guard lock(state.mutex);
        state.previousInitWithActivityItems = initSlot;
    }
}
} // namespace
