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
#include "platform/runtime/ObjCMessage.h"
#include "platform/services/UTType.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

#include <algorithm>

namespace {

bool isPhone() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Phone; }

} // namespace

std::shared_ptr<ULVOpenInActivity> ULVOpenInActivity::initWithViewAndRect(std::shared_ptr<UIView> view, CGRect rect)
{
    auto activity = std::make_shared<ULVOpenInActivity>();
    activity->m_superView = std::move(view);
    activity->setRect(rect);
    return activity;
}

std::shared_ptr<ULVOpenInActivity> ULVOpenInActivity::initWithViewAndBarButtonItem(
    std::shared_ptr<UIView> view, std::shared_ptr<UIBarButtonItem> item)
{
    auto activity = std::make_shared<ULVOpenInActivity>();
    activity->m_superView = std::move(view);
    activity->m_barButtonItem = std::move(item);
    return activity;
}

CGRect ULVOpenInActivity::rect() const
{
    std::lock_guard lock(m_rectMutex);
    return m_rect;
}

void ULVOpenInActivity::setRect(CGRect rect)
{
    std::lock_guard lock(m_rectMutex);
    m_rect = rect;
}

std::string ULVOpenInActivity::text(const std::string& key)
{
    auto main = NSBundle::mainBundle();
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
    return std::any_of(items.begin(), items.end(), [](const std::shared_ptr<NSObject>& item) {
        auto url = qv_cast<NSURL>(item);
        return url && url->isFileURL();
    });
}

void ULVOpenInActivity::prepareWithActivityItems(const UIActivityItems& items)
{
    m_fileURLs.clear();
    for (const auto& item : items) {
        if (auto url = qv_cast<NSURL>(item); url && url->isFileURL())
            m_fileURLs.push_back(url);
    }
}

std::string ULVOpenInActivity::UTIForURL(const std::shared_ptr<NSURL>& url)
{
    if (!url)
        return {};
    return UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, url->pathExtension(), nullptr)
        .value_or(std::string());
}

void ULVOpenInActivity::performActivity()
{
    auto controller = superViewController();
    if (!controller) {
        activityDidFinish(true);
        return;
    }
    std::weak_ptr<ULVOpenInActivity> weak = sharedAs<ULVOpenInActivity>();
    auto open = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_fileURLs.size() >= 2)
            self->openSelectFileActionSheet();
        else if (!self->m_fileURLs.empty())
            self->openDocumentInteractionControllerWithFileURL(self->m_fileURLs.back());
        else
            self->activityDidFinish(false);
    };
    // On a pad the presenter was taken to be a popover controller; a share sheet presented as a popover is not
    // one and answers no popover message, so anything else is dismissed as the view controller it is.
    if (!isPhone() && controller->respondsToSelector("dismissPopoverAnimated:")) {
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

std::shared_ptr<NSURL> ULVOpenInActivity::writeInstagramFile(const std::shared_ptr<NSURL>& url)
{
    if (!url || !url->isFileURL())
        return nullptr;
    auto data = qv::readFile(url->path());
    auto image = data ? UIImage::imageWithData(*data) : nullptr;
    if (!image || !image->CGImage())
        return nullptr;
    const CGFloat side = std::min(image->size().width, image->size().height) * image->scale();
    auto square = CGImageCreateWithImageInRect(image->CGImage(), CGRectMake(0, 0, side, side));
    auto jpeg = square ? UIImageJPEGRepresentation(UIImage::imageWithCGImage(square), 1.0) : std::nullopt;
    if (!jpeg)
        return nullptr;
    const std::string path = qv::temporaryDirectory() + "instagram.igo";
    if (!qv::writeFileAtomically(path, *jpeg)) {
        NSLog("image save failed to path %s", path.c_str());
        return nullptr;
    }
    qv::recordTemporaryFile(path);
    return NSURL::fileURLWithPath(path);
}

void ULVOpenInActivity::openDocumentInteractionControllerWithFileURL(const std::shared_ptr<NSURL>& url)
{
    auto delegate = std::static_pointer_cast<UIDocumentInteractionControllerDelegate>(sharedAs<ULVOpenInActivity>());
    m_docController = UIDocumentInteractionController::interactionControllerWithURL(url);
    m_docController->setDelegate(delegate);
    m_docController->setUTI(UTIForURL(url));
    // The route is taken when Instagram's scheme can not be opened, as this activity always did.
    if (!UIApplication::sharedApplication()->canOpenURL(kInstagramScheme)) {
        auto file = writeInstagramFile(url);
        if (!file) {
            activityDidFinish(false);
            return;
        }
        m_docController = UIDocumentInteractionController::interactionControllerWithURL(file);
        m_docController->setDelegate(delegate);
        m_docController->setUTI(kInstagramType);
    }
    present();
}

void ULVOpenInActivity::present()
{
    bool shown = false;
    if (!isPhone() && m_barButtonItem)
        shown = m_docController->presentOpenInMenuFromBarButtonItem(m_barButtonItem, true);
    else
        shown = m_docController->presentOpenInMenuFromRect(isPhone() ? CGRectZero : rect(), m_superView, true);
    if (shown)
        return;
    auto message
        = qv::format(text("Your %@ doesn't seem to have any other Apps installed that can open this document."),
            { UIDevice::currentDevice()->localizedModel() });
    UIAlertView::initWithTitle(text("No suitable Apps installed"), message, {}, text("OK"))->show();
    activityDidFinish(false);
}

void ULVOpenInActivity::openSelectFileActionSheet()
{
    std::weak_ptr<UIActionSheetDelegate> delegate
        = std::static_pointer_cast<UIActionSheetDelegate>(sharedAs<ULVOpenInActivity>());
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
        activityDidFinish(false);
    }
}

void ULVOpenInActivity::dismissDocumentInteractionControllerAnimated(bool animated)
{
    if (m_docController)
        m_docController->dismissMenuAnimated(animated);
    activityDidFinish(false);
}

void ULVOpenInActivity::actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex)
{
    if (&actionSheet != m_fileChooser.get())
        return;
    auto keep = std::move(m_fileChooser);
    m_fileChooser = nullptr;
    if (buttonIndex == actionSheet.cancelButtonIndex() || buttonIndex < 0
        || buttonIndex >= static_cast<long>(m_fileURLs.size())) {
        activityDidFinish(false);
        return;
    }
    openDocumentInteractionControllerWithFileURL(m_fileURLs[static_cast<size_t>(buttonIndex)]);
}

void ULVOpenInActivity::documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController&)
{
    if (auto d = delegate())
        d->openInAppActivityWillPresentDocumentInteractionController(*this);
}

void ULVOpenInActivity::documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController&)
{
    if (auto d = delegate())
        d->openInAppActivityDidDismissDocumentInteractionController(*this);
    activityDidFinish(true);
}
