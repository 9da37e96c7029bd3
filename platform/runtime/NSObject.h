#pragma once

#include <map>
#include <memory>
#include <string>

class ObjCClass;
using Class = const ObjCClass*;

namespace qv {
struct AssociationTable;
}

// Declares the class-object plumbing of a runtime class. Put it first in the class body:
//   class UIView : public UIResponder { QV_OBJECT(UIView, UIResponder) ... };
// The class object itself is created by an explicit registration (ObjCRuntime::registerClass).
#define QV_OBJECT(Name, Super)                                                                                         \
public:                                                                                                                \
    static Class staticClass() { return s_qvClass; }                                                                   \
    static inline Class s_qvClass = nullptr;                                                                           \
                                                                                                                       \
protected:                                                                                                             \
    using QVSuper = Super;                                                                                             \
    using QVSelf = Name;                                                                                               \
    Class qvStaticClass() const override { return s_qvClass ? s_qvClass : QVSuper::qvStaticClass(); }                  \
                                                                                                                       \
public:

// The root of the runtime's class hierarchy: every object that takes part in the class registry, in associated
// objects, in target-action or in collections of objects derives from it. Objects live in std::shared_ptr.
class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    static Class staticClass() { return s_qvClass; }
    static inline Class s_qvClass = nullptr;

    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

    // [object class]: the class the object was allocated as (through the runtime), else its C++ type's class.
    Class getClass() const { return m_isa ? m_isa : qvStaticClass(); }
    bool isKindOfClass(Class cls) const;
    bool isMemberOfClass(Class cls) const { return cls && getClass() == cls; }
    bool conformsToProtocol(const std::string& protocol) const;
    // Whether the class's method table, or a superclass's, has the selector.
    bool respondsToSelector(const std::string& selector) const;
    virtual std::string description() const;

    template<class T> std::shared_ptr<T> sharedAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    template<class T> std::shared_ptr<const T> sharedAs() const
    {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }

protected:
    virtual Class qvStaticClass() const { return s_qvClass; }

private:
    friend class ObjCClass;
    friend struct qv::AssociationTable;
    Class m_isa { nullptr };
    // Associated objects, created on first use (see ObjCAssociation.h).
    std::shared_ptr<qv::AssociationTable> m_associations;
};

// A checked downcast that answers nullptr for null or for another type (a message to nil does nothing).
template<class T, class U> std::shared_ptr<T> qv_cast(const std::shared_ptr<U>& object)
{
    return std::dynamic_pointer_cast<T>(object);
}
