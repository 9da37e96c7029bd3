#include "settings/SettingsClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "settings/CHColorPickerView.h"
#include "settings/OVTColorViewController.h"
#include "settings/OVTColorWheelView.h"
#include "settings/OVTInfoCell.h"
#include "settings/OVTInfoPageViewController.h"
#include "settings/Quillora8BannerCell.h"
#include "settings/Quillora8PrefsListController.h"
#include "settings/VersionTextCell.h"

void qvRegisterSettingsClasses()
{
    auto& runtime = ObjCRuntime::shared();
    runtime.registerClass<OVTColorWheelView>("OVTColorWheelView", UIControl::staticClass());
    runtime.registerClass<OVTColorWheelSlider>("OVTColorWheelSlider", UISlider::staticClass());
    if (Class color
        = runtime.registerClass<OVTColorViewController>("OVTColorViewController", PSViewController::staticClass())) {
        class_addMethod(color, "refreshType", IMP::method(&OVTColorViewController::refreshType));
        class_addMethod(color, "moreOptions", IMP::method(&OVTColorViewController::moreOptions));
        class_addMethod(color, "composeAction", IMP::method(&OVTColorViewController::composeAction));
    }
    if (Class info = runtime.registerClass<OVTInfoPageViewController>(
            "OVTInfoPageViewController", PSViewController::staticClass()))
        class_addMethod(info, "updateProfilesInfo", IMP::method(&OVTInfoPageViewController::updateProfilesInfo));
    runtime.registerClass<OVTInfoCell>("OVTInfoCell", PSTableCell::staticClass());
    runtime.registerClass<VersionTextCell>("VersionTextCell", PSTableCell::staticClass());
    runtime.registerClass<CHColorPickerView>("CHColorPickerView", UIView::staticClass());
    runtime.registerClass<Quillora8BannerCell>("Quillora8BannerCell", PSTableCell::staticClass());
    if (Class list = runtime.registerClass<Quillora8PrefsListController>(
            "Quillora8PrefsListController", PSListController::staticClass())) {
        class_addMethod(list, "versionValue:", IMP::method(&Quillora8PrefsListController::versionValue));
        class_addMethod(list, "openColorPicker:", IMP::method(&Quillora8PrefsListController::openColorPicker));
        class_addMethod(list, "openOVTInfoPage:", IMP::method(&Quillora8PrefsListController::openOVTInfoPage));
        class_addMethod(list, "changePrefsLanguage:", IMP::method(&Quillora8PrefsListController::changePrefsLanguage));
        class_addMethod(list, "followOnTwitter:", IMP::method(&Quillora8PrefsListController::followOnTwitter));
        class_addMethod(list, "visitWebSite:", IMP::method(&Quillora8PrefsListController::visitWebSite));
        class_addMethod(list, "makeDonation:", IMP::method(&Quillora8PrefsListController::makeDonation));
    }
}
