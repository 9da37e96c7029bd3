#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// File access by device path: every call resolves through DevicePaths and fails softly (nothing / false) on a path
// that leaves the device root.
namespace qv {

std::optional<std::vector<uint8_t>> readFile(const std::string& devicePath);
std::optional<std::string> readTextFile(const std::string& devicePath);

// Temporary file in the same folder, fsync, rename over the target. False on any failure, and then the old file
// (if any) is untouched and no temporary file is left behind.
bool writeFileAtomically(const std::string& devicePath, const std::vector<uint8_t>& bytes);
bool writeFileAtomically(const std::string& devicePath, const std::string& text);

bool fileExists(const std::string& devicePath);
bool isDirectory(const std::string& devicePath);
// Names only, sorted bytewise; empty when the folder is missing or unreadable.
std::vector<std::string> contentsOfDirectory(const std::string& devicePath);
// True when the folder exists afterwards (also when it already did).
bool createDirectory(const std::string& devicePath, bool intermediates);
// Removes a file or a folder with everything in it. Refuses the device root itself. False when nothing was there.
bool removeItem(const std::string& devicePath);

} // namespace qv
