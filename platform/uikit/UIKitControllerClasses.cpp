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
    Class object = NSObject::staticClass();
    Class responder = ObjCRuntime::shared().classNamed("UIResponder");
    Class view = ObjCRuntime::shared().classNamed("UIView");
    rt.registerClass<UIApplication>("UIApplication", responder);
    rt.registerClass<UIViewController>("UIViewController", responder);
    rt.registerClass<UINavigationController>("UINavigationController", UIViewController::staticClass());
    rt.registerClass<UISplitViewController>("UISplitViewController", UIViewController::staticClass());
    rt.registerClass<UINavigationItem>("UINavigationItem", object);
    rt.registerClass<UIBarButtonItem>("UIBarButtonItem", object);
    rt.registerClass<UINavigationBar>("UINavigationBar", view);
    rt.registerClass<UIAlertView>("UIAlertView", view);
    rt.registerClass<UIActionSheet>("UIActionSheet", view);
    qv::installDeviceOrientationHandling();
}
