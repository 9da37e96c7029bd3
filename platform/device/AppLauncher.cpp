/*
 * Brings up one simulated device inside a host process and turns the outcome of its run into an
 * exit status. start() prepares the process-wide state and then creates the device, show() puts a
 * controller on its window, and run() plays a script or runs the main loop before it settles the
 * photo saves. start() has to come first, because show(), run() and device() dereference m_device,
 * which is null until then.
 */
#include "platform/device/AppLauncher.h"

#include "platform/device/DeviceDriver.h"
#include "platform/device/PlatformClasses.h"
#include "platform/device/ScriptRunner.h"
#include "platform/foundation/DarwinNotifyCenter.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/services/ALAssetsLibrary.h"
#include "platform/services/InstalledApps.h"
#include "platform/services/SocketNotifyTransport.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UICopyToPasteboardActivity.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <cstdio>
#include <cstdlib>

namespace qv {

AppLauncher::AppLauncher(std::string name, Options options)
    : m_name(std::move(name))
    , m_options(std::move(options))
{
}

AppLauncher::~AppLauncher()
{
    // m_device is set by start(), so a launcher that was never started leaves the shared
    // notification centre alone.
    if (m_device)
        DarwinNotifyCenter::shared().setTransport(nullptr);
}

bool AppLauncher::hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset.
    return (display && *display) || (wayland && *wayland);
}

void AppLauncher::installStockActivities()
{
    UIActivityViewController::setSystemActivitiesProvider(
        [](const UIActivityItems&) { return UIActivityList { std::make_shared<UICopyToPasteboardActivity>() }; });
}

void AppLauncher::start()
{
    DevicePaths::setRoot(m_options.root);
    qvRegisterPlatformClasses();
    useCrossProcessDarwinNotify();
    InstalledApps::installURLHandler();
    installStockActivities();

    // Created after the setup above, because the constructor already reads the device settings and
    // makes a window.
    m_device = std::make_unique<Device>(DeviceClock::Real);
    std::string note;
    const CGFloat scale = m_device->screenScale();
    // Points times scale: 320 x 568 points at scale 2 give 640 x 1136 pixels.
    const CGSize pixels = CGSizeMake(m_device->screenSize().width * scale, m_device->screenSize().height * scale);
    m_device->setDisplay(
        makeDisplay(m_options.headless ? DisplayChoice::Headless : DisplayChoice::Automatic, pixels, &note));
    if (!note.empty())
        std::fprintf(stderr, "%s: %s\n", m_name.c_str(), note.c_str());
}

void AppLauncher::show(const std::shared_ptr<UIViewController>& root)
{
    UIViewController::setRootViewControllerOfWindow(m_device->window(), root);
    m_device->window()->makeKeyAndVisible();
    m_device->runUntilIdle();
}

int AppLauncher::run()
{
    const int status = runScriptOrWindow();
    if (status == kExitCannotStart)
        return status;
    const bool saved = finishPendingSaves();
    // A failed save replaces only a success: status 0 becomes 3, while a script failure stays 1
    // even though the save messages were printed.
    return status == kExitOK && !saved ? kExitSaveFailed : status;
}

bool AppLauncher::finishPendingSaves()
{
    bool saved = true;
    if (!ALAssetsLibrary::finishPendingCalls(kPendingSavesSeconds)) {
        std::fprintf(stderr, "%s: a photo was still being saved after %.0f seconds and may be lost\n", m_name.c_str(),
            kPendingSavesSeconds);
        saved = false;
    }
    // Collected even after a timeout, so one run can report both a save still in flight and others
    // that failed.
    for (const auto& reason : ALAssetsLibrary::takeWriteFailures()) {
        std::fprintf(stderr, "%s: a photo was not saved: %s\n", m_name.c_str(), reason.c_str());
        saved = false;
    }
    return saved;
}

int AppLauncher::runScriptOrWindow()
{
    if (m_options.scriptFile.empty() && m_options.scriptText.empty()) {
        if (!m_device->display().isInteractive()) {
            std::fprintf(stderr, "%s: no display and no script: nothing to show\n", m_name.c_str());
            return kExitCannotStart;
        }
        m_device->run();
        return kExitOK;
    }
    DeviceDriver driver(*m_device);
    ScriptRunner runner(driver, m_options.screenshots);
    // The file wins when both a file and a text are set.
    auto result
        = m_options.scriptFile.empty() ? runner.run(m_options.scriptText) : runner.runFile(m_options.scriptFile);
    if (!result.ok) {
        std::fprintf(stderr, "%s: script failed: %s\n", m_name.c_str(), result.message.c_str());
        return kExitScriptFailed;
    }
    return kExitOK;
}

} // namespace qv
