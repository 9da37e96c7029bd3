#pragma once

#include "platform/device/PreferenceBundleLoader.h"
#include "platform/services/PSListController.h"

#include <memory>
#include <vector>

class UINavigationController;

// The Settings app's first screen: one row per installed preference bundle, by display name. A tap loads the
// bundle and pushes its principal controller onto the app's navigation controller, the last of the split view
// controller's.
class PSRootListController : public PSListController {
    QV_OBJECT(PSRootListController, PSListController)
public:
    static void registerClasses();

    PSRootListController();

    void setBundles(std::vector<qv::PreferenceBundleLoader::Bundle> bundles);
    std::vector<std::shared_ptr<PSSpecifier>> specifiers() override;
    void openBundle(std::shared_ptr<PSSpecifier> specifier);

private:
    std::shared_ptr<UINavigationController> settingsNavigationController() const;

    std::vector<qv::PreferenceBundleLoader::Bundle> m_bundles;
    bool m_built { false };
};
