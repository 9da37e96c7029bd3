#pragma once

#include "platform/foundation/UniqueFd.h"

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

// Writers never follow a symbolic link out of the device root: the folder they write in is reached one name at a
// time from the root, following links only to folders inside it, and a link at the target is replaced, not
// followed. A folder for callers that make files in place (sockets, links, locks) with the *at() calls, reached
// the same way; invalid when it is missing or lies outside the root.
UniqueFd openDeviceFolder(const std::string& devicePath);

} // namespace qv
