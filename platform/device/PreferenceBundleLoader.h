#pragma once

#include <memory>
#include <string>
#include <vector>

class UIViewController;

namespace qv {

// The Settings app's loader of preference bundles: every "<name>.bundle" of the folder with an Info.plist that
// names its executable and its principal class, listed by display name.
class PreferenceBundleLoader {
public:
    static constexpr const char* kFolder = "/Library/PreferenceBundles";

    struct Bundle {
        // Device path of the bundle folder.
        std::string path;
        // CFBundleDisplayName, else CFBundleName, else the folder's name without ".bundle".
        std::string displayName;
        // CFBundleExecutable: a file name inside the bundle.
        std::string executable;
        // NSPrincipalClass: the class of the entry controller.
        std::string principalClass;
    };

    // In folder name order. Bundles whose Info.plist cannot be read, or that lack a usable executable or principal
    // class, are left out (with a log line).
    static std::vector<Bundle> installedBundles(const std::string& folder = kFolder);

    // Loads the bundle's executable (its load-time constructors register its classes), finds the principal class
    // by name in the runtime and makes one. Null with the reason when the library does not load, the class is not
    // there, or it is no view controller.
    static std::shared_ptr<UIViewController> loadPrincipalController(const Bundle& bundle, std::string& error);
};

} // namespace qv
