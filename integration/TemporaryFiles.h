#pragma once

#include <string>

namespace qv {

// The device folder for the library's temporary files ("/tmp/"), made when missing.
std::string temporaryDirectory();
// Files the library itself wrote and may remove again. Nothing else is ever removed on a caller's request.
void recordTemporaryFile(const std::string& devicePath);
bool isRecordedTemporaryFile(const std::string& devicePath);
// Removes the file when the library recorded it; answers whether it did.
bool removeRecordedTemporaryFile(const std::string& devicePath);

} // namespace qv
