#pragma once

#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>

// A URL as a share item: a file URL holds a device path, any other URL its text. Immutable.
class NSURL : public NSObject {
    QV_OBJECT(NSURL, NSObject)
public:
    NSURL() = default;

    // A file URL for a device path; nullptr for an empty path.
    static std::shared_ptr<NSURL> fileURLWithPath(const std::string& path);
    // "file:///x" becomes a file URL of "/x"; another text needs a scheme ("https://..."); nullptr otherwise.
    static std::shared_ptr<NSURL> URLWithString(const std::string& text);

    bool isFileURL() const { return m_file; }
    // The device path of a file URL; the part after the host (or the scheme) of another URL.
    const std::string& path() const { return m_path; }
    const std::string& scheme() const { return m_scheme; }
    std::string absoluteString() const;
    // Of the path: "jpg" of "/a/b.jpg", empty without one.
    std::string pathExtension() const;
    std::string lastPathComponent() const;
    std::string description() const override { return absoluteString(); }

private:
    std::string m_scheme;
    std::string m_path;
    std::string m_text;
    bool m_file { false };
};
