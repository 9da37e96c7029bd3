/*
 * Finds direct and indirect subclasses by walking up the superclass chain of each registered
 * class.
 */
#include "editor/framework/QVClassList.h"

std::vector<Class> QVClassList::subclassesOfClass(Class cls)
{
    std::vector<Class> result;
    if (!cls)
        return result;
    for (Class candidate : objc_getClassList()) {
        // Starting at the superclass keeps `cls` out of its own result.
        for (Class c = class_getSuperclass(candidate); c; c = class_getSuperclass(c)) {
            if (c == cls) {
                result.push_back(candidate);
                break;
            }
        }
    }
    return result;
}
