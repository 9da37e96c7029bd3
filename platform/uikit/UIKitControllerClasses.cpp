/*
 * Enters the application, controller, bar and alert classes in the shared runtime registry, then
 * installs the handling of device orientation.
 */
#include "platform/uikit/UIKitControllerClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/InterfaceRotation.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UIViewController.h"

void qvRegisterUIKitControllerClasses()
{
    auto& rt = ObjCRuntime::shared();
    // As far as these classes build on one another, the base comes first: UIViewController before
    // the navigation and split view controllers.
    rt.registerClass<UIApplication>();
    rt.registerClass<UIViewController>();
    rt.registerClass<UINavigationController>();
    rt.registerClass<UISplitViewController>();
    rt.registerClass<UINavigationItem>();
    rt.registerClass<UIBarButtonItem>();
    rt.registerClass<UINavigationBar>();
    rt.registerClass<UIAlertView>();
    rt.registerClass<UIActionSheet>();
    // Not a registration: it comes last, after the application and controller classes are in the
    // registry.
    qv::installDeviceOrientationHandling();
}
