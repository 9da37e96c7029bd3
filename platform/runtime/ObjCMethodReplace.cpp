/*
 * Hooks a method by overriding an inherited one or swapping the class's own.
 */
#include "platform/runtime/ObjCMethodReplace.h"

#include "platform/runtime/ObjCRuntime.h"

namespace qv {

bool replaceMethod(Class cls, const SEL& selector, const IMP& replacement, const IMP& trampoline, IMP& slot)
{
    Method method = class_getInstanceMethod(cls, selector);
    if (!method || !replacement || method->signature() != replacement.signature())
        return false;
    // Filled before the replacement is installed, since another thread may call through the slot
    // at once.
    slot = trampoline;
    if (class_addMethod(cls, selector, replacement, method_getTypeEncoding(method)))
        return true;
    slot = method_getImplementation(method);
    slot = method_setImplementation(method, replacement);
    return true;
}

} // namespace qv
