/*
 * Runs the Photos host from launch to exit status: it registers the browser's classes, routes the
 * open-in menu to the installed apps, loads libraries, then shows the photos and follows changes
 * until the app ends. Classes are registered before the libraries load so that their methods are
 * there to replace, and the browser is created only after both. A library that fails to load is
 * just reported, while an unopenable photo library, an unknown asset id or a missing browser ends
 * the start with kExitCannotStart.
 */
#include "hosts/photos/PhotosApp.h"

#include "hosts/photos/PUPhotoBrowserController.h"
#include "hosts/photos/PhotoLibraryWatcher.h"
#include "platform/device/TweakLoader.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/services/InstalledApps.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/UTType.h"
#include "platform/uikit/UIDocumentInteractionController.h"
#include "platform/uikit/UINavigationController.h"

#include <cstdio>

namespace qv {

namespace {

constexpr const char* kBundleIdentifier = "com.apple.mobileslideshow";
constexpr const char* kExecutableName = "MobileSlideShow";

void connectOpenInToRegistry()
{
    UIDocumentInteractionController::Provider provider;
    // The second argument is ignored: apps are matched by document type alone.
    provider.applicationsForDocument = [](const std::string& uti, const std::string&) {
        std::vector<UIOpenInApplication> list;
        for (const auto& app : InstalledApps::appsForDocumentType(uti))
            list.push_back({ app.bundleIdentifier, app.name });
        return list;
    };
    provider.send = [](const std::string& bundleIdentifier, const std::string& devicePath) {
        auto delivered = InstalledApps::deliverDocument(bundleIdentifier, devicePath);
        // Where the files are on this machine: the device's own paths name nothing outside the device root.
        if (delivered)
            std::fprintf(stderr, "photos: delivered %s to %s\n",
                DevicePaths::resolve(devicePath).value_or(devicePath).c_str(),
                DevicePaths::resolve(*delivered).value_or(*delivered).c_str());
        return delivered.has_value();
    };
    UIDocumentInteractionController::setProvider(std::move(provider));
}

// Opens the library afresh on each call; nullopt means either that it could not be opened or that
// it holds no photo.
std::optional<int64_t> newestAssetId()
{
    auto library = PhotoLibrary::open();
    auto newest = library ? library->newestAsset() : std::nullopt;
    return newest ? std::optional<int64_t>(newest->id) : std::nullopt;
}

} // namespace

// Each wait-text names a label that a later tap uses, so a renamed label has to change in both
// lines.
std::string builtInEditScript()
{
    return R"(# The edit road: the edit button, the Instant filter, OK, Done, then the share sheet and the open-in menu.
wait-idle
screenshot 01-browser
tap qilIcon
wait-text "Filter"
wait-idle
screenshot 02-editor
tap "Filter"
wait-text "Instant"
wait-idle
tap "Instant"
wait-idle
screenshot 03-filter
tap "OK"
wait-idle
tap "Done"
wait-text "OpenIN ..." 60
wait-idle
screenshot 04-share-sheet
tap "OpenIN ..."
wait-text "Viewer"
wait-idle
screenshot 05-open-in
tap "Viewer"
wait-idle 60
screenshot 06-sent
dump 06-sent
)";
}

int runPhotosApp(const PhotosAppOptions& options)
{
    AppLauncher app("photos", options.launch);
    app.start();
    PUPhotoBrowserController::registerClasses();
    connectOpenInToRegistry();

    for (const auto& report : TweakLoader::loadLibraries({ kBundleIdentifier, kExecutableName })) {
        if (report.status == TweakLoader::Status::Failed)
            std::fprintf(stderr, "photos: %s not loaded: %s\n", report.name.c_str(), report.error.c_str());
    }

    PhotoLibraryStatus status = PhotoLibraryStatus::Ok;
    auto library = PhotoLibrary::open(&status);
    if (!library) {
        std::fprintf(stderr, "photos: the photo library cannot be opened: %s\n", describe(status));
        return AppLauncher::kExitCannotStart;
    }
    auto assets = library->assets();
    // The last photo is shown unless an asset id was given: with 3 assets that is index 2, and 0
    // for an empty library.
    size_t index = assets.empty() ? 0 : assets.size() - 1;
    if (options.assetId) {
        bool found = false;
        for (size_t i = 0; i < assets.size(); ++i) {
            if (assets[i].id == *options.assetId) {
                index = i;
                found = true;
            }
        }
        if (!found) {
            std::fprintf(stderr, "photos: no asset %lld\n", static_cast<long long>(*options.assetId));
            return AppLauncher::kExitCannotStart;
        }
    }
    // Read before the app runs, so that a photo saved during the run can be told from one already
    // there.
    const auto newestBefore = newestAssetId();

    Class cls = objc_getClass("PUPhotoBrowserController");
    auto browser = cls ? qv_cast<PUPhotoBrowserController>(cls->createInstance()) : nullptr;
    if (!browser)
        return AppLauncher::kExitCannotStart;
    browser->setAssets(std::move(assets), index);
    app.show(UINavigationController::initWithRootViewController(browser));
    // The browser follows the library: an edit saved, a photo imported by another process.
    std::weak_ptr<PUPhotoBrowserController> weakBrowser = browser;
    // The watcher lives in this stack frame, so it follows the library through the whole run. It
    // shares ownership of the library but holds the browser weakly, so it does not keep the
    // browser alive.
    PhotoLibraryWatcher watcher([library, weakBrowser] {
        if (auto strong = weakBrowser.lock())
            strong->libraryDidChange(library->assets());
    });
    if (!watcher.isWatching())
        std::fprintf(stderr, "photos: the photo library cannot be watched; new photos show on the next start\n");

    const int exitStatus = app.run();
    if (exitStatus != AppLauncher::kExitOK || !options.reportSavedPhoto)
        return exitStatus;
    auto after = PhotoLibrary::open();
    auto newest = after ? after->newestAsset() : std::nullopt;
    // Only ids are compared: newest 7 before and 8 now reports 8, while 7 again reports none. If
    // there was no newest photo before, whatever is newest now counts as saved.
    if (newest && (!newestBefore || newest->id != *newestBefore)) {
        auto real = DevicePaths::resolve(newest->file);
        std::printf("saved photo: %s\n", real ? real->c_str() : newest->file.c_str());
    } else {
        std::printf("no photo was saved\n");
    }
    return exitStatus;
}

} // namespace qv
