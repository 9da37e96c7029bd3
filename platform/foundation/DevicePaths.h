#pragma once

#include <optional>
#include <string>

// Maps the device's absolute paths ("/Library/...", "/User/Library/...", "/var/...") into one real directory, the
// device root. System code keeps the design's literal paths; only this class knows where they really live.
// Thread-safe.
class DevicePaths {
public:
    // An empty root means paths are used as they are. A relative root is made absolute now.
    static void setRoot(const std::string& realDirectory);
    static std::string root();

    // The real path of a device path, "." and ".." folded lexically. Relative paths resolve against the root too.
    // Nothing when the path is empty, holds a NUL byte or would leave the root.
    static std::optional<std::string> resolve(const std::string& devicePath);

    // The device path of a real path inside the root (the inverse of resolve); nothing when it lies outside.
    static std::optional<std::string> devicePathForRealPath(const std::string& realPath);

    // Folds "." and ".." and repeated slashes; nothing when ".." would climb above the top. Keeps a leading "/".
    static std::optional<std::string> normalize(const std::string& path);
};
