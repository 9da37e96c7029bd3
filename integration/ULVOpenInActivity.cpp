/*
 * Passes local files to other apps through the system's open-in menu. Preparing filters the shared
 * items down to file URLs and stores them in the base class. Opening one builds a document
 * controller for it, or for a square JPEG made from it, and then presents the menu. If that JPEG
 * cannot be made, the activity ends as failed without a menu.
 */
#include "integration/ULVOpenInActivity.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "integration/TemporaryFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"

#include <algorithm>
#include <vector>

namespace {

bool isPhone() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Phone; }

} // namespace

std::string ULVOpenInActivity::menuText(const std::string& key) const
{
    auto main = NSBundle::mainBundle();
    // Without a main bundle the key itself serves as the text.
    return main ? main->localizedStringForKey(key, "", "") : key;
}

std::string ULVOpenInActivity::activityTitle() const
{
    auto bundle = QVImageEditorTheme::bundle();
    return bundle ? bundle->localizedStringForKey("ULVOpenInActivity_Title", "Open in", "") : "Open in";
}

std::shared_ptr<UIImage> ULVOpenInActivity::activityImage() const
{
    // Every system this runs on is past 6.1, whose Foundation took the older icon.
    return QVImageEditorTheme::imageNamed(staticClass(), "ULVOpenInActivity7@2x.png");
}

bool ULVOpenInActivity::canPerformWithActivityItems(const UIActivityItems& items)
{
    // One local file among the items is enough; the others are dropped when preparing.
    return std::any_of(items.begin(), items.end(), [](const std::shared_ptr<NSObject>& item) {
        auto url = qv_cast<NSURL>(item);
        return url && url->isFileURL();
    });
}

void ULVOpenInActivity::prepareWithActivityItems(const UIActivityItems& items)
{
    std::vector<std::shared_ptr<NSURL>> urls;
    for (const auto& item : items) {
        if (auto url = qv_cast<NSURL>(item); url && url->isFileURL())
            urls.push_back(url);
    }
    setFileURLs(std::move(urls));
}

bool ULVOpenInActivity::presenterIsPopover(const NSObject& controller) const
{
    // On a phone the answer is false without asking the base class.
    return !isPhone() && OpenInMenuActivity::presenterIsPopover(controller);
}

std::shared_ptr<NSURL> ULVOpenInActivity::writeInstagramFile(const std::shared_ptr<NSURL>& url)
{
    if (!url || !url->isFileURL())
        return nullptr;
    auto data = qv::readFile(url->path());
    auto image = data ? UIImage::imageWithData(*data) : nullptr;
    if (!image || !image->CGImage())
        return nullptr;
    // The size is in points while cropping works in pixels, hence the scale: 400 x 300 points at
    // scale 2 gives a side of 600 in an 800 x 600 bitmap. Taking the minimum also makes it
    // irrelevant whether orientation swaps width and height.
    const CGFloat side = std::min(image->size().width, image->size().height) * image->scale();
    auto square = CGImageCreateWithImageInRect(image->CGImage(), CGRectMake(0, 0, side, side));
    auto jpeg = square ? UIImageJPEGRepresentation(UIImage::imageWithCGImage(square), 1.0) : std::nullopt;
    if (!jpeg)
        return nullptr;
    // The name is fixed, so each new export replaces the last one.
    const std::string path = qv::temporaryDirectory() + "instagram.igo";
    if (!qv::writeFileAtomically(path, *jpeg)) {
        NSLog("image save failed to path %s", path.c_str());
        return nullptr;
    }
    // Recorded only after a successful write, which allows removeRecordedTemporaryFile to delete
    // it later.
    qv::recordTemporaryFile(path);
    return NSURL::fileURLWithPath(path);
}

void ULVOpenInActivity::openDocumentInteractionControllerWithFileURL(const std::shared_ptr<NSURL>& url)
{
    makeDocController(url, UTIForURL(url));
    // The route is taken when Instagram's scheme can not be opened, as this activity always did.
    if (!UIApplication::sharedApplication()->canOpenURL(kInstagramScheme)) {
        auto file = writeInstagramFile(url);
        if (!file) {
            finish(false);
            return;
        }
        // The controller is made again, now for the square file and with the explicit type instead
        // of one derived from the extension.
        makeDocController(file, kInstagramType);
    }
    presentOpenInMenu("No suitable Apps installed");
}
