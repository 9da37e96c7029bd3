#include "editor/framework/QVImageEditorTheme.h"

#include "editor/framework/QVImageToolBase.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"

std::shared_ptr<NSBundle> QVImageEditorTheme::bundle()
{
    auto folder = NSBundle::bundleWithPath(kResourceFolder);
    if (!folder)
        return nullptr;
    auto path = folder->pathForResource(kBundleName, "bundle");
    if (!path) {
        // The resource is a folder; ask for it directly where the lookup only answers plain files.
        std::string candidate
            = qv::stringByAppendingPathComponent(folder->bundlePath(), std::string(kBundleName) + ".bundle");
        if (qv::isDirectory(candidate))
            path = candidate;
    }
    return path ? NSBundle::bundleWithPath(*path) : nullptr;
}

std::optional<std::string> QVImageEditorTheme::bundlePath()
{
    auto resources = bundle();
    return resources ? std::optional<std::string>(resources->bundlePath()) : std::nullopt;
}

std::shared_ptr<UIImage> QVImageEditorTheme::imageNamed(Class cls, const std::string& fileName)
{
    if (!cls || fileName.empty())
        return nullptr;
    return UIImage::imageWithContentsOfFile(
        std::string(kQVEditorBundlePath) + "/" + NSStringFromClass(cls) + "/black/" + fileName);
}

std::string QVImageEditorTheme::localizedString(const std::string& key, const std::string& defaultValue)
{
    // The host's own translations win; a key it lacks comes back as the key itself.
    if (auto host = NSBundle::mainBundle()) {
        std::string text = host->localizedStringForKey(key, "", "");
        if (text != key)
            return text;
    }
    if (auto resources = bundle())
        return resources->localizedStringForKey(key, defaultValue, "");
    return defaultValue.empty() ? key : defaultValue;
}
