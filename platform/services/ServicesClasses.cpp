/*
 * Makes the photo library, mail compose and settings classes known to the shared Objective-C
 * runtime, one registerClass call for each. The list controller gets two extra entries in its
 * method table, so those methods can be reached by selector as well as through C++.
 */
#include "platform/services/ServicesClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/ALAsset.h"
#include "platform/services/ALAssetsGroup.h"
#include "platform/services/ALAssetsLibrary.h"
#include "platform/services/MFMailComposeViewController.h"
#include "platform/services/PSListController.h"
#include "platform/services/PSSpecifier.h"
#include "platform/services/PSTableCell.h"
#include "platform/services/PSViewController.h"
#include "platform/uikit/UITableViewCell.h"

void qvRegisterServicesClasses()
{
    auto& runtime = ObjCRuntime::shared();
    runtime.registerClass<ALAssetsLibrary>();
    runtime.registerClass<ALAssetsGroup>();
    runtime.registerClass<ALAsset>();
    runtime.registerClass<ALAssetRepresentation>();

    runtime.registerClass<MFMailComposeViewController>();

    // The settings framework. The standard getter and setter sit in the list's method table, where rows reach them.
    runtime.registerClass<PSSpecifier>();
    runtime.registerClass<PSTableCell>();
    runtime.registerClass<PSViewController>();
    // The class handle returned here is what the two methods are attached to, so both are skipped
    // when none comes back. The colons in each name count its arguments, one for the reader and
    // two for the setter.
    if (Class list = runtime.registerClass<PSListController>()) {
        class_addMethod(list, "readPreferenceValue:", IMP::method(&PSListController::readPreferenceValue));
        class_addMethod(list, "setPreferenceValue:specifier:", IMP::method(&PSListController::setPreferenceValue));
    }
}
