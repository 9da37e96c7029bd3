#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UniqueFd.h"

#include <functional>

namespace qv {

// Tells the Photos app that the photo library's database was written, by this process or any other (a save of the
// editor, `quillora library import`): the database's folder is watched with inotify from the main run loop, so the
// news arrives in the same turn of the loop as the write's own completion would.
class PhotoLibraryWatcher {
public:
    // `changed` runs on the main run loop, at most once per batch of writes.
    explicit PhotoLibraryWatcher(std::function<void()> changed);
    ~PhotoLibraryWatcher();
    PhotoLibraryWatcher(const PhotoLibraryWatcher&) = delete;
    PhotoLibraryWatcher& operator=(const PhotoLibraryWatcher&) = delete;

    // False when the folder could not be watched (the app then shows the library as it was at start).
    bool isWatching() const { return m_source != 0; }

private:
    void readEvents(int fd);

    std::function<void()> m_changed;
    UniqueFd m_fd;
    RunLoop::SourceId m_source { 0 };
};

} // namespace qv
