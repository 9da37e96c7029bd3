#pragma once

#include "platform/runtime/IMP.h"

#include <string>
#include <typeindex>
#include <vector>

class ObjCMethod;
class ObjCClass;

namespace qv {
// The runtime's own access to method tables, for use with its method lock held.
struct MethodTableAccess {
    static ObjCMethod* find(const ObjCClass* cls, const SEL& selector);
    static ObjCMethod* add(const ObjCClass* cls, const SEL& selector, IMP imp, const std::string& types);
    static IMP implementation(const ObjCMethod* method);
    static std::vector<ObjCMethod*> list(const ObjCClass* cls);
};
} // namespace qv

// One entry of a class's method table. Entries live as long as the process and are never removed, so a Method
// stays valid once looked up. The implementation can be swapped at any time from any thread.
class ObjCMethod {
public:
    ObjCMethod(SEL name, IMP imp, std::string types);
    ObjCMethod(const ObjCMethod&) = delete;
    ObjCMethod& operator=(const ObjCMethod&) = delete;

    const SEL& name() const { return m_name; }
    const std::string& typeEncoding() const { return m_types; }
    // The C++ signature every implementation of this entry must have.
    std::type_index signature() const { return m_signature; }

    IMP implementation() const;
    // Answers the implementation it replaced; an empty IMP, and no change, for an empty implementation or one of
    // another signature (which could never be called through this entry).
    IMP setImplementation(IMP imp);

private:
    friend struct qv::MethodTableAccess;
    SEL m_name;
    std::string m_types;
    std::type_index m_signature;
    IMP m_imp;
};

using Method = ObjCMethod*;
