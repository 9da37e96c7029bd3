#pragma once

#include "platform/runtime/IMP.h"
#include "platform/runtime/ObjCClass.h"

namespace qv {

// Replaces `selector` of `cls` by `replacement`, the way a library hooks a host class at load. When the class only
// inherits the method, the replacement is added and `slot` keeps `trampoline` (which reaches the superclass's
// implementation of the moment); when the class has its own, `slot` gets the implementation replaced. Nothing
// happens (false) when no class in the chain has the method, or when the replacement's signature differs.
bool replaceMethod(Class cls, const SEL& selector, const IMP& replacement, const IMP& trampoline, IMP& slot);

} // namespace qv
