#pragma once

#include <string>

namespace qv {

// Lays a device root out for the Photos host: the staged resources, the library and its loader filter, the
// preferences as a user sets them first (master switch and every tool on; kept when present), the demo apps
// and, into an empty photo library, the demo photographs (some stored turned, with an EXIF orientation). Answers
// false with a reason on the first step that fails.
bool installDeviceRoot(const std::string& root, std::string& error);

// Whether the root looks installed (the library and its filter are in place).
bool isDeviceRootInstalled(const std::string& root);

} // namespace qv
