#pragma once

#include <string>

namespace qv {

// Maps a library from the device root into the process for good, as the device's loaders did: its load-time
// constructors run now, and it is never unloaded (hooks and classes point into it). Refuses a file whose real
// path (after links) lies outside the device root.
class LibraryLoader {
public:
    // False with the reason (missing, outside the root, the dynamic loader's message).
    static bool load(const std::string& devicePath, std::string& error);
};

} // namespace qv
