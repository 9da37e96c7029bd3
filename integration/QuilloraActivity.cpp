/*
 * Takes an image from a share sheet's items, lets the user edit it and hands the result to a
 * second share sheet. The items are first tested by type, then read into m_sharedImage, and the
 * editor is built from that image, so preparing has to come before asking for the view controller.
 * The editor reports back through the two delegate methods. Both dismiss it first and go on in the
 * completion block, because the activity may end or a new sheet may appear only after the editor
 * has left the screen.
 */
#include "integration/QuilloraActivity.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVPreferences.h"
#include "integration/ALAssetsLibrary+Quillora8.h"
#include "integration/KROpenInAppActivity.h"
#include "integration/ToolTable.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/UIImage.h"
#include "platform/services/ALAssetsLibrary.h"
#include "platform/services/UTType.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIWindow.h"

#include <array>

namespace {

constexpr std::array<const char*, 4> kAcceptedTypes = { "public.image", "public.png", "public.jpg", "public.jpeg" };

// Compares whole identifiers and knows nothing of type conformance, so "public.heic" is refused
// although it is a kind of "public.image". The generic types count only while preparing: a file
// typed "public.data" does not get the activity offered, but is read once another item has.
bool isAccepted(const std::string& uti, bool alsoGeneric)
{
    for (const char* type : kAcceptedTypes) {
        if (uti == type)
            return true;
    }
    return alsoGeneric && (uti == "public.content" || uti == "public.data");
}

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad; }

} // namespace

std::string QuilloraActivity::activityTitle() const
{
    auto bundle = QVImageEditorTheme::bundle();
    return bundle ? bundle->localizedStringForKey("QuilloraActivity_Title", "Quillora", "") : "Quillora";
}

std::shared_ptr<UIImage> QuilloraActivity::activityImage() const
{
    return QVImageEditorTheme::imageNamed(
        staticClass(), isPad() ? "QuilloraActivityIpad.png" : "QuilloraActivityiPhone.png");
}

// Goes by the path extension alone and does not open the file. A null URL or an extension without
// an identifier gives an empty string, which isAccepted refuses.
std::string QuilloraActivity::UTIForURL(const std::shared_ptr<NSURL>& url)
{
    if (!url)
        return {};
    return UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, url->pathExtension(), nullptr)
        .value_or(std::string());
}

bool QuilloraActivity::canPerformWithActivityItems(const UIActivityItems& items)
{
    for (const auto& item : items) {
        if (qv_cast<UIImage>(item))
            return true;
        // The first image or local file settles the answer; remote URLs and other objects are
        // passed over.
        if (auto url = qv_cast<NSURL>(item); url && url->isFileURL())
            return isAccepted(UTIForURL(url), false);
    }
    return false;
}

void QuilloraActivity::prepareWithActivityItems(const UIActivityItems& items)
{
    for (const auto& item : items) {
        // A later match replaces an earlier one: for an image followed by a readable local PNG,
        // the PNG is what gets edited.
        if (auto image = qv_cast<UIImage>(item)) {
            m_sharedImage = image;
        } else if (auto url = qv_cast<NSURL>(item); url && url->isFileURL() && isAccepted(UTIForURL(url), true)) {
            auto data = qv::readFile(url->path());
            m_sharedImage = data ? UIImage::imageWithData(*data) : nullptr;
        }
    }
}

std::shared_ptr<UIViewController> QuilloraActivity::activityViewController()
{
    NSLog("%s", "-[QuilloraActivity activityViewController]");
    auto self = sharedAs<QuilloraActivity>();
    m_imageEditor = QVImageEditor::initWithImage(m_sharedImage, std::static_pointer_cast<QVImageEditorDelegate>(self));
    if (!m_imageEditor)
        return nullptr;
    const Value preferences = QVPreferences::dictionary();
    m_imageEditor->setDelegate(std::static_pointer_cast<QVImageEditorDelegate>(self));
    // The lambda may hold the preferences by reference because applyToolTable calls it only before
    // returning. All rows are judged against this one copy.
    applyToolTable(
        *m_imageEditor, [&preferences](const std::string& key) { return QVPreferences::boolValue(preferences, key); });
    return m_imageEditor;
}

void QuilloraActivity::imageEditorDidFinishEdittingWithImage(const std::shared_ptr<QVImageEditor>& editor,
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIBarButtonItem>&)
{
    // The completion blocks hold this pointer, which keeps the activity alive until the dismissal
    // is over.
    auto self = sharedAs<QuilloraActivity>();
    if (!image) {
        // The shared item could not be read: there is nothing to save or to offer.
        auto done = [self] {
            UIAlertView::initWithTitle(
                "Error", "The image could not be read, so there is nothing to save.", {}, std::string("OK"))
                ->show();
            self->activityDidFinish(false);
        };
        if (editor)
            editor->dismissViewControllerAnimated(true, done);
        else
            done();
        return;
    }
    // The option is looked up at this point, not when the editor was made. The outcome of saving
    // goes to the log callback only, so the sheet is offered either way.
    if (QVPreferences::boolValue(QVPreferences::dictionary(), QVPreferences::kSaveToAlbum))
        saveQilImage(std::make_shared<ALAssetsLibrary>(), image, kAlbumName, logAlbumSaveResult());
    // The next sheet can only come up once the editor is gone.
    auto present = [self, image] { self->presentResultSheet(image); };
    if (editor)
        editor->dismissViewControllerAnimated(true, present);
    else
        present();
}

// Ends the activity as not completed when there is no window, root view controller or sheet, or
// when presenting fails. Otherwise the sheet's completion handler ends it.
void QuilloraActivity::presentResultSheet(const std::shared_ptr<UIImage>& image)
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto presenter = window ? window->rootViewController() : nullptr;
    if (!presenter) {
        activityDidFinish(false);
        return;
    }
    auto presenterView = presenter->view();
    auto openIn = KROpenInAppActivity::initWithViewAndRect(presenterView, presenterView->frame());
    auto sheet = UIActivityViewController::create({ image }, UIActivityList { openIn });
    if (!sheet) {
        activityDidFinish(false);
        return;
    }
    auto self = sharedAs<QuilloraActivity>();
    sheet->setCompletionWithItemsHandler(
        [self](const std::string& type, bool completed, const UIActivityItems&, const std::shared_ptr<NSError>&) {
            if (completed)
                NSLog("QuilloraApp : Finished = %s", type.c_str());
            // A sheet closed without a choice ends this activity as well, so its own sheet is released.
            self->activityDidFinish(completed);
        });
    // UIKit shows this sheet as a popover on a pad and needs an anchor before presenting. The
    // anchor is a zero-sized point in the root view, and the right-pointing arrow puts the popover
    // to its left.
    if (isPad()) {
        auto popover = sheet->popoverPresentationController();
        popover->setSourceView(presenterView);
        popover->setSourceRect(CGRectMake(700, 80, 0, 0));
        popover->setPermittedArrowDirections(UIPopoverArrowDirectionRight);
    }
    // The sheet's list needs this activity first, so the activity can learn of its sheet only
    // afterwards.
    openIn->setSuperViewController(sheet);
    // Held weakly: the sheet's handler already holds this activity, and a strong pointer back
    // would keep both alive.
    m_resultSheet = sheet;
    if (!presenter->presentViewController(sheet, true))
        activityDidFinish(false);
}

// Nothing is saved and no second sheet follows.
void QuilloraActivity::imageEditorDidCancel(const std::shared_ptr<QVImageEditor>& editor)
{
    auto self = sharedAs<QuilloraActivity>();
    auto done = [self] {
        NSLog("**** Quillora **** Canceled");
        self->activityDidFinish(true);
    };
    if (editor)
        editor->dismissViewControllerAnimated(true, done);
    else
        done();
}
