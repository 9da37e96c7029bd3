#pragma once

#include "editor/framework/QVImageToolProtocol.h"
#include "platform/runtime/NSObject.h"

// The abstract root of the filters. Filters are classes, found by the same discovery as tools; the root itself is
// never offered.
class QVFilterBase : public NSObject {
    QV_OBJECT(QVFilterBase, NSObject)
};

class QVFilterBaseClass : public QVImageToolProtocol {
public:
    // Filters have no icon file: their tiles show rendered previews.
    std::optional<std::string> defaultIconImagePath() const override { return std::nullopt; }
    double defaultDockedNumber() const override { return 0; }
    std::string defaultTitle() const override { return "QVFilterBase"; }
    bool isAvailable() const override { return false; }
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override { return {}; }
    Value optionalInfo() const override { return {}; }
};

inline constexpr const char* kQVFilterBaseProtocol = "QVFilterBaseProtocol";
