#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace qv {

// The one way to change a preferences property list that several processes share (the settings pane, the library
// in every host, the device command). A change is a read-modify-write of the whole dictionary: without a lock two
// overlapping writers both read the old file and the later rename drops the other's key. Every update therefore
// holds an exclusive lock on a side file next to the preferences file ("<file>.lock", which is never renamed, so
// all writers lock the same inode) from the read to the atomic replace. Threads of one process exclude each other
// the same way, since each update opens the side file anew.
class PreferencesWriter {
public:
    enum class Result {
        // The file now holds the change.
        Written,
        // The change asked for no write.
        Unchanged,
        // The file exists but is not a readable dictionary; it was kept as it is.
        Unreadable,
        // Nothing was written: the path lies outside the device root, the lock could not be taken, or the write
        // failed (the old file is untouched).
        Failed,
    };

    // Edits the dictionary in place; answers whether there is anything to write.
    using Change = std::function<bool(Value& dictionary)>;
    // Replace is for a person's explicit request to start the file afresh; no writer of the system asks for it.
    enum class UnreadableFile { Keep, Replace };

    // Reads the file under the lock (absent reads as an empty dictionary), applies the change and replaces the
    // file atomically, making its folder when needed. A file that cannot be read is kept unless asked otherwise:
    // it may hold settings a newer build wrote.
    static Result update(
        const std::string& devicePath, const Change& change, UnreadableFile unreadable = UnreadableFile::Keep);
    // Stores one value under a key (a null value removes it).
    static Result setValue(const std::string& devicePath, const std::string& key, Value value);

    static std::string lockPathFor(const std::string& devicePath) { return devicePath + ".lock"; }
    // How long an update waits for another writer before it gives up.
    static constexpr double kLockTimeoutSeconds = 5;
};

} // namespace qv
