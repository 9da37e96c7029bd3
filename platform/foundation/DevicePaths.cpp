/*
 * Translates between device paths and real paths under one process-wide root. Both directions go
 * through normalize(), which works on the text alone and does not consult the file system. The
 * root is stored in normalized form where possible, so that the prefix comparison in
 * devicePathForRealPath() works.
 */
#include "platform/foundation/DevicePaths.h"

#include <filesystem>
#include <mutex>
#include <vector>

namespace {

std::mutex& rootMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& rootStorage()
{
    // Allocated once and not freed, so no static destructor runs on it.
    static std::string* root = new std::string;
    return *root;
}

} // namespace

std::optional<std::string> DevicePaths::normalize(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    const bool absolute = path.front() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // "/a/./b//../c" becomes "/a/c": empty and "." parts are skipped, and ".." removes b. "a/.."
    // leaves nothing and becomes ".", while "/.." is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            result += '/';
        result += parts[i];
    }
    if (result.empty())
        result = ".";
    return result;
}

void DevicePaths::setRoot(const std::string& realDirectory)
{
    std::string root;
    if (!realDirectory.empty()) {
        std::error_code error;
        auto absolute = std::filesystem::absolute(realDirectory, error);
        root = normalize(error ? realDirectory : absolute.string()).value_or(realDirectory);
        // A normalized root has no trailing slash except "/" itself, so this matters when the
        // unnormalized text was used as a fallback.
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
    }
    std::lock_guard lock(rootMutex());
    rootStorage() = root;
}

std::string DevicePaths::root()
{
    std::lock_guard lock(rootMutex());
    return rootStorage();
}

std::optional<std::string> DevicePaths::resolve(const std::string& devicePath)
{
    // Works on one copy of the root, so a concurrent setRoot() cannot change it midway.
    const std::string base = root();
    if (base.empty()) {
        if (devicePath.empty() || devicePath.find('\0') != std::string::npos)
            return std::nullopt;
        return devicePath;
    }
    // Device paths are all relative to the root, whether written with a leading slash or not.
    auto inside = normalize(devicePath.empty() || devicePath.front() == '/' ? devicePath : "/" + devicePath);
    if (!inside)
        return std::nullopt;
    if (*inside == "/")
        return base;
    // Appending to a root of "/" would double the slash.
    return base == "/" ? *inside : base + *inside;
}

std::optional<std::string> DevicePaths::devicePathForRealPath(const std::string& realPath)
{
    const std::string base = root();
    auto path = normalize(realPath);
    if (!path)
        return std::nullopt;
    if (base.empty())
        return path;
    if (*path == base)
        return std::string("/");
    if (base == "/")
        return path->front() == '/' ? path : std::nullopt;
    // The character after the prefix must be a slash: with root "/srv/root", "/srv/root/Library"
    // gives "/Library", but "/srv/root2/a" is outside.
    if (path->size() > base.size() && path->compare(0, base.size(), base) == 0 && (*path)[base.size()] == '/')
        return path->substr(base.size());
    return std::nullopt;
}
