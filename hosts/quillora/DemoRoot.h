#pragma once

#include <string>

namespace qv {

// Lays a device root out for the hosts: the staged resources (a developer profile already there is kept), the
// settings bundle with its Info.plist, the package database's record of the installed version, the library and
// its loader filter, the preferences as a user sets them first (master switch and every tool on; kept when
// present), the demo apps (an app registry that cannot be read is left as it is, with a warning) and, into an
// empty photo library, the demo photographs (some stored turned, with an EXIF orientation). Only files that are
// missing or differ are written, each as a new file renamed over the old, so hosts running on the root keep
// theirs. Answers false with a reason on the first step that fails.
bool installDeviceRoot(const std::string& root, std::string& error);

// Whether the root looks installed (the library and its filter are in place).
bool isDeviceRootInstalled(const std::string& root);

} // namespace qv
