#pragma once

#include "platform/runtime/NSObject.h"
#include "platform/runtime/ObjCMethod.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A class object. Class methods that subclasses override and callers dispatch on a class are virtual members of a
// subclass of ObjCClass (the metaclass); instances are made by the factory given at registration.
class ObjCClass {
public:
    using Factory = std::function<std::shared_ptr<NSObject>()>;

    ObjCClass() = default;
    ObjCClass(const ObjCClass&) = delete;
    ObjCClass& operator=(const ObjCClass&) = delete;
    virtual ~ObjCClass() = default;

    const std::string& name() const { return m_name; }
    Class superclass() const { return m_superclass; }
    const std::vector<std::string>& protocols() const { return m_protocols; }

    // YES for the class itself and for every class whose superclass chain reaches it.
    bool isSubclassOfClass(Class other) const;
    // Conformance is inherited from superclasses.
    bool conformsToProtocol(const std::string& protocol) const;
    // [[cls alloc] init]: nullptr for a class without a factory (an abstract one).
    std::shared_ptr<NSObject> createInstance() const;
    // Whether instances answer the selector (own table or a superclass's).
    bool instancesRespondToSelector(const SEL& selector) const;

private:
    friend class ObjCRuntime;
    friend struct qv::MethodTableAccess;
    std::string m_name;
    Class m_superclass { nullptr };
    std::vector<std::string> m_protocols;
    Factory m_factory;
    // This class's own methods; guarded by the runtime's method lock, entries never removed.
    mutable std::map<SEL, std::unique_ptr<ObjCMethod>, std::less<>> m_methods;
};

// Metaclass access: the class object of a registered class seen through its metaclass type, or nullptr.
template<class Meta> const Meta* metaclass(Class cls) { return dynamic_cast<const Meta*>(cls); }
