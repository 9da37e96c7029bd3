#include "platform/foundation/PreferencesWriter.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace qv {

namespace {

// The side file, locked exclusively; an invalid descriptor when the lock could not be had in time.
UniqueFd lockSideFile(const std::string& devicePath)
{
    // The lock is made in place, so its folder is reached the way every writer reaches one: never through a link
    // out of the device root.
    const std::string lockPath = PreferencesWriter::lockPathFor(devicePath);
    const UniqueFd folder = openDeviceFolder(stringByDeletingLastPathComponent(lockPath));
    if (!folder)
        return {};
    UniqueFd fd(
        ::openat(folder.get(), lastPathComponent(lockPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd)
        return {};
    // Writers hold the lock for one read and one write; a holder that takes seconds is stuck, and a settings
    // change must not hang the screen behind it.
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::duration<double>(PreferencesWriter::kLockTimeoutSeconds);
    auto pause = std::chrono::microseconds(200);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return {};
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    return fd;
}

} // namespace

PreferencesWriter::Result PreferencesWriter::update(
    const std::string& devicePath, const Change& change, UnreadableFile unreadable)
{
    const std::string folder = stringByDeletingLastPathComponent(devicePath);
    if (!DevicePaths::resolve(devicePath) || (!folder.empty() && !createDirectory(folder, true))) {
        NSLog("Preferences: %s cannot be written", devicePath.c_str());
        return Result::Failed;
    }
    const UniqueFd lock = lockSideFile(devicePath);
    if (!lock) {
        NSLog("Preferences: %s is locked by another writer; the change is not saved", devicePath.c_str());
        return Result::Failed;
    }
    Value dictionary = Value::dictionary();
    if (fileExists(devicePath)) {
        if (auto existing = dictionaryWithContentsOfFile(devicePath)) {
            dictionary = std::move(*existing);
        } else if (unreadable == UnreadableFile::Keep) {
            NSLog("Preferences: %s cannot be read; it is kept and the change is not saved", devicePath.c_str());
            return Result::Unreadable;
        }
    }
    if (change && !change(dictionary))
        return Result::Unchanged;
    if (!dictionary.isDictionary() || !writeToFile(dictionary, devicePath)) {
        NSLog("Preferences: %s could not be written", devicePath.c_str());
        return Result::Failed;
    }
    return Result::Written;
}

PreferencesWriter::Result PreferencesWriter::setValue(
    const std::string& devicePath, const std::string& key, Value value)
{
    return update(devicePath, [&](Value& dictionary) {
        if (value.isNull())
            dictionary.remove(key);
        else
            dictionary.set(key, std::move(value));
        return true;
    });
}

} // namespace qv
