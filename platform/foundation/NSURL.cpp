/*
 * Builds URLs from a device path or from text, splitting them once at creation so the accessors
 * work from stored fields. File text ends in the same factory as a plain path; other URLs keep
 * their whole text beside the extracted path.
 */
#include "platform/foundation/NSURL.h"

#include "platform/foundation/NSString.h"

#include <cctype>

std::shared_ptr<NSURL> NSURL::fileURLWithPath(const std::string& path)
{
    if (path.empty())
        return nullptr;
    auto url = std::make_shared<NSURL>();
    url->m_file = true;
    url->m_scheme = "file";
    url->m_path = path;
    return url;
}

std::shared_ptr<NSURL> NSURL::URLWithString(const std::string& text)
{
    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return nullptr;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return nullptr;
        scheme += static_cast<char>(std::tolower(c));
    }
    std::string rest = text.substr(colon + 1);
    if (scheme == "file") {
        if (qv::hasPrefix(rest, "//"))
            rest = rest.substr(2);
        // Anything before the first slash is dropped: "//localhost/a" gives "/a".
        auto slash = rest.find('/');
        return slash == std::string::npos ? nullptr : fileURLWithPath(rest.substr(slash));
    }
    auto url = std::make_shared<NSURL>();
    url->m_scheme = scheme;
    url->m_text = text;
    if (qv::hasPrefix(rest, "//")) {
        auto slash = rest.find('/', 2);
        url->m_path = slash == std::string::npos ? std::string() : rest.substr(slash);
    } else {
        url->m_path = rest;
    }
    auto query = url->m_path.find_first_of("?#");
    if (query != std::string::npos)
        url->m_path.resize(query);
    return url;
}

// A file URL leaves m_text empty, so its string is rebuilt from the path.
std::string NSURL::absoluteString() const { return m_file ? "file://" + m_path : m_text; }

std::string NSURL::pathExtension() const { return qv::pathExtension(m_path); }

std::string NSURL::lastPathComponent() const { return qv::lastPathComponent(m_path); }
