#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>

class ObjCClass;
using Class = const ObjCClass*;

namespace qv {
struct AssociationTable;

// Finds a class's nearest C++ base that declares QV_OBJECT: every declaration adds a hidden friend taking a pointer
// to its own class and an OtherThan<T> for any T but that class; overload resolution picks the most derived one.
template<class T> struct OtherThan {
};
} // namespace qv

// Declares a runtime class, once: its runtime name, its parent and the class-object plumbing. Put it first in the
// class body:
//   class UIView : public UIResponder { QV_OBJECT(UIView, UIResponder) ... };
// Registration (ObjCRuntime::registerClass<UIView>()) takes the name and the parent from here. The parent must be
// the nearest C++ base that declares QV_OBJECT; a C++ base without one is shared code the runtime never sees.
// QV_OBJECT_NAMED is for a class whose runtime name is not its C++ name.
#define QV_OBJECT(Name, Super) QV_OBJECT_NAMED(Name, #Name, Super)
#define QV_OBJECT_NAMED(Name, RuntimeName, Super)                                                                      \
public:                                                                                                                \
    static Class staticClass() { return s_qvClass; }                                                                   \
    static inline Class s_qvClass = nullptr;                                                                           \
    static constexpr const char* qvRuntimeName() { return RuntimeName; }                                               \
    using QVSuper = Super;                                                                                             \
    using QVSelf = Name;                                                                                               \
    template<class T>                                                                                                  \
    requires(!std::is_same_v<T, Name>) friend Name* qvDeclaredAncestor(Name*, qv::OtherThan<T>);                       \
                                                                                                                       \
protected:                                                                                                             \
    Class qvStaticClass() const override { return s_qvClass ? s_qvClass : QVSuper::qvStaticClass(); }                  \
                                                                                                                       \
public:

// The root of the runtime's class hierarchy: every object that takes part in the class registry, in associated
// objects, in target-action or in collections of objects derives from it. Objects live in std::shared_ptr.
class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    static Class staticClass() { return s_qvClass; }
    static inline Class s_qvClass = nullptr;
    static constexpr const char* qvRuntimeName() { return "NSObject"; }
    using QVSuper = void;
    using QVSelf = NSObject;
    template<class T>
    requires(!std::is_same_v<T, NSObject>) friend NSObject* qvDeclaredAncestor(NSObject*, qv::OtherThan<T>);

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

namespace qv {
// The nearest C++ base of T that declares QV_OBJECT.
template<class T>
using DeclaredParent = std::remove_pointer_t<decltype(qvDeclaredAncestor(static_cast<T*>(nullptr), OtherThan<T> {}))>;
} // namespace qv

// A checked downcast that answers nullptr for null or for another type (a message to nil does nothing).
template<class T, class U> std::shared_ptr<T> qv_cast(const std::shared_ptr<U>& object)
{
    return std::dynamic_pointer_cast<T>(object);
}
