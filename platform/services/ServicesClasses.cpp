#include "platform/services/ServicesClasses.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/ALAsset.h"
#include "platform/services/ALAssetsGroup.h"
#include "platform/services/ALAssetsLibrary.h"

void qvRegisterServicesClasses()
{
    auto& runtime = ObjCRuntime::shared();
    runtime.registerClass<ALAssetsLibrary>("ALAssetsLibrary", NSObject::staticClass());
    runtime.registerClass<ALAssetsGroup>("ALAssetsGroup", NSObject::staticClass());
    runtime.registerClass<ALAsset>("ALAsset", NSObject::staticClass());
    runtime.registerClass<ALAssetRepresentation>("ALAssetRepresentation", NSObject::staticClass());
}
