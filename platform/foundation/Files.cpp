#include "platform/foundation/Files.h"

#include "platform/foundation/DevicePaths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

struct DirCloser {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string parentOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether an open folder lies in the device root, found by climbing its parents until the root (inside) or the top
// of the file system (outside).
bool isInsideRoot(int folder, const struct stat& root)
{
    UniqueFd current(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info { };
    for (int level = 0; current && level < 4096; ++level) {
        if (::fstat(*current, &info) != 0)
            return false;
        if (sameFile(info, root))
            return true;
        UniqueFd parent(::openat(*current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat parentInfo { };
        if (!parent || ::fstat(*parent, &parentInfo) != 0 || sameFile(parentInfo, info))
            return false;
        current = std::move(parent);
    }
    return false;
}

// Opens the next folder down. A symbolic link is followed only when it leads to a folder inside the root.
UniqueFd openChild(int folder, const std::string& name, const struct stat& root)
{
    UniqueFd child(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child || (errno != ELOOP && errno != ENOTDIR))
        return child;
    child = UniqueFd(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return child && isInsideRoot(*child, root) ? std::move(child) : UniqueFd();
}

enum class Create { Nothing, Last, All };

// Opens a folder by walking down from the device root one name at a time, so that no symbolic link can lead a
// writer out of the root (links that stay inside are followed), optionally making missing folders on the way.
// Without a device root the path is opened as it is.
UniqueFd openFolder(const std::string& realPath, Create create)
{
    const std::string base = DevicePaths::root();
    if (base.empty()) {
        if (create != Create::Nothing) {
            std::error_code error;
            if (create == Create::All)
                fs::create_directories(realPath, error);
            else
                fs::create_directory(realPath, error);
        }
        return UniqueFd(::open(realPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (create == Create::All) {
        // The root itself may not exist yet (a fresh device); making it is the caller's intent.
        std::error_code error;
        fs::create_directories(base, error);
    }
    UniqueFd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat root { };
    if (!folder || ::fstat(*folder, &root) != 0)
        return UniqueFd();
    const std::string inside = realPath.size() > base.size() ? realPath.substr(base == "/" ? 0 : base.size()) : "";
    std::vector<std::string> names;
    for (size_t start = 0; start < inside.size();) {
        size_t end = inside.find('/', start);
        if (end == std::string::npos)
            end = inside.size();
        if (end > start)
            names.push_back(inside.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const bool make = create == Create::All || (create == Create::Last && i + 1 == names.size());
        if (make && ::mkdirat(*folder, names[i].c_str(), 0755) != 0 && errno != EEXIST)
            return UniqueFd();
        folder = openChild(*folder, names[i], root);
        if (!folder)
            return UniqueFd();
    }
    return folder;
}

// Removes an entry of an open folder without following any symbolic link; folders with everything in them.
bool removeEntry(int folder, const std::string& name, int depth)
{
    struct stat info { };
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(folder, name.c_str(), 0) == 0;
    if (depth > 1024)
        return false;
    UniqueFd child(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child)
        return false;
    std::vector<std::string> entries;
    {
        UniqueFd copy(::dup(*child));
        std::unique_ptr<DIR, DirCloser> listing(copy ? ::fdopendir(*copy) : nullptr);
        if (!listing)
            return false;
        copy.release(); // the listing owns it now
        while (const dirent* entry = ::readdir(listing.get())) {
            const std::string entryName = entry->d_name;
            if (entryName != "." && entryName != "..")
                entries.push_back(entryName);
        }
    }
    bool ok = true;
    for (const auto& entry : entries)
        ok = removeEntry(*child, entry, depth + 1) && ok;
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && ok;
}

// A fresh file beside `name` in an open folder, created exclusively and never through a link.
UniqueFd createTemporary(int folder, const std::string& name, std::string& temporaryName)
{
    static std::atomic<unsigned> counter { 0 };
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x%04x", random(), counter.fetch_add(1) & 0xFFFF);
        temporaryName = "." + name + suffix;
        UniqueFd fd(
            ::openat(folder, temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd || errno != EEXIST)
            return fd;
    }
    return UniqueFd();
}

} // namespace

std::optional<std::vector<uint8_t>> readFile(const std::string& devicePath)
{
    auto path = DevicePaths::resolve(devicePath);
    if (!path)
        return std::nullopt;
    // Only regular files: a FIFO or a device at the path would block the open or the read for ever. The open does
    // not block whatever is there by then, and the type is checked again on what was opened.
    struct stat info { };
    if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    UniqueFd fd(::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd || ::fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(std::max<off_t>(info.st_size, 0)));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(*fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

std::optional<std::string> readTextFile(const std::string& devicePath)
{
    auto bytes = readFile(devicePath);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool writeFileAtomically(const std::string& devicePath, const std::vector<uint8_t>& bytes)
{
    auto path = DevicePaths::resolve(devicePath);
    if (!path || *path == DevicePaths::root())
        return false;
    const std::string name = nameOf(*path);
    auto folder = openFolder(parentOf(*path), Create::Nothing);
    if (!folder || name.empty() || name == "." || name == "..")
        return false;
    std::string temporary;
    auto fd = createTemporary(*folder, name, temporary);
    if (!fd)
        return false;

    // An existing file keeps its permissions; a new one is readable by all like any file the device writes.
    struct stat existing { };
    mode_t mode = ::fstatat(*folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode)
        ? (existing.st_mode & 07777)
        : 0644;
    bool ok = ::fchmod(*fd, mode) == 0 && writeAll(*fd, bytes.data(), bytes.size()) && ::fsync(*fd) == 0;
    ok = fd.reset() && ok;
    // The rename replaces a symbolic link at the target itself rather than writing where it points.
    if (ok)
        ok = ::renameat(*folder, temporary.c_str(), *folder, name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(*folder, temporary.c_str(), 0);
        return false;
    }
    // Make the rename itself durable.
    ::fsync(*folder);
    return true;
}

bool writeFileAtomically(const std::string& devicePath, const std::string& text)
{
    return writeFileAtomically(devicePath, std::vector<uint8_t>(text.begin(), text.end()));
}

bool fileExists(const std::string& devicePath)
{
    auto path = DevicePaths::resolve(devicePath);
    std::error_code error;
    return path && fs::exists(*path, error);
}

bool isDirectory(const std::string& devicePath)
{
    auto path = DevicePaths::resolve(devicePath);
    std::error_code error;
    return path && fs::is_directory(*path, error);
}

std::vector<std::string> contentsOfDirectory(const std::string& devicePath)
{
    std::vector<std::string> names;
    auto path = DevicePaths::resolve(devicePath);
    if (!path)
        return names;
    std::error_code error;
    fs::directory_iterator it(*path, error);
    if (error)
        return names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool createDirectory(const std::string& devicePath, bool intermediates)
{
    auto path = DevicePaths::resolve(devicePath);
    return path && openFolder(*path, intermediates ? Create::All : Create::Last);
}

bool removeItem(const std::string& devicePath)
{
    auto path = DevicePaths::resolve(devicePath);
    if (!path)
        return false;
    // Wiping the whole device by a stray "/" or "" is never what a caller means.
    if (!DevicePaths::root().empty() && *path == DevicePaths::root())
        return false;
    const std::string name = nameOf(*path);
    auto folder = openFolder(parentOf(*path), Create::Nothing);
    return folder && !name.empty() && name != "." && name != ".." && removeEntry(*folder, name, 0);
}

UniqueFd openDeviceFolder(const std::string& devicePath)
{
    auto path = DevicePaths::resolve(devicePath);
    return path ? openFolder(*path, Create::Nothing) : UniqueFd();
}

} // namespace qv
