/*
 * Turns inotify events on the photo database's folder into one callback per drained batch. The
 * constructor opens the descriptor and hands it to the main run loop, which calls readEvents; the
 * destructor takes it out again. Without a folder, a callback or a working watch, m_source stays 0
 * and nothing is ever reported.
 */
#include "hosts/photos/PhotoLibraryWatcher.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/NSString.h"
#include "platform/services/PhotoLibrary.h"

#include <cstring>
#include <string>
#include <sys/inotify.h>

namespace qv {

PhotoLibraryWatcher::PhotoLibraryWatcher(std::function<void()> changed)
    : m_changed(std::move(changed))
{
    const auto folder = DevicePaths::resolve(stringByDeletingLastPathComponent(PhotoLibrary::kDatabasePath));
    if (!folder || !m_changed)
        return;
    m_fd = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // The database and its write-ahead log are written in place or replaced; both show up as one of these.
    if (!m_fd
        || ::inotify_add_watch(*m_fd, folder->c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
        m_fd.reset();
        return;
    }
    m_source = RunLoop::main().addFileDescriptor(*m_fd, [this](int fd) { readEvents(fd); });
}

PhotoLibraryWatcher::~PhotoLibraryWatcher()
{
    // The source goes first: its handler uses this object, and m_fd is destroyed only after this
    // body.
    if (m_source)
        RunLoop::main().removeFileDescriptor(m_source);
}

void PhotoLibraryWatcher::readEvents(int fd)
{
    const std::string database = lastPathComponent(PhotoLibrary::kDatabasePath);
    bool written = false;
    alignas(inotify_event) char buffer[16 * 1024];
    // The descriptor is non-blocking, so this drains what is queued and a burst of writes ends in
    // one call.
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof(inotify_event);
            // Photos.sqlite, Photos.sqlite-wal, Photos.sqlite-journal; not the shared-memory index readers touch.
            if (event.len > 0 && std::strncmp(name, database.c_str(), database.size()) == 0
                && !std::string_view(name).ends_with("-shm"))
                written = true;
            // len counts the name's padding too: a 16-byte header with len 32 moves on by 48
            // bytes.
            offset += ssize_t(sizeof(inotify_event) + event.len);
        }
    }
    if (written)
        m_changed();
}

} // namespace qv
