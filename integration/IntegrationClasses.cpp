/*
 * Registers the three activity classes with the runtime, each with the delegate protocols it
 * adopts.
 */
#include "integration/IntegrationClasses.h"

#include "integration/KROpenInAppActivity.h"
#include "integration/QuilloraActivity.h"
#include "integration/ULVOpenInActivity.h"
#include "platform/runtime/ObjCRuntime.h"

#include <mutex>

void qvRegisterIntegrationClasses()
{
    static std::once_flag once;
    // A second caller waits until the first has finished, so the classes are registered once and
    // are ready on return.
    std::call_once(once, [] {
        auto& rt = ObjCRuntime::shared();
        rt.registerClass<QuilloraActivity>({ "QVImageEditorDelegate" });
        rt.registerClass<KROpenInAppActivity>({ "UIActionSheetDelegate", "UIDocumentInteractionControllerDelegate" });
        rt.registerClass<ULVOpenInActivity>({ "UIActionSheetDelegate", "UIDocumentInteractionControllerDelegate" });
    });
}
