#pragma once

#include "platform/device/AppLauncher.h"

#include <string>

namespace qv {

struct SettingsAppOptions {
    // Root, script, screenshots and display.
    AppLauncher::Options launch;
    // The device's preferred language ("en", "ar").
    std::string language { "en" };
};

// The Settings app: a split view controller whose last controller is the navigation controller, with the list of
// the installed preference bundles as its root. Runs until the window closes, or plays the script; the exit
// statuses are the launcher's.
int runSettingsApp(const SettingsAppOptions& options);

// Opens the Quillora8 pane, waits for it, and takes a screenshot of its list.
std::string builtInSettingsScript();

} // namespace qv
