#pragma once

#include "platform/device/AppLauncher.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

struct PhotosAppOptions {
    // Root, script, screenshots and display.
    AppLauncher::Options launch;
    // The photo to open; the newest when absent.
    std::optional<int64_t> assetId;
    // Print the newest photo's file after the script, when the script added one.
    bool reportSavedPhoto { false };
};

// The Photos app: registers its classes, loads the libraries its loader selects, shows the photo browser and
// runs until the window closes, or plays the script. Answers the process exit status: 0 when every line of the
// script ran, 1 naming the failing line otherwise, 2 when the host could not start.
int runPhotosApp(const PhotosAppOptions& options);

// Edit, a filter, OK, Done, then the share sheet: the host's short demonstration.
std::string builtInEditScript();

} // namespace qv
