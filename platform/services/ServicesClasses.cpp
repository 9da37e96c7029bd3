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
    runtime.registerClass<ALAssetsLibrary>("ALAssetsLibrary", NSObject::staticClass());
    runtime.registerClass<ALAssetsGroup>("ALAssetsGroup", NSObject::staticClass());
    runtime.registerClass<ALAsset>("ALAsset", NSObject::staticClass());
    runtime.registerClass<ALAssetRepresentation>("ALAssetRepresentation", NSObject::staticClass());

    runtime.registerClass<MFMailComposeViewController>(
        "MFMailComposeViewController", UINavigationController::staticClass());

    // The settings framework. The standard getter and setter sit in the list's method table, where rows reach them.
    runtime.registerClass<PSSpecifier>("PSSpecifier", NSObject::staticClass());
    runtime.registerClass<PSTableCell>("PSTableCell", UITableViewCell::staticClass());
    runtime.registerClass<PSViewController>("PSViewController", UIViewController::staticClass());
    if (Class list = runtime.registerClass<PSListController>("PSListController", PSViewController::staticClass())) {
        class_addMethod(list, "readPreferenceValue:", IMP::method(&PSListController::readPreferenceValue));
        class_addMethod(list, "setPreferenceValue:specifier:", IMP::method(&PSListController::setPreferenceValue));
    }
}
