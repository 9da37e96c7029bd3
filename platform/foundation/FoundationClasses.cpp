/*
 * Hands five foundation classes, NSError among them, to the shared runtime by their C++ types; the
 * runtime object is fetched once and takes them in turn.
 */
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
    runtime.registerClass<NSBundle>();
    runtime.registerClass<NSNotification>();
    runtime.registerClass<NSNotificationCenter>();
    runtime.registerClass<NSTimer>();
    runtime.registerClass<NSError>();
}
