#pragma once

#include <optional>
#include <string>

namespace qv {

// The installed version of a package as the device's package database under the device root records it, such as
// "8.0-1": the package tool run with a fixed argument list (no shell), its answer read to the end within a time
// limit and a size cap. Nothing when the package is not installed, the tool fails, answers something that is no
// version, or takes too long. Blocks: call it off the main thread and never on the image worker pool.
std::optional<std::string> installedPackageVersion(const std::string& package);

inline constexpr const char* kQuillora8Package = "com.ovantrex.Quillora8";
// How long the package tool may take and how much it may say.
inline constexpr double kPackageQueryTimeoutSeconds = 5;
inline constexpr size_t kPackageQueryOutputCap = 4096;

} // namespace qv
