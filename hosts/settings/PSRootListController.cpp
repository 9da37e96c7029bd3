/*
 * Shows the installed preference bundles as rows and opens the one that is tapped. New bundles
 * discard the cached rows, and the next request for specifiers builds them again. Each row carries
 * its bundle's index, which the tap handler uses to find the bundle, load its controller and push
 * it.
 */
#include "hosts/settings/PSRootListController.h"

#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/PSSpecifier.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISplitViewController.h"

#include <cstdio>

void PSRootListController::registerClasses()
{
    // Makes a repeated call harmless: the class is registered once.
    if (objc_getClass("PSRootListController"))
        return;
    Class list = ObjCRuntime::shared().registerClass<PSRootListController>();
    // The rows name their action by this selector, so the two spellings must agree.
    class_addMethod(list, "openBundle:", IMP::method(&PSRootListController::openBundle));
}

PSRootListController::PSRootListController()
{
    setTitle("Settings");
    // The list starts below the bar rather than under it: the platform does not inset scroll views for bars.
    setEdgesForExtendedLayout(UIRectEdgeNone);
}

void PSRootListController::setBundles(std::vector<qv::PreferenceBundleLoader::Bundle> bundles)
{
    m_bundles = std::move(bundles);
    // Cleared before the reload; while it is set, specifiers answers the old rows.
    m_built = false;
    reloadSpecifiers();
}

std::vector<std::shared_ptr<PSSpecifier>> PSRootListController::specifiers()
{
    if (m_built)
        return m_specifiers;
    m_built = true;
    m_specifiers = { PSSpecifier::emptyGroupSpecifier() };
    for (size_t i = 0; i < m_bundles.size(); ++i) {
        auto row = PSSpecifier::preferenceSpecifierNamed(
            m_bundles[i].displayName, sharedAs<NSObject>(), SEL(), SEL(), nullptr, PSCellType::Link, nullptr);
        row->setProperty(Value(static_cast<int64_t>(i)), "bundleIndex");
        row->setAction(SEL("openBundle:"));
        m_specifiers.push_back(std::move(row));
    }
    return m_specifiers;
}

std::shared_ptr<UINavigationController> PSRootListController::settingsNavigationController() const
{
    auto split = splitViewController();
    // Without a split view controller, or with an empty one, the list's own navigation controller
    // is used.
    if (!split || split->viewControllers().empty())
        return navigationController();
    return qv_cast<UINavigationController>(split->viewControllers().back());
}

void PSRootListController::openBundle(std::shared_ptr<PSSpecifier> specifier)
{
    auto index = specifier ? specifier->propertyForKey("bundleIndex").asInteger() : std::nullopt;
    // Checked before the cast to size_t, which would turn a negative index into a huge one.
    if (!index || *index < 0 || static_cast<size_t>(*index) >= m_bundles.size())
        return;
    const auto& bundle = m_bundles[static_cast<size_t>(*index)];
    std::string error;
    auto pane = qv::PreferenceBundleLoader::loadPrincipalController(bundle, error);
    if (!pane) {
        std::fprintf(stderr, "settings: %s cannot be opened: %s\n", bundle.displayName.c_str(), error.c_str());
        return;
    }
    if (auto navigation = settingsNavigationController())
        navigation->pushViewController(pane, true);
}
