#pragma once

#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>

// A text as an object, for the places that hold objects of any kind (share-sheet items, pasteboard items). The
// runtime knows it as NSString.
class NSStringObject : public NSObject {
    QV_OBJECT_NAMED(NSStringObject, "NSString", NSObject)
public:
    NSStringObject() = default;
    explicit NSStringObject(std::string text)
        : m_text(std::move(text))
    {
    }
    static std::shared_ptr<NSStringObject> stringWithString(std::string text)
    {
        return std::make_shared<NSStringObject>(std::move(text));
    }

    const std::string& string() const { return m_text; }
    std::string description() const override { return m_text; }

private:
    std::string m_text;
};
