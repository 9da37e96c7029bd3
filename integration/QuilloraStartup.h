#pragma once

#include "platform/foundation/CFNotificationCenter.h"
#include "platform/runtime/IMP.h"
#include "platform/runtime/NSObject.h"

#include <string>

// The library's start-up. The load-time constructor runs the two below, in order, once per host process.

// Observes the preferences change notification (for the life of the process) and loads the preferences once.
void quilloraPreferencesConstructor();
// Hooks the photo browser (bar update replaced, four methods added) and the share sheet's initialiser (the
// editing activity appended). A class or method the host lacks is skipped silently.
void quilloraHooksConstructor();

// Reloads the cached flags from the preferences file and adds the colour defaults that are missing. Has the
// shape of a notification callback and ignores its arguments.
void loadQuilloraPreferences(
    CFNotificationCenterRef center, void* observer, const std::string& name, const void* object, const void* userInfo);
inline void loadQuilloraPreferences() { loadQuilloraPreferences(nullptr, nullptr, {}, nullptr, nullptr); }

namespace qv {

// The implementations the hooks call as the hooked classes' own; empty while a hook is not installed.
IMP previousUpdateBarItems();
IMP previousInitWithActivityItems();

} // namespace qv
