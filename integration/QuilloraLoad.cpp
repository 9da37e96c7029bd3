#include "editor/framework/EditorClasses.h"
#include "integration/IntegrationClasses.h"
#include "integration/QuilloraStartup.h"
#include "platform/runtime/ObjCRuntime.h"

namespace {

// The library's one load-time entry. A host registers its classes before its loader maps us; a process that
// links the library before it has any class (a test program) is no host, and the library stays passive there.
__attribute__((constructor)) void quilloraLoad()
{
    if (!objc_getClass("NSObject") || !objc_getClass("UIActivity"))
        return;
    qvRegisterEditorClasses();
    qvRegisterIntegrationClasses();
    quilloraPreferencesConstructor();
    quilloraHooksConstructor();
}

} // namespace
