/*
 * Registers the image view, the activity indicator and the controls with the shared runtime,
 * parents before children, and stops early when a parent is absent.
 */
#include "platform/uikit/UIKitControlsClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"

void qvRegisterUIKitControlClasses()
{
    auto& rt = ObjCRuntime::shared();
    Class view = rt.classNamed("UIView");
    if (!view)
        return;
    rt.registerClass<UIImageView>();
    rt.registerClass<UIActivityIndicatorView>();
    Class control = rt.registerClass<UIControl>();
    // The four classes below derive from UIControl, so they are left out when it could not be
    // registered.
    if (!control)
        return;
    rt.registerClass<UIButton>();
    rt.registerClass<UISlider>();
    rt.registerClass<UISwitch>();
    rt.registerClass<UISegmentedControl>();
}
