#pragma once

#include "editor/framework/QVImageToolProtocol.h"
#include "platform/runtime/NSObject.h"

#include <memory>

class UIImage;

// The abstract root of the filters. Filters are classes, found by the same discovery as tools; the root itself is
// never offered.
class QVFilterBase : public NSObject {
    QV_OBJECT(QVFilterBase, NSObject)
};

// The class side every filter answers. The filter tool reaches a filter only through applyFilter, and only on
// classes that declare kQVFilterBaseProtocol.
class QVFilterBaseClass : public QVImageToolProtocol {
public:
    // Filters have no icon file: their tiles show rendered previews.
    std::optional<std::string> defaultIconImagePath() const override { return std::nullopt; }
    double defaultDockedNumber() const override { return 0; }
    std::string defaultTitle() const override { return "QVFilterBase"; }
    bool isAvailable() const override { return false; }
    std::vector<std::shared_ptr<QVImageToolInfo>> subtools() const override { return {}; }
    Value optionalInfo() const override { return {}; }

    // A new image through the filter; the root answers the image itself. Safe on any thread.
    virtual std::shared_ptr<UIImage> applyFilter(const std::shared_ptr<UIImage>& image) const { return image; }
};

inline constexpr const char* kQVFilterBaseProtocol = "QVFilterBaseProtocol";
