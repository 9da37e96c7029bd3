/*
 * Makes the settings bundle's view, cell and controller classes known to the shared runtime, then
 * binds selector names to C++ member functions on three of them. Each binding goes through the
 * Class that registerClass answers, so registration has to come before class_addMethod. Once
 * bound, a method can be reached by its selector string as well as by a direct C++ call.
 */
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
    runtime.registerClass<OVTColorWheelView>();
    runtime.registerClass<OVTColorWheelSlider>();
    // A null Class skips the bindings, so class_addMethod is not handed a class that failed to
    // register.
    if (Class color = runtime.registerClass<OVTColorViewController>()) {
        class_addMethod(color, "refreshType", IMP::method(&OVTColorViewController::refreshType));
        class_addMethod(color, "moreOptions", IMP::method(&OVTColorViewController::moreOptions));
        class_addMethod(color, "composeAction", IMP::method(&OVTColorViewController::composeAction));
    }
    if (Class info = runtime.registerClass<OVTInfoPageViewController>())
        class_addMethod(info, "updateProfilesInfo", IMP::method(&OVTInfoPageViewController::updateProfilesInfo));
    runtime.registerClass<OVTInfoCell>();
    runtime.registerClass<VersionTextCell>();
    runtime.registerClass<CHColorPickerView>();
    runtime.registerClass<Quillora8BannerCell>();
    if (Class list = runtime.registerClass<Quillora8PrefsListController>()) {
        // The trailing colon belongs to the selector and marks one argument. A lookup of
        // "versionValue" without it would not match, just as "refreshType" above must stay without
        // one.
        class_addMethod(list, "versionValue:", IMP::method(&Quillora8PrefsListController::versionValue));
        class_addMethod(list, "openColorPicker:", IMP::method(&Quillora8PrefsListController::openColorPicker));
        class_addMethod(list, "openOVTInfoPage:", IMP::method(&Quillora8PrefsListController::openOVTInfoPage));
        class_addMethod(list, "changePrefsLanguage:", IMP::method(&Quillora8PrefsListController::changePrefsLanguage));
        class_addMethod(list, "followOnTwitter:", IMP::method(&Quillora8PrefsListController::followOnTwitter));
        class_addMethod(list, "visitWebSite:", IMP::method(&Quillora8PrefsListController::visitWebSite));
        class_addMethod(list, "makeDonation:", IMP::method(&Quillora8PrefsListController::makeDonation));
    }
}
