/*
 * Registers UIColor and UIImage with the one shared runtime, and keeps no state of its own.
 */
#include "platform/graphics/GraphicsClasses.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"

void qvRegisterGraphicsClasses()
{
    auto& runtime = ObjCRuntime::shared();
    runtime.registerClass<UIColor>();
    runtime.registerClass<UIImage>();
}
