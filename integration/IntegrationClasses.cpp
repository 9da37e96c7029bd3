#include "integration/IntegrationClasses.h"

#include "integration/KROpenInAppActivity.h"
#include "integration/QuilloraActivity.h"
#include "integration/ULVOpenInActivity.h"
#include "platform/runtime/ObjCRuntime.h"

#include <mutex>

void qvRegisterIntegrationClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& rt = ObjCRuntime::shared();
        Class activity = objc_getClass("UIActivity");
        if (!activity)
            return;
        rt.registerClass<QuilloraActivity>("QuilloraActivity", activity, { "QVImageEditorDelegate" });
        rt.registerClass<KROpenInAppActivity>(
            "KROpenInAppActivity", activity, { "UIActionSheetDelegate", "UIDocumentInteractionControllerDelegate" });
        rt.registerClass<ULVOpenInActivity>(
            "ULVOpenInActivity", activity, { "UIActionSheetDelegate", "UIDocumentInteractionControllerDelegate" });
    });
}
