#pragma once

#include "platform/runtime/ObjCRuntime.h"

#include <vector>

// Run-time class enumeration; no instances.
class QVClassList {
public:
    QVClassList() = delete;

    // Every registered class whose superclass chain reaches `cls`, the class itself excluded, in the runtime's
    // class-list order (registration order). Empty for a null class.
    static std::vector<Class> subclassesOfClass(Class cls);
};
