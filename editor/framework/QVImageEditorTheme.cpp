/*
 * Holds the look that the editor's screens share and finds their images, texts and resource
 * bundle. One theme object lives behind a lock; theme() makes it on first use and the static
 * shared getters read their values through it. The resource lookups start from fixed folders on
 * disk, and bundle() takes the bundle's name from the shared theme, so a changed name takes effect
 * at the next call. Texts go through the host app first and the editor's bundle second.
 */
#include "editor/framework/QVImageEditorTheme.h"

#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIActivityIndicatorView.h"

#include <mutex>

namespace {

// A function-local static is built on first use, so the lock works even when another file's static
// initialiser asks for the theme early.
std::mutex& allocationLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<QVImageEditorTheme>& sharedInstance()
{
    static std::shared_ptr<QVImageEditorTheme> instance;
    return instance;
}

} // namespace

std::shared_ptr<QVImageEditorTheme> QVImageEditorTheme::theme()
{
    static std::once_flag once;
    // alloc() takes the same lock, and std::mutex is not recursive, so this must finish before the
    // lock below is taken. When alloc() was called directly before, the null answer here is
    // dropped and the existing instance is returned.
    std::call_once(once, [] { (void)alloc(); });
    std::lock_guard lock(allocationLock());
    return sharedInstance();
}

std::shared_ptr<QVImageEditorTheme> QVImageEditorTheme::alloc()
{
    std::lock_guard lock(allocationLock());
    if (sharedInstance())
        return nullptr;
    sharedInstance() = std::make_shared<QVImageEditorTheme>(Token {});
    return sharedInstance();
}

QVImageEditorTheme::QVImageEditorTheme(Token)
    : m_bundleName(kBundleName)
    , m_backgroundColor(UIColor::whiteColor())
    , m_toolbarColor(UIColor::colorWithWhite(1, 0.8))
    , m_toolIconColor("black")
    , m_toolbarTextColor(UIColor::blackColor())
    , m_toolbarSelectedButtonColor(UIColor::cyanColor()->colorWithAlphaComponent(0.2))
    , m_toolbarTextFont(UIFont::systemFontOfSize(10))
{
}

std::string QVImageEditorTheme::sharedBundleName() { return theme()->bundleName(); }
std::shared_ptr<UIColor> QVImageEditorTheme::sharedBackgroundColor() { return theme()->backgroundColor(); }
std::shared_ptr<UIColor> QVImageEditorTheme::sharedToolbarColor() { return theme()->toolbarColor(); }
std::shared_ptr<UIColor> QVImageEditorTheme::sharedToolbarTextColor() { return theme()->toolbarTextColor(); }
std::shared_ptr<UIColor> QVImageEditorTheme::sharedToolbarSelectedButtonColor()
{
    return theme()->toolbarSelectedButtonColor();
}
std::shared_ptr<UIFont> QVImageEditorTheme::sharedToolbarTextFont() { return theme()->toolbarTextFont(); }

std::shared_ptr<UIActivityIndicatorView> QVImageEditorTheme::indicatorView()
{
    if (auto delegate = theme()->delegate()) {
        if (auto view = delegate->imageEditorThemeActivityIndicatorView())
            return view;
    }
    auto indicator = std::make_shared<UIActivityIndicatorView>(CGRectMake(0, 0, 80, 80));
    indicator->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
    indicator->layer()->setCornerRadius(5);
    indicator->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle::WhiteLarge);
    return indicator;
}

std::shared_ptr<QVToolbarMenuItem> QVImageEditorTheme::menuItemWithFrame(CGRect frame,
    const std::weak_ptr<NSObject>& target, std::function<void(UIGestureRecognizer&)> action,
    const std::shared_ptr<QVImageToolInfo>& toolInfo)
{
    auto item = std::make_shared<QVToolbarMenuItem>(frame);
    item->addTapTarget(target, std::move(action));
    item->setToolInfo(toolInfo);
    return item;
}

std::shared_ptr<NSBundle> QVImageEditorTheme::bundle()
{
    auto folder = NSBundle::bundleWithPath(kResourceFolder);
    if (!folder)
        return nullptr;
    const std::string name = theme()->bundleName();
    auto path = folder->pathForResource(name, "bundle");
    // For a bundle name "X", the folder "X.bundle" is tried directly under the resource folder
    // when the lookup finds nothing. If that is no directory either, the path stays unset and the
    // answer is null.
    if (!path) {
        // The resource is a folder; ask for it directly where the lookup only answers plain files.
        std::string candidate = qv::stringByAppendingPathComponent(folder->bundlePath(), name + ".bundle");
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
    // For a class named Foo and the file "a.png" this reads "Foo/black/a.png" below the bundle
    // path. The "black" part is fixed here and does not follow toolIconColor().
    return UIImage::imageWithContentsOfFile(
        std::string(kQVEditorBundlePath) + "/" + NSStringFromClass(cls) + "/black/" + fileName);
}

std::string QVImageEditorTheme::localizedString(const std::string& key, const std::string& defaultValue)
{
    // The host's own translations win; a key it lacks comes back as the key itself.
    if (auto host = NSBundle::mainBundle()) {
        // A host translation that equals its key counts as missing too, and the search goes on to
        // the editor's bundle.
        std::string text = host->localizedStringForKey(key, "", "");
        if (text != key)
            return text;
    }
    // Once the bundle is found its answer is final; the last line is reached only when there is no
    // bundle at all.
    if (auto resources = bundle())
        return resources->localizedStringForKey(key, defaultValue, "");
    return defaultValue.empty() ? key : defaultValue;
}
