/*
 * Supplies what the open-in menu needs for this activity: its texts and icon, the files to offer
 * and the clean-up at the end. Shared images become temporary JPEGs in prepareWithActivityItems,
 * which must run before the menu opens. Their paths are kept both in this object and in the
 * library's record of temporary files, and finish or the destructor removes them.
 */
#include "integration/KROpenInAppActivity.h"

#include "integration/TemporaryFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/UIImage.h"
#include "platform/services/InstalledApps.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/UIDevice.h"

namespace {

constexpr const char* kIconFolder = "/Library/Application Support/Quillora8/icons/";
constexpr const char* kEditorBundle = "/Library/Application Support/Quillora8/Quillora8.bundle";

} // namespace

// Covers an activity that is released without having ended.
KROpenInAppActivity::~KROpenInAppActivity() { removeTemporaryFiles(); }

std::shared_ptr<NSBundle> KROpenInAppActivity::bundle()
{
    // A failure at any of these steps falls through to the editor's bundle.
    if (auto main = NSBundle::mainBundle()) {
        if (auto path = main->pathForResource("KROpenInAppActivity", "bundle"))
            if (auto own = NSBundle::bundleWithPath(*path))
                return own;
    }
    return NSBundle::bundleWithPath(kEditorBundle);
}

std::string KROpenInAppActivity::menuText(const std::string& key) const
{
    auto own = bundle();
    // Without a bundle the key itself is shown, which is readable because the keys are English
    // text.
    return own ? own->localizedStringForKey(key, "", kTable) : key;
}

std::string KROpenInAppActivity::activityTitle() const { return menuText("OpenIN ..."); }

std::shared_ptr<UIImage> KROpenInAppActivity::activityImage() const
{
    const float version = qv::floatValue(UIDevice::currentDevice()->systemVersion());
    // The newest match wins: version 7.1 fails the first test and passes the second, giving
    // "KROpenInAppActivity7.png".
    const char* file = version >= 8.0f ? "KROpenInAppActivity8.png"
        : version >= 7.0f              ? "KROpenInAppActivity7.png"
                                       : "KROpenInAppActivity.png";
    return UIImage::imageWithContentsOfFile(std::string(kIconFolder) + file);
}

bool KROpenInAppActivity::canPerformWithActivityItems(const UIActivityItems& items)
{
    // One usable item is enough. Nothing is encoded here, so a true answer does not promise a
    // file: an image can still fail to become a JPEG later.
    for (const auto& item : items) {
        if (auto url = qv_cast<NSURL>(item); url && url->isFileURL())
            return true;
        if (qv_cast<UIImage>(item))
            return true;
    }
    return false;
}

void KROpenInAppActivity::prepareWithActivityItems(const UIActivityItems& items)
{
    std::vector<std::shared_ptr<NSURL>> urls;
    for (const auto& item : items) {
        if (auto url = qv_cast<NSURL>(item); url && url->isFileURL()) {
            urls.push_back(url);
        } else if (auto image = qv_cast<UIImage>(item)) {
            // An image that cannot be written is left out and the others go on. If none is left,
            // the list is empty and performing ends the activity with NO.
            if (auto file = localFileURLForImage(image))
                urls.push_back(file);
        }
    }
    setFileURLs(std::move(urls));
}

std::shared_ptr<NSURL> KROpenInAppActivity::localFileURLForImage(const std::shared_ptr<UIImage>& image)
{
    auto data = image ? UIImageJPEGRepresentation(image, 0.8) : std::nullopt;
    if (!data)
        return nullptr;
    const std::string path = qv::temporaryDirectory() + qv::makeUUIDString() + ".jpg";
    if (!qv::writeFileAtomically(path, *data))
        return nullptr;
    // Recorded only after the write succeeded, so both lists name files that were really made.
    qv::recordTemporaryFile(path);
    m_temporaryFiles.push_back(path);
    return NSURL::fileURLWithPath(path);
}

void KROpenInAppActivity::openDocumentInteractionControllerWithFileURL(const std::shared_ptr<NSURL>& url)
{
    if (!url) {
        finish(false);
        return;
    }
    // The controller must exist before the menu is presented, as presentOpenInMenu uses the one
    // stored here.
    makeDocController(url, UTIForURL(url));
    presentOpenInMenu("No suitable App installed");
}

void KROpenInAppActivity::documentInteractionControllerDidEndSendingToApplication(
    UIDocumentInteractionController&, const std::string&)
{
    // The delegate hears of the send before the activity ends. The menu's later dismissal calls
    // finish again, but the YES given here has already counted.
    if (auto d = delegate())
        d->openInAppActivityDidEndSendingToApplication(*this);
    finish(true);
    qv::InstalledApps::forceQuit("Instagram");
}

void KROpenInAppActivity::finish(bool completed)
{
    // Harmless when repeated: the list is emptied by the first call, so a second one finds nothing
    // to remove.
    removeTemporaryFiles();
    activityDidFinish(completed);
}

void KROpenInAppActivity::removeTemporaryFiles()
{
    for (const auto& path : m_temporaryFiles)
        qv::removeRecordedTemporaryFile(path);
    m_temporaryFiles.clear();
}
