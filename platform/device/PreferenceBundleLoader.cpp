/*
 * Works in two separate steps: installedBundles only reads folders and property lists, and
 * loadPrincipalController later brings one chosen bundle's code into the process. The Bundle
 * struct carries everything from the first step to the second, so listing bundles runs none of
 * their code.
 */
#include "platform/device/PreferenceBundleLoader.h"

#include "platform/device/LibraryLoader.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIViewController.h"

namespace qv {

namespace {

// A name inside the bundle folder, never a way out of it.
bool isPlainFileName(const std::string& name)
{
    // A NUL is refused because it would cut the path short once it is passed on as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

// A value that is not a string reads as empty, so callers need only one test.
std::string text(const Value& info, const char* key)
{
    const auto* value = info[key].stringPointer();
    return value ? *value : std::string();
}

} // namespace

std::vector<PreferenceBundleLoader::Bundle> PreferenceBundleLoader::installedBundles(const std::string& folder)
{
    std::vector<Bundle> bundles;
    for (const auto& entry : contentsOfDirectory(folder)) {
        // A plain file that happens to end in ".bundle" is passed over without a log line.
        if (!hasSuffix(entry, ".bundle") || !isDirectory(stringByAppendingPathComponent(folder, entry)))
            continue;
        Bundle bundle;
        bundle.path = stringByAppendingPathComponent(folder, entry);
        const auto info = dictionaryWithContentsOfFile(stringByAppendingPathComponent(bundle.path, "Info.plist"));
        if (!info) {
            NSLog("Settings: %s has no readable Info.plist", entry.c_str());
            continue;
        }
        bundle.executable = text(*info, "CFBundleExecutable");
        bundle.principalClass = text(*info, "NSPrincipalClass");
        if (!isPlainFileName(bundle.executable) || bundle.principalClass.empty()) {
            NSLog("Settings: %s names no usable executable and principal class", entry.c_str());
            continue;
        }
        bundle.displayName = text(*info, "CFBundleDisplayName");
        if (bundle.displayName.empty())
            bundle.displayName = text(*info, "CFBundleName");
        if (bundle.displayName.empty())
            bundle.displayName = stringByDeletingPathExtension(entry);
        bundles.push_back(std::move(bundle));
    }
    return bundles;
}

std::shared_ptr<UIViewController> PreferenceBundleLoader::loadPrincipalController(
    const Bundle& bundle, std::string& error)
{
    // Checked again because a caller can fill in a Bundle by hand, without going through
    // installedBundles.
    if (!isPlainFileName(bundle.executable)) {
        error = "the bundle names no executable";
        return nullptr;
    }
    // Has to come before the class lookup, as the class may not be registered until the library's
    // constructors have run.
    if (!LibraryLoader::load(stringByAppendingPathComponent(bundle.path, bundle.executable), error))
        return nullptr;
    Class principal = NSClassFromString(bundle.principalClass);
    if (!principal) {
        error = "no class " + bundle.principalClass + " after loading the bundle";
        return nullptr;
    }
    // `error` is written only on failure, so judge the result by the pointer and not by the text.
    auto controller = qv_cast<UIViewController>(principal->createInstance());
    if (!controller)
        error = bundle.principalClass + " is no view controller";
    return controller;
}

} // namespace qv
