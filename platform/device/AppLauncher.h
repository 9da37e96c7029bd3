#pragma once

#include "platform/device/Device.h"

#include <memory>
#include <string>

class UIViewController;

namespace qv {

// What every host app of the simulated device does around its own screens: the device root, the platform's
// classes, cross-process notifications, the opening of URLs in other apps, the stock share activities, the device
// with its display (a window when there is a display, else headless), then the script or the interactive run.
class AppLauncher {
public:
    struct Options {
        // The device root (a host directory).
        std::string root { "device" };
        // A device script to play; the app exits when it ends.
        std::string scriptFile;
        // Played when set and no script file is given.
        std::string scriptText;
        // Where screenshots and dumps of the script go.
        std::string screenshots { "shots" };
        bool headless { false };
    };

    // Process exit statuses.
    static constexpr int kExitOK = 0;
    static constexpr int kExitScriptFailed = 1;
    static constexpr int kExitCannotStart = 2;
    static constexpr int kExitSaveFailed = 3;
    // How long an ending app waits for the saves still in flight.
    static constexpr double kPendingSavesSeconds = 60;

    // `name` tags the app's messages ("photos: ...").
    AppLauncher(std::string name, Options options);
    // Leaves the cross-process notifications, so the app's socket goes with it.
    ~AppLauncher();
    AppLauncher(const AppLauncher&) = delete;
    AppLauncher& operator=(const AppLauncher&) = delete;

    // Everything up to an empty screen; the app registers its own classes and loads its libraries after.
    void start();
    Device& device() { return *m_device; }
    const Options& options() const { return m_options; }

    // Makes the controller the window's root and shows it.
    void show(const std::shared_ptr<UIViewController>& root);
    // Plays the script: kExitOK when every line ran, kExitScriptFailed with the failing line on stderr. Without a
    // script it runs until the window closes, and answers kExitCannotStart when there is no display to run on.
    // Either way it then finishes the photo library's pending calls: a save that failed, or that is still running
    // after kPendingSavesSeconds, is named on stderr and gives kExitSaveFailed (unless the script failed first).
    int run();

    // Whether a window can open (DISPLAY or WAYLAND_DISPLAY is set).
    static bool hasDisplay();
    // The device's own share activities (Copy), offered by every share sheet after the app's own.
    static void installStockActivities();

private:
    int runScriptOrWindow();
    bool finishPendingSaves();

    std::string m_name;
    Options m_options;
    std::unique_ptr<Device> m_device;
};

} // namespace qv
