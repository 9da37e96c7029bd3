#include "platform/foundation/FoundationClasses.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNotification.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSTimer.h"
#include "platform/runtime/ObjCRuntime.h"

void qvRegisterFoundationClasses()
{
    auto& runtime = ObjCRuntime::shared();
    runtime.registerClass<NSBundle>("NSBundle", NSObject::staticClass());
    runtime.registerClass<NSNotification>("NSNotification", NSObject::staticClass());
    runtime.registerClass<NSNotificationCenter>("NSNotificationCenter", NSObject::staticClass());
    runtime.registerClass<NSTimer>("NSTimer", NSObject::staticClass());
    runtime.registerClass<NSError>("NSError", NSObject::staticClass());
}
