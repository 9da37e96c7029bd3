/*
 * Runs the registration function of each platform layer once per process, starting with the
 * runtime and ending with the device classes.
 */
#include "platform/device/PlatformClasses.h"

#include "platform/device/DeviceClasses.h"
#include "platform/foundation/FoundationClasses.h"
#include "platform/graphics/GraphicsClasses.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/imaging/ImagingClasses.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/ServicesClasses.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/UIKitControllerClasses.h"
#include "platform/uikit/UIKitControlsClasses.h"
#include "platform/uikit/UIKitScrollClasses.h"
#include "platform/uikit/UITextInputClasses.h"

#include <mutex>

void qvRegisterPlatformClasses()
{
    static std::once_flag once;
    // Callers that arrive while the first is still registering wait here, so a return means the
    // whole list is done. None of these functions may call qvRegisterPlatformClasses itself, since
    // entering call_once again on the same flag from inside it can deadlock.
    std::call_once(once, [] {
        qvRegisterRuntimeClasses();
        qvRegisterFoundationClasses();
        qvRegisterGraphicsClasses();
        qvRegisterTextClasses();
        qvRegisterUIKitClasses();
        qvRegisterUIKitControlClasses();
        qvRegisterUIKitScrollClasses();
        qvRegisterUIKitTextInputClasses();
        qvRegisterUIKitControllerClasses();
        qvRegisterUIKitShareClasses();
        qvRegisterImagingClasses();
        qvRegisterServicesClasses();
        qvRegisterDeviceClasses();
    });
}
