#pragma once

#include "platform/foundation/Value.h"
#include "platform/runtime/ObjCClass.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVImageToolInfo;

// The class side every tool, filter and effect answers, and the editor's view controller as the root of the tool
// tree. Implemented by a class's metaclass; discovery asks a class through metaclass<QVImageToolProtocol>(cls),
// provided the class also declares conformance under kQVImageToolProtocol.
class QVImageToolProtocol : public ObjCClass {
public:
    // Full path of the tile icon file; nothing for no icon.
    virtual std::optional<std::string> defaultIconImagePath() const = 0;
    // Menu position key: smaller comes first.
    virtual double defaultDockedNumber() const = 0;
    virtual std::string defaultTitle() const = 0;
    virtual bool isAvailable() const = 0;
    // Child nodes, built when asked; empty for none.
    virtual std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const = 0;
    // Per-tool options as a dictionary; null for none.
    virtual Value optionalInfo() const = 0;
};

inline constexpr const char* kQVImageToolProtocol = "QVImageToolProtocol";
