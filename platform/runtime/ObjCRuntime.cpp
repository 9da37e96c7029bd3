/*
 * Holds the registry of class objects and answers questions about an object's class. Registration
 * passes through add, which fills in a class object, takes ownership of it and indexes it by name.
 * Instances made by createInstance are tagged with their class, and the kind and protocol checks
 * then follow superclass pointers from that tag. The registry has its own mutex, separate from the
 * one guarding method tables.
 */
#include "platform/runtime/ObjCRuntime.h"

#include <cstdio>
#include <mutex>

// A null class on either side answers false.
bool NSObject::isKindOfClass(Class cls) const
{
    Class mine = getClass();
    return cls && mine && mine->isSubclassOfClass(cls);
}

bool NSObject::conformsToProtocol(const std::string& protocol) const
{
    Class mine = getClass();
    return mine && mine->conformsToProtocol(protocol);
}

bool NSObject::respondsToSelector(const std::string& selector) const
{
    return class_respondsToSelector(getClass(), selector);
}

std::string NSObject::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    Class mine = getClass();
    return "<" + (mine ? mine->name() : std::string("NSObject")) + ": " + address + ">";
}

bool ObjCClass::isSubclassOfClass(Class other) const
{
    for (Class c = this; c; c = c->m_superclass) {
        if (c == other)
            return true;
    }
    return false;
}

bool ObjCClass::conformsToProtocol(const std::string& protocol) const
{
    for (Class c = this; c; c = c->m_superclass) {
        for (auto& p : c->m_protocols) {
            if (p == protocol)
                return true;
        }
    }
    return false;
}

std::shared_ptr<NSObject> ObjCClass::createInstance() const
{
    if (!m_factory)
        return nullptr;
    auto object = m_factory();
    // The tag is set after the factory has run. A class from allocateSubclass shares its
    // superclass's factory, so this assignment is what makes the new object belong to the
    // subclass.
    if (object)
        object->m_isa = this;
    return object;
}

bool ObjCClass::instancesRespondToSelector(const SEL& selector) const
{
    return class_respondsToSelector(this, selector);
}

ObjCRuntime& ObjCRuntime::shared()
{
    // Never destroyed: class objects outlive every instance, including those freed by static destructors.
    static ObjCRuntime* runtime = new ObjCRuntime;
    return *runtime;
}

Class ObjCRuntime::add(std::unique_ptr<ObjCClass> cls, const std::string& name, Class superclass,
    std::vector<std::string> protocols, ObjCClass::Factory factory)
{
    if (name.empty())
        return nullptr;
    std::unique_lock lock(m_mutex);
    // The check and the insertion happen under one exclusive lock, so two threads cannot both
    // register the same name. On refusal the passed class object is destroyed.
    if (m_byName.count(name))
        return nullptr;
    cls->m_name = name;
    cls->m_superclass = superclass;
    cls->m_protocols = std::move(protocols);
    cls->m_factory = std::move(factory);
    // Taken before ownership moves into the list. The pointer stays good when the vector grows,
    // because only the unique_ptrs are relocated.
    Class result = cls.get();
    m_byName.emplace(name, result);
    m_classes.push_back(std::move(cls));
    return result;
}

Class ObjCRuntime::classNamed(const std::string& name) const
{
    std::shared_lock lock(m_mutex);
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

std::vector<Class> ObjCRuntime::classList() const
{
    std::shared_lock lock(m_mutex);
    std::vector<Class> list;
    list.reserve(m_classes.size());
    for (auto& c : m_classes)
        list.push_back(c.get());
    return list;
}

Class NSClassFromString(const std::string& name) { return ObjCRuntime::shared().classNamed(name); }
Class objc_getClass(const std::string& name) { return ObjCRuntime::shared().classNamed(name); }
std::string NSStringFromClass(Class cls) { return cls ? cls->name() : std::string(); }
Class class_getSuperclass(Class cls) { return cls ? cls->superclass() : nullptr; }
std::vector<Class> objc_getClassList() { return ObjCRuntime::shared().classList(); }

// Has to run before classes whose declared parent is NSObject are registered, as registerClass
// answers nullptr while the parent has no class object.
void qvRegisterRuntimeClasses() { ObjCRuntime::shared().registerClass<NSObject>(); }
