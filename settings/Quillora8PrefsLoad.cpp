#include "platform/runtime/ObjCRuntime.h"
#include "settings/SettingsClasses.h"

namespace {

// The bundle's one load-time entry: the Settings app finds the principal class by name, so the classes must be
// in the runtime once the bundle is mapped. A process that links the bundle before it has any class (a test
// program) is no Settings app, and the bundle stays passive there.
__attribute__((constructor)) void quillora8PrefsLoad()
{
    if (!objc_getClass("NSObject") || !objc_getClass("PSListController"))
        return;
    qvRegisterSettingsClasses();
}

} // namespace
