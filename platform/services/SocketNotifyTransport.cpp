#include "platform/services/SocketNotifyTransport.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qv {

namespace {

constexpr std::string_view kSocketSuffix = ".sock";
// One readable turn takes at most this many datagrams, so a flood cannot starve the rest of the loop.
constexpr int kMaxDatagramsPerTurn = 256;

// Calls `use` with the address of the socket file `name` in an open folder. The folder is reached through its
// descriptor under /proc: the address stays short however deep the device root is, and it names exactly the folder
// that was opened inside the root, whatever links were swapped in meanwhile.
template<class Use> bool withAddress(int folder, const std::string& name, Use use)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return use(reinterpret_cast<const sockaddr*>(&address), socklen_t(sizeof address));
}

bool isSocketFile(int folder, const std::string& name)
{
    struct stat info { };
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(info.st_mode);
}

std::atomic<unsigned> g_socketCounter { 0 };

} // namespace

SocketNotifyTransport::SocketNotifyTransport(std::string folder, Deliver deliver)
    : m_folder(std::move(folder))
    , m_deliver(std::move(deliver))
{
    if (!m_deliver)
        m_deliver = [](const std::string& name) { DarwinNotifyCenter::shared().deliver(name); };
}

SocketNotifyTransport::~SocketNotifyTransport()
{
    std::lock_guard lock(m_mutex);
    closeSocketLocked();
}

bool SocketNotifyTransport::isValidName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (unsigned char c : name) {
        if (c <= 0x20 || c >= 0x7f)
            return false;
    }
    return true;
}

void SocketNotifyTransport::post(const std::string& name)
{
    if (!send(name))
        NSLog("Darwin notify: could not post a notification (%zu bytes)", name.size());
}

bool SocketNotifyTransport::send(const std::string& name)
{
    if (!isValidName(name))
        return false;
    const auto folder = openDeviceFolder(m_folder);
    if (!folder)
        return !fileExists(m_folder); // no folder: nobody observes anything yet
    UniqueFd sender(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!sender)
        return false;
    for (const auto& entry : contentsOfDirectory(m_folder)) {
        if (!hasSuffix(entry, kSocketSuffix))
            continue;
        int error = 0;
        const bool reached = withAddress(*folder, entry, [&](const sockaddr* address, socklen_t length) {
            if (::sendto(*sender, name.data(), name.size(), MSG_DONTWAIT | MSG_NOSIGNAL, address, length) >= 0)
                return true;
            error = errno;
            return false;
        });
        // Nobody is bound to the socket any more: its process ended without cleaning up.
        if (!reached && error == ECONNREFUSED && isSocketFile(*folder, entry))
            ::unlinkat(*folder, entry.c_str(), 0);
        // EAGAIN (a receiver that stopped reading) drops the post for that receiver only.
    }
    return true;
}

void SocketNotifyTransport::startObserving(const std::string& name)
{
    if (!isValidName(name))
        return;
    std::lock_guard lock(m_mutex);
    m_observed.insert(name);
    if (m_fd < 0 && !openSocketLocked())
        NSLog("Darwin notify: cannot listen in %s", m_folder.c_str());
}

void SocketNotifyTransport::stopObserving(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_observed.erase(name);
    if (m_observed.empty())
        closeSocketLocked();
}

std::string SocketNotifyTransport::socketPath() const
{
    std::lock_guard lock(m_mutex);
    return m_socketPath;
}

bool SocketNotifyTransport::openSocketLocked()
{
    if (!createDirectory(m_folder, true))
        return false;
    auto folder = openDeviceFolder(m_folder);
    const auto folderPath = DevicePaths::resolve(m_folder);
    if (!folder || !folderPath)
        return false;
    UniqueFd fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return false;
    const std::string name = std::to_string(::getpid()) + "-" + std::to_string(g_socketCounter.fetch_add(1) + 1)
        + std::string(kSocketSuffix);
    // A file of that name belongs to an earlier process that had our pid.
    if (isSocketFile(*folder, name))
        ::unlinkat(*folder, name.c_str(), 0);
    const bool bound = withAddress(
        *folder, name, [&](const sockaddr* address, socklen_t length) { return ::bind(*fd, address, length) == 0; });
    if (!bound)
        return false;
    m_fd = fd.release();
    m_folderFd = std::move(folder);
    m_socketName = name;
    m_socketPath = *folderPath + "/" + name;
    m_source = RunLoop::main().addFileDescriptor(m_fd, [this](int readable) { readAvailable(readable); });
    return true;
}

void SocketNotifyTransport::closeSocketLocked()
{
    if (m_fd < 0)
        return;
    RunLoop::main().removeFileDescriptor(m_source);
    ::close(m_fd);
    ::unlinkat(*m_folderFd, m_socketName.c_str(), 0);
    m_fd = -1;
    m_source = 0;
    m_folderFd.reset();
    m_socketName.clear();
    m_socketPath.clear();
}

void SocketNotifyTransport::readAvailable(int fd)
{
    std::vector<std::string> names;
    char buffer[kMaxNameLength + 1];
    for (int i = 0; i < kMaxDatagramsPerTurn; ++i) {
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (received < 0)
            break;
        // Oversized datagrams arrive truncated to the buffer and are refused with the other malformed ones.
        std::string name(buffer, size_t(received));
        if (!isValidName(name))
            continue;
        std::lock_guard lock(m_mutex);
        if (m_observed.count(name))
            names.push_back(std::move(name));
    }
    for (const auto& name : names)
        m_deliver(name);
}

void useCrossProcessDarwinNotify(const std::string& folder)
{
    DarwinNotifyCenter::shared().setTransport(std::make_unique<SocketNotifyTransport>(folder));
}

} // namespace qv
