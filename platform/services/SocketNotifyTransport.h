#pragma once

#include "platform/foundation/DarwinNotifyCenter.h"
#include "platform/foundation/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace qv {

// Darwin notify across processes: every observing process binds one datagram socket in a shared folder under the
// device root; a post sends the name to every socket there. Received names are handed to the deliver function on
// the main run loop (the run loop watches the socket), so delivery always happens on the main thread, and a
// process may add observers before its loop starts: datagrams wait in the socket until the loop runs.
class SocketNotifyTransport final : public NotifyTransport {
public:
    static constexpr std::string_view kDefaultFolder = "/var/run/notify";
    // Longer names are refused: a datagram must carry the whole name, and no real name comes near this.
    static constexpr size_t kMaxNameLength = 512;

    using Deliver = std::function<void(const std::string& name)>;
    // `folder` is a device path. The default delivery goes to the process's DarwinNotifyCenter.
    explicit SocketNotifyTransport(std::string folder = std::string(kDefaultFolder), Deliver deliver = {});
    ~SocketNotifyTransport() override;
    SocketNotifyTransport(const SocketNotifyTransport&) = delete;
    SocketNotifyTransport& operator=(const SocketNotifyTransport&) = delete;

    void post(const std::string& name) override;
    void startObserving(const std::string& name) override;
    void stopObserving(const std::string& name) override;

    // Sends to every socket in the folder; false for an invalid name or a folder that cannot be read. Sockets of
    // processes that are gone are removed on the way.
    bool send(const std::string& name);
    // Printable ASCII without spaces, 1 to kMaxNameLength bytes.
    static bool isValidName(const std::string& name);

    // The real path of this process's socket, empty until something is observed (or when binding failed).
    std::string socketPath() const;

private:
    bool openSocketLocked();
    void closeSocketLocked();
    void readAvailable(int fd);

    std::string m_folder;
    Deliver m_deliver;
    mutable std::mutex m_mutex;
    std::set<std::string> m_observed;
    int m_fd { -1 };
    uint64_t m_source { 0 };
    // The folder the socket was bound in, opened inside the device root, and the socket's name there.
    UniqueFd m_folderFd;
    std::string m_socketName;
    std::string m_socketPath;
};

// Puts the cross-process transport under the process's DarwinNotifyCenter, at the current device root. Hosts call
// it once the root is set.
void useCrossProcessDarwinNotify(const std::string& folder = std::string(SocketNotifyTransport::kDefaultFolder));

} // namespace qv
