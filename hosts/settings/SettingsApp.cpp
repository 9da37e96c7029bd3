/*
 * Runs the Settings host: it prepares the language and the launcher, then shows the installed
 * preference bundles in a split view and hands control to the launcher.
 */
#include "hosts/settings/SettingsApp.h"

#include "hosts/settings/PSRootListController.h"
#include "platform/device/PreferenceBundleLoader.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISplitViewController.h"

#include <cstdio>

namespace qv {

std::string builtInSettingsScript()
{
    return R"(# The Quillora8 pane: open it, let the version arrive, and keep a picture of the list.
wait-text "Quillora8" 5
tap "Quillora8"
wait-text "Enable"
wait-idle
screenshot settings-list
)";
}

int runSettingsApp(const SettingsAppOptions& options)
{
    // Set before the launcher is created, so the app starts in the chosen language.
    DeviceSettings::shared().setPreferredLanguages({ options.language });
    AppLauncher app("settings", options.launch);
    app.start();
    PSRootListController::registerClasses();

    auto bundles = PreferenceBundleLoader::installedBundles();
    // Only a warning: the app still opens, with a list that has no bundle rows.
    if (bundles.empty())
        std::fprintf(stderr, "settings: no preference bundles are installed\n");
    auto root = std::make_shared<PSRootListController>();
    root->setBundles(std::move(bundles));
    auto split = std::make_shared<UISplitViewController>();
    split->setViewControllers({ UINavigationController::initWithRootViewController(root) });
    app.show(split);
    return app.run();
}

} // namespace qv
