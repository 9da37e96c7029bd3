#pragma once

#include "platform/runtime/ObjCClass.h"

#include <memory>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

// The process's class registry. Registration is explicit: each module has a registration function, and one place
// calls them in order; the class list keeps registration order.
class ObjCRuntime {
public:
    static ObjCRuntime& shared();

    // Registers T as its QV_OBJECT declares it: under its runtime name, as a subclass of the declared parent's
    // class, with instances made as T (when T is default constructible and not abstract). Meta is the metaclass
    // type carrying the class methods. Answers the class object, which becomes T::staticClass(); nullptr when the
    // name is taken or the parent is not registered.
    template<class T, class Meta = ObjCClass>
    Class registerClass(std::vector<std::string> protocols = {}, std::unique_ptr<Meta> meta = nullptr)
    {
        static_assert(std::is_base_of_v<NSObject, T>);
        static_assert(std::is_base_of_v<ObjCClass, Meta>);
        static_assert(std::is_same_v<typename T::QVSelf, T>, "the class has no QV_OBJECT of its own");
        static_assert(T::qvRuntimeName()[0] != '\0', "a runtime name cannot be empty");
        using Super = typename T::QVSuper;
        Class superclass = nullptr;
        if constexpr (!std::is_void_v<Super>) {
            static_assert(std::is_same_v<qv::DeclaredParent<T>, Super>,
                "QV_OBJECT names a parent other than the nearest C++ base that declares QV_OBJECT");
            superclass = Super::staticClass();
            if (!superclass)
                return nullptr;
        }
        if (!meta)
            meta = std::make_unique<Meta>();
        ObjCClass::Factory factory;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            factory = [] { return std::static_pointer_cast<NSObject>(std::make_shared<T>()); };
        Class cls = add(std::move(meta), T::qvRuntimeName(), superclass, std::move(protocols), std::move(factory));
        if (cls)
            T::s_qvClass = cls;
        return cls;
    }

    // A class made at run time, with no C++ declaration of its own: `name`, a subclass of `superclass`, whose
    // instances are made as the superclass's are (the same C++ type) but belong to the new class. Meta carries its
    // class methods. nullptr for a null superclass, or a name that is taken or empty.
    template<class Meta = ObjCClass>
    Class allocateSubclass(Class superclass, const std::string& name, std::vector<std::string> protocols = {})
    {
        static_assert(std::is_base_of_v<ObjCClass, Meta>);
        if (!superclass)
            return nullptr;
        return add(std::make_unique<Meta>(), name, superclass, std::move(protocols), superclass->m_factory);
    }

    Class classNamed(const std::string& name) const;
    // Every registered class, in registration order.
    std::vector<Class> classList() const;

private:
    Class add(std::unique_ptr<ObjCClass> cls, const std::string& name, Class superclass,
        std::vector<std::string> protocols, ObjCClass::Factory factory);

    mutable std::shared_mutex m_mutex;
    std::vector<std::unique_ptr<ObjCClass>> m_classes;
    std::unordered_map<std::string, Class> m_byName;
};

Class NSClassFromString(const std::string& name);
Class objc_getClass(const std::string& name);
std::string NSStringFromClass(Class cls);
Class class_getSuperclass(Class cls);
// objc_getClassList: the registered classes in registration order.
std::vector<Class> objc_getClassList();

// Method tables. A class's methods are its own table plus its superclasses'; lookups walk the chain at call time,
// so a method added or replaced later takes effect at once. A class typically fills its table right after
// registration with C++ methods bound as implementations (IMP::method), and calls them through qv::msgSend.

// The method the class's instances answer for the selector (own or inherited), or nullptr.
Method class_getInstanceMethod(Class cls, const SEL& selector);
// Adds a method to the class itself. Refused (false) for a null class, an empty implementation, or a selector
// the class itself already has; a selector only a superclass has is overridden. `types` defaults to the
// implementation's own type string.
bool class_addMethod(Class cls, const SEL& selector, IMP imp, const std::string& types = {});
// Replaces the class's own method and answers the previous implementation; adds the method (answering an empty
// IMP) when only a superclass has it or nobody does.
IMP class_replaceMethod(Class cls, const SEL& selector, IMP imp, const std::string& types = {});
// The implementation the class's instances run for the selector now; empty when none.
IMP class_getMethodImplementation(Class cls, const SEL& selector);
bool class_respondsToSelector(Class cls, const SEL& selector);
// The class's own methods, ordered by selector.
std::vector<Method> class_copyMethodList(Class cls);

IMP method_getImplementation(Method method);
// Answers the implementation replaced; see ObjCMethod::setImplementation for refusals. Null method: empty IMP.
IMP method_setImplementation(Method method, IMP imp);
std::string method_getTypeEncoding(Method method);
SEL method_getName(Method method);

// Registers the runtime layer's own classes (NSObject).
void qvRegisterRuntimeClasses();
