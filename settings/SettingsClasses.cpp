#include "settings/SettingsClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "settings/OVTColorViewController.h"
#include "settings/OVTColorWheelView.h"

void qvRegisterSettingsClasses()
{
    auto& runtime = ObjCRuntime::shared();
    runtime.registerClass<OVTColorWheelView>("OVTColorWheelView", UIView::staticClass());
    runtime.registerClass<OVTColorWheelSlider>("OVTColorWheelSlider", UISlider::staticClass());
    if (Class color = runtime.registerClass<OVTColorViewController>("OVTColorViewController", PSViewController::staticClass())) {
        class_addMethod(color, "refreshType", IMP::method(&OVTColorViewController::refreshType));
        class_addMethod(color, "moreOptions", IMP::method(&OVTColorViewController::moreOptions));
        class_addMethod(color, "composeAction", IMP::method(&OVTColorViewController::composeAction));
    }
}
