/*
 * Keeps the method tables that message sends look implementations up in. The free functions take
 * one process-wide lock and then work on a class through MethodTableAccess, which does no locking
 * itself. Lookups share the lock and walk from the class up its superclasses, while adding and
 * swapping hold it exclusively. Since the lock is not recursive, code that holds it must not call
 * a function here that takes it again.
 */
#include "platform/runtime/ObjCMethod.h"

#include "platform/runtime/ObjCRuntime.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace {

// One lock for every method table and implementation slot: lookups are short and share it; changes are rare
// (registration and hook installation). Implementations are copied out and called with the lock released.
std::shared_mutex& methodLock()
{
    static auto* lock = new std::shared_mutex; // never destroyed: calls may come from static destructors
    return *lock;
}

// The nearest class wins, so an entry in a subclass hides its superclass's. A null class skips the
// loop and gives nullptr. The caller must hold the method lock.
Method findMethod(Class cls, const SEL& selector)
{
    for (Class c = cls; c; c = c->superclass()) {
        if (auto method = qv::MethodTableAccess::find(c, selector))
            return method;
    }
    return nullptr;
}

} // namespace

// The type string and signature are read from imp before it is moved into m_imp. This relies on
// m_imp being declared last, because members are initialized in declaration order.
ObjCMethod::ObjCMethod(SEL name, IMP imp, std::string types)
    : m_name(std::move(name))
    , m_types(types.empty() ? imp.typeEncoding() : std::move(types))
    , m_signature(imp.signature())
    , m_imp(std::move(imp))
{
}

IMP ObjCMethod::implementation() const
{
    std::shared_lock lock(methodLock());
    return m_imp;
}

IMP ObjCMethod::setImplementation(IMP imp)
{
    // m_signature is fixed at construction, so it can be compared before the lock is taken.
    if (!imp || imp.signature() != m_signature)
        return {};
    IMP previous;
    {
        std::unique_lock lock(methodLock());
        previous = std::exchange(m_imp, std::move(imp));
    }
    return previous;
}

// Reads the slot without locking, for callers already inside the lock;
// ObjCMethod::implementation() would lock a second time there.
IMP qv::MethodTableAccess::implementation(const ObjCMethod* method) { return method->m_imp; }

std::vector<Method> qv::MethodTableAccess::list(Class cls)
{
    std::vector<Method> list;
    for (auto& [name, method] : cls->m_methods)
        list.push_back(method.get());
    return list;
}

Method qv::MethodTableAccess::find(Class cls, const SEL& selector)
{
    auto it = cls->m_methods.find(selector);
    return it == cls->m_methods.end() ? nullptr : it->second.get();
}

// The selector must not be in the table yet: emplace would keep the old entry and destroy the new
// one, leaving the result dangling. Callers run find first under the same exclusive lock.
Method qv::MethodTableAccess::add(Class cls, const SEL& selector, IMP imp, const std::string& types)
{
    auto method = std::make_unique<ObjCMethod>(selector, std::move(imp), types);
    Method result = method.get();
    cls->m_methods.emplace(selector, std::move(method));
    return result;
}

Method class_getInstanceMethod(Class cls, const SEL& selector)
{
    std::shared_lock lock(methodLock());
    return findMethod(cls, selector);
}

bool class_addMethod(Class cls, const SEL& selector, IMP imp, const std::string& types)
{
    if (!cls || !imp || selector.empty())
        return false;
    std::unique_lock lock(methodLock());
    if (qv::MethodTableAccess::find(cls, selector))
        return false;
    qv::MethodTableAccess::add(cls, selector, std::move(imp), types);
    return true;
}

IMP class_replaceMethod(Class cls, const SEL& selector, IMP imp, const std::string& types)
{
    if (!cls || !imp || selector.empty())
        return {};
    Method own;
    {
        std::unique_lock lock(methodLock());
        own = qv::MethodTableAccess::find(cls, selector);
        if (!own) {
            qv::MethodTableAccess::add(cls, selector, std::move(imp), types);
            return {};
        }
    }
    // The lock has to be released by now, because setImplementation takes it itself. The entry
    // stays valid in between since entries are never removed.
    return own->setImplementation(std::move(imp));
}

IMP class_getMethodImplementation(Class cls, const SEL& selector)
{
    std::shared_lock lock(methodLock());
    Method method = findMethod(cls, selector);
    return method ? qv::MethodTableAccess::implementation(method) : IMP();
}

bool class_respondsToSelector(Class cls, const SEL& selector) { return class_getInstanceMethod(cls, selector); }

std::vector<Method> class_copyMethodList(Class cls)
{
    if (!cls)
        return {};
    std::shared_lock lock(methodLock());
    return qv::MethodTableAccess::list(cls);
}

IMP method_getImplementation(Method method) { return method ? method->implementation() : IMP(); }
IMP method_setImplementation(Method method, IMP imp)
{
    return method ? method->setImplementation(std::move(imp)) : IMP();
}
std::string method_getTypeEncoding(Method method) { return method ? method->typeEncoding() : std::string(); }
SEL method_getName(Method method) { return method ? method->name() : SEL(); }
