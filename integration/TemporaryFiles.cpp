/*
 * Keeps a process-wide, locked set of folded paths, so that only files recorded in this process
 * can be deleted through it.
 */
#include "integration/TemporaryFiles.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"

#include <mutex>
#include <set>

namespace qv {

namespace {

struct Registry {
    std::mutex mutex;
    std::set<std::string> files;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Compared in folded form, so "/tmp/./x.jpg" is the recorded "/tmp/x.jpg" and "/tmp/../x" is not.
std::string folded(const std::string& path) { return DevicePaths::normalize(path).value_or(std::string()); }

} // namespace

std::string temporaryDirectory()
{
    createDirectory("/tmp", true);
    // The trailing slash lets callers append a bare file name.
    return "/tmp/";
}

void recordTemporaryFile(const std::string& devicePath)
{
    auto path = folded(devicePath);
    // A path that cannot be folded is not recorded.
    if (path.empty())
        return;
    std::lock_guard lock(registry().mutex);
    registry().files.insert(path);
}

bool isRecordedTemporaryFile(const std::string& devicePath)
{
    auto path = folded(devicePath);
    std::lock_guard lock(registry().mutex);
    return !path.empty() && registry().files.count(path) > 0;
}

bool removeRecordedTemporaryFile(const std::string& devicePath)
{
    auto path = folded(devicePath);
    {
        std::lock_guard lock(registry().mutex);
        // Erasing the entry under the lock claims the file, so of two simultaneous callers only
        // one goes on to delete it. The entry stays erased even if the deletion fails.
        if (path.empty() || registry().files.erase(path) == 0)
            return false;
    }
    return removeItem(path);
}

} // namespace qv
