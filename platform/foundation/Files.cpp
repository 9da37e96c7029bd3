#include "platform/foundation/Files.h"

#include "platform/foundation/DevicePaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Owns a file descriptor; -1 when the open failed.
class UniqueFd {
public:
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    explicit operator bool() const { return m_fd >= 0; }
    int operator*() const { return m_fd; }
    // Closes now and reports whether the close succeeded (a failing close can mean lost data).
    bool reset()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd { -1 };
};

UniqueFd makeFd(int fd) { return UniqueFd(fd); }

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

} // namespace

std::optional<std::vector<uint8_t>> readFile(const std::string& devicePath)
{
    auto path = DevicePaths::resolve(devicePath);
    if (!path)
        return std::nullopt;
    auto fd = makeFd(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    struct stat info { };
    if (::fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode))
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
    const std::string folder = parentOf(*path);
    const std::string name = path->substr(path->rfind('/') == std::string::npos ? 0 : path->rfind('/') + 1);
    std::string temp = folder + "/." + name + ".XXXXXX";
    auto fd = makeFd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd)
        return false;

    // An existing file keeps its permissions; a new one is readable by all like any file the device writes.
    struct stat existing { };
    mode_t mode
        = ::stat(path->c_str(), &existing) == 0 && S_ISREG(existing.st_mode) ? (existing.st_mode & 07777) : 0644;
    bool ok = ::fchmod(*fd, mode) == 0 && writeAll(*fd, bytes.data(), bytes.size()) && ::fsync(*fd) == 0;
    ok = fd.reset() && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path->c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    if (auto dir = makeFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
        ::fsync(*dir);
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
    if (!path)
        return false;
    std::error_code error;
    if (intermediates)
        fs::create_directories(*path, error);
    else
        fs::create_directory(*path, error);
    return fs::is_directory(*path, error);
}

bool removeItem(const std::string& devicePath)
{
    auto path = DevicePaths::resolve(devicePath);
    if (!path)
        return false;
    // Wiping the whole device by a stray "/" or "" is never what a caller means.
    if (!DevicePaths::root().empty() && *path == DevicePaths::root())
        return false;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(*path, error)))
        return false;
    fs::remove_all(*path, error);
    return !error;
}

} // namespace qv
