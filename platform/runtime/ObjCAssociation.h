#pragma once

#include "platform/runtime/NSObject.h"

#include <memory>

// How an associated value is held. Assign holds it weakly (the device held it unretained, which could dangle);
// the retain and copy policies hold it strongly. Values are objects, so a copy is the object itself.
enum class objc_AssociationPolicy { Assign, RetainNonatomic, CopyNonatomic, Retain, Copy };

// Associated values belong to the object: they are released with it. Keys are addresses (usually of a constant
// string). A null value removes the association. Every function is safe from any thread and ignores a null
// object or key.
void objc_setAssociatedObject(
    NSObject* object, const void* key, std::shared_ptr<NSObject> value, objc_AssociationPolicy policy);
std::shared_ptr<NSObject> objc_getAssociatedObject(const NSObject* object, const void* key);
void objc_removeAssociatedObjects(NSObject* object);

inline void objc_setAssociatedObject(const std::shared_ptr<NSObject>& object, const void* key,
    std::shared_ptr<NSObject> value, objc_AssociationPolicy policy)
{
    objc_setAssociatedObject(object.get(), key, std::move(value), policy);
}
inline std::shared_ptr<NSObject> objc_getAssociatedObject(const std::shared_ptr<NSObject>& object, const void* key)
{
    return objc_getAssociatedObject(object.get(), key);
}
inline void objc_removeAssociatedObjects(const std::shared_ptr<NSObject>& object)
{
    objc_removeAssociatedObjects(object.get());
}
