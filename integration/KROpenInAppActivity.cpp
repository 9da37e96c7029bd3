#include "integration/KROpenInAppActivity.h"

#include "integration/TemporaryFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/services/InstalledApps.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/UTType.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

namespace {

constexpr const char* kIconFolder = "/Library/Application Support/Quillora8/icons/";
constexpr const char* kEditorBundle = "/Library/Application Support/Quillora8/Quillora8.bundle";

bool isPhone() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Phone; }

} // namespace

KROpenInAppActivity::~KROpenInAppActivity() { removeTemporaryFiles(); }

std::shared_ptr<NSBundle> KROpenInAppActivity::bundle()
{
    if (auto main = NSBundle::mainBundle()) {
        if (auto path = main->pathForResource("KROpenInAppActivity", "bundle"))
            if (auto own = NSBundle::bundleWithPath(*path))
                return own;
    }
    return NSBundle::bundleWithPath(kEditorBundle);
}

std::shared_ptr<KROpenInAppActivity> KROpenInAppActivity::initWithViewAndRect(std::shared_ptr<UIView> view, CGRect rect)
{
    auto activity = std::make_shared<KROpenInAppActivity>();
    activity->m_superView = std::move(view);
    activity->setRect(rect);
    return activity;
}

std::shared_ptr<KROpenInAppActivity> KROpenInAppActivity::initWithViewAndBarButtonItem(
    std::shared_ptr<UIView> view, std::shared_ptr<UIBarButtonItem> item)
{
    auto activity = std::make_shared<KROpenInAppActivity>();
    activity->m_superView = std::move(view);
    activity->m_barButtonItem = std::move(item);
    return activity;
}

CGRect KROpenInAppActivity::rect() const
{
    std::lock_guard lock(m_rectMutex);
    return m_rect;
}

void KROpenInAppActivity::setRect(CGRect rect)
{
    std::lock_guard lock(m_rectMutex);
    m_rect = rect;
}

std::string KROpenInAppActivity::text(const std::string& key) const
{
    auto own = bundle();
    return own ? own->localizedStringForKey(key, "", kTable) : key;
}

std::string KROpenInAppActivity::activityTitle() const { return text("OpenIN ..."); }

std::shared_ptr<UIImage> KROpenInAppActivity::activityImage() const
{
    const float version = qv::floatValue(UIDevice::currentDevice()->systemVersion());
    const char* file = version >= 8.0f ? "KROpenInAppActivity8.png"
        : version >= 7.0f              ? "KROpenInAppActivity7.png"
                                       : "KROpenInAppActivity.png";
    return UIImage::imageWithContentsOfFile(std::string(kIconFolder) + file);
}

bool KROpenInAppActivity::canPerformWithActivityItems(const UIActivityItems& items)
{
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
            if (auto file = localFileURLForImage(image))
                urls.push_back(file);
        }
    }
    m_fileURLs = std::move(urls);
}

std::shared_ptr<NSURL> KROpenInAppActivity::localFileURLForImage(const std::shared_ptr<UIImage>& image)
{
    auto data = image ? UIImageJPEGRepresentation(image, 0.8) : std::nullopt;
    if (!data)
        return nullptr;
    const std::string path = qv::temporaryDirectory() + qv::makeUUIDString() + ".jpg";
    if (!qv::writeFileAtomically(path, *data))
        return nullptr;
    qv::recordTemporaryFile(path);
    m_temporaryFiles.push_back(path);
    return NSURL::fileURLWithPath(path);
}

std::string KROpenInAppActivity::UTIForURL(const std::shared_ptr<NSURL>& url)
{
    if (!url)
        return {};
    return UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, url->pathExtension(), nullptr)
        .value_or(std::string());
}

void KROpenInAppActivity::performActivity()
{
    auto controller = superViewController();
    if (!controller) {
        finish(true);
        return;
    }
    std::weak_ptr<KROpenInAppActivity> weak = sharedAs<KROpenInAppActivity>();
    auto open = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_fileURLs.empty()) {
            // Nothing could be prepared (every item failed to become a file): there is nothing to offer.
            self->finish(false);
        } else if (self->m_fileURLs.size() < 2) {
            self->openDocumentInteractionControllerWithFileURL(self->m_fileURLs.back());
        } else {
            self->openSelectFileActionSheet();
        }
    };
    if (controller->respondsToSelector("dismissPopoverAnimated:")) {
        qv::msgSend<void, bool>(controller, "dismissPopoverAnimated:", true);
        auto popoverDelegate = qv::msgSend<std::shared_ptr<NSObject>>(controller, "delegate").value_or(nullptr);
        if (popoverDelegate && popoverDelegate->respondsToSelector("popoverControllerDidDismissPopover:"))
            qv::msgSend<void, std::shared_ptr<NSObject>>(
                popoverDelegate, "popoverControllerDidDismissPopover:", controller);
        open();
        return;
    }
    auto viewController = qv_cast<UIViewController>(controller);
    if (viewController && viewController->presentingViewController()) {
        viewController->dismissViewControllerAnimated(true, open);
        return;
    }
    open();
}

void KROpenInAppActivity::openDocumentInteractionControllerWithFileURL(const std::shared_ptr<NSURL>& url)
{
    if (!url) {
        finish(false);
        return;
    }
    m_docController = UIDocumentInteractionController::interactionControllerWithURL(url);
    m_docController->setDelegate(
        std::static_pointer_cast<UIDocumentInteractionControllerDelegate>(sharedAs<KROpenInAppActivity>()));
    m_docController->setUTI(UTIForURL(url));
    bool shown = false;
    if (!isPhone() && m_barButtonItem)
        shown = m_docController->presentOpenInMenuFromBarButtonItem(m_barButtonItem, true);
    else if (!isPhone())
        shown = m_docController->presentOpenInMenuFromRect(rect(), m_superView, true);
    else
        shown = m_docController->presentOpenInMenuFromRect(CGRectZero, m_superView, true);
    if (shown)
        return;
    auto model = UIDevice::currentDevice()->localizedModel();
    auto message = qv::format(
        text("Your %@ doesn't seem to have any other Apps installed that can open this document."), { model });
    UIAlertView::initWithTitle(text("No suitable App installed"), message, {}, text("OK"))->show();
    finish(false);
}

void KROpenInAppActivity::openSelectFileActionSheet()
{
    std::weak_ptr<UIActionSheetDelegate> delegate
        = std::static_pointer_cast<UIActionSheetDelegate>(sharedAs<KROpenInAppActivity>());
    m_fileChooser = UIActionSheet::initWithTitle(text("Select a file"), delegate, std::nullopt, std::nullopt);
    for (const auto& url : m_fileURLs)
        m_fileChooser->addButtonWithTitle(url->lastPathComponent());
    m_fileChooser->setCancelButtonIndex(m_fileChooser->addButtonWithTitle(text("Cancel")));
    if (!isPhone() && m_barButtonItem)
        m_fileChooser->showFromBarButtonItem(m_barButtonItem, true);
    else
        m_fileChooser->showFromRect(isPhone() ? CGRectZero : rect(), m_superView, true);
    if (!m_fileChooser->isVisible()) {
        m_fileChooser = nullptr;
        finish(false);
    }
}

void KROpenInAppActivity::dismissDocumentInteractionControllerAnimated(bool animated)
{
    if (m_docController)
        m_docController->dismissMenuAnimated(animated);
    finish(false);
}

void KROpenInAppActivity::actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex)
{
    if (&actionSheet != m_fileChooser.get())
        return;
    auto keep = std::move(m_fileChooser);
    m_fileChooser = nullptr;
    if (buttonIndex == actionSheet.cancelButtonIndex() || buttonIndex < 0
        || buttonIndex >= static_cast<long>(m_fileURLs.size())) {
        finish(false);
        return;
    }
    openDocumentInteractionControllerWithFileURL(m_fileURLs[static_cast<size_t>(buttonIndex)]);
}

void KROpenInAppActivity::documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController&)
{
    if (auto d = delegate())
        d->openInAppActivityWillPresentDocumentInteractionController(*this);
}

void KROpenInAppActivity::documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController&)
{
    if (auto d = delegate())
        d->openInAppActivityDidDismissDocumentInteractionController(*this);
    // A menu closed without a send ends the activity too; after a send this changes nothing.
    finish(false);
}

void KROpenInAppActivity::documentInteractionControllerDidEndSendingToApplication(
    UIDocumentInteractionController&, const std::string&)
{
    if (auto d = delegate())
        d->openInAppActivityDidEndSendingToApplication(*this);
    finish(true);
    qv::InstalledApps::forceQuit("Instagram");
}

void KROpenInAppActivity::finish(bool completed)
{
    removeTemporaryFiles();
    activityDidFinish(completed);
}

void KROpenInAppActivity::removeTemporaryFiles()
{
    for (const auto& path : m_temporaryFiles)
        qv::removeRecordedTemporaryFile(path);
    m_temporaryFiles.clear();
}
