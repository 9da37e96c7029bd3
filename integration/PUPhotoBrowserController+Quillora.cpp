/*
 * Adds an edit button to the host's photo browser and handles what follows from it. The functions
 * taking self stand in for methods of the browser. updateBarItemsAnimated places the button,
 * newEditButtontapped opens the editor on the current photo, and the editor's answers return
 * through BrowserEditorDelegate to the imageEditor functions. A finished edit is saved first, then
 * the editor is dismissed and the share sheet comes up. The cached flags decide whether the button
 * and editor appear and whether the image also goes into an album.
 */
#include "integration/PUPhotoBrowserController+Quillora.h"

#include "editor/framework/QVImageEditor.h"
#include "integration/ALAssetsLibrary+Quillora8.h"
#include "integration/CachedPreferenceFlags.h"
#include "integration/KROpenInAppActivity.h"
#include "integration/QuilloraActivity.h"
#include "integration/QuilloraStartup.h"
#include "integration/TemporaryFiles.h"
#include "integration/ToolTable.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage+SourceFile.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCAssociation.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/services/ALAssetsLibrary.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIViewController.h"

#include <algorithm>

namespace qv {

namespace {

constexpr const char* kEditIconPath = "/Library/Application Support/Quillora8/icons/qilIcon.png";

// Returns a reference so that the caller can replace the button. There is one slot for the whole
// process, not one per browser.
std::shared_ptr<UIBarButtonItem>& editButtonSlot()
{
    static std::shared_ptr<UIBarButtonItem> item;
    return item;
}

// The editor holds its delegate weakly and calls it in C++; this stand-in, owned by the editor, forwards to the
// browser through its method table, where the library's delegate methods were added.
class BrowserEditorDelegate final : public NSObject, public QVImageEditorDelegate {
public:
    explicit BrowserEditorDelegate(std::weak_ptr<NSObject> browser)
        : m_browser(std::move(browser))
    {
    }
    // Says no once the browser has gone, so the editor can ask before it sends the result.
    bool answersDidFinishEditting() const override
    {
        auto browser = m_browser.lock();
        return browser && browser->respondsToSelector("imageEditor:didFinishEdittingWithImage:withSender:");
    }
    void imageEditorDidFinishEdittingWithImage(const std::shared_ptr<QVImageEditor>& editor,
        const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIBarButtonItem>& sender) override
    {
        // Goes through the runtime and not a C++ call, because the browser does not implement the
        // delegate interface itself.
        qv::msgSend<void, std::shared_ptr<NSObject>, std::shared_ptr<NSObject>, std::shared_ptr<NSObject>>(
            m_browser.lock(), "imageEditor:didFinishEdittingWithImage:withSender:", editor, image, sender);
    }
    bool answersDidCancel() const override
    {
        auto browser = m_browser.lock();
        return browser && browser->respondsToSelector("imageEditorDidCancel:");
    }
    void imageEditorDidCancel(const std::shared_ptr<QVImageEditor>& editor) override
    {
        qv::msgSend<void, std::shared_ptr<NSObject>>(m_browser.lock(), "imageEditorDidCancel:", editor);
    }

private:
    // Weak, so an open editor does not keep the browser alive.
    std::weak_ptr<NSObject> m_browser;
};

// Only the address serves as the key for the association. The value is not read.
const char kDelegateKey = 0;

// Turns the raw receiver into an owning pointer, or null when it is not a view controller.
std::shared_ptr<UIViewController> browserController(NSObject* self)
{
    auto* controller = dynamic_cast<UIViewController*>(self);
    return controller ? controller->sharedAs<UIViewController>() : nullptr;
}

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad; }

void showUnreadablePhotoAlert()
{
    UIAlertView::initWithTitle("Error", "The photo could not be read, so nothing was saved.", {}, std::string("OK"))
        ->show();
}

void presentShareSheet(const std::shared_ptr<UIViewController>& browser, const std::shared_ptr<UIImage>& image)
{
    auto view = browser->view();
    auto openIn = KROpenInAppActivity::initWithViewAndRect(view, view ? view->frame() : CGRectZero);
    auto sheet = UIActivityViewController::create({ image }, UIActivityList { openIn });
    if (!sheet)
        return;
    // The sheet keeps this handler, so a strong pointer here would let the sheet hold on to the
    // browser.
    std::weak_ptr<UIViewController> weakBrowser = browser;
    sheet->setCompletionWithItemsHandler([weakBrowser](const std::string& type, bool completed, const UIActivityItems&,
                                             const std::shared_ptr<NSError>&) {
        // A cancelled or failed activity leaves the screen as it is. Only a completed one
        // dismisses what the browser presents.
        if (!completed)
            return;
        NSLog("QuilloraApp : Finished = %s", type.c_str());
        if (auto strong = weakBrowser.lock())
            strong->dismissViewControllerAnimated(true, [] {});
    });
    // On a pad the share sheet is shown as a popover and needs an anchor before it is presented.
    // The rectangle has no size, so it marks the point (700, 80), and the right-pointing arrow
    // puts the popover to its left.
    if (isPad()) {
        auto popover = sheet->popoverPresentationController();
        popover->setSourceView(view);
        popover->setSourceRect(CGRectMake(700, 80, 0, 0));
        popover->setPermittedArrowDirections(UIPopoverArrowDirectionRight);
        popover->setDelegate(browser);
    }
    // The activity needs the sheet as its presenter: performing it dismisses the sheet before the
    // open-in menu appears. The sheet exists only after the activity, so this cannot be given at
    // creation.
    openIn->setSuperViewController(sheet);
    browser->presentViewController(sheet, true);
}

} // namespace

std::shared_ptr<UIBarButtonItem> editButtonItem() { return editButtonSlot(); }

void updateBarItemsAnimated(NSObject* self, const SEL& cmd, bool animated)
{
    // The earlier implementation runs first, whatever the switch says, so that the host's items
    // are in place before ours is added.
    qv::previousUpdateBarItems().call<void, bool>(self, cmd, animated);
    if (!CachedPreferenceFlags::get(PreferenceFlag::Enabled))
        return;
    auto browser = browserController(self);
    if (!browser)
        return;
    auto navigationItem = browser->navigationItem();
    // Read before the slot is overwritten below, since the old button is needed to find and remove
    // it.
    auto previous = editButtonSlot();
    auto icon = UIImage::imageWithContentsOfFile(kEditIconPath);
    if (icon)
        qvSetImageSourcePath(icon, kEditIconPath);
    auto button = UIBarButtonItem::initWithImage(icon, UIBarButtonItemStyle::Plain, browser, "newEditButtontapped:");
    editButtonSlot() = button;
    // An empty 20 by 20 image, not opaque, replaces the button's background. Scale 0 means the
    // screen's own scale, and the begin and end calls must stay paired.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 20), false, 0);
    auto blank = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    button->setBackgroundImage(blank, 0, UIBarMetrics::Default);

    // Every item the host put on the right stays; only our own earlier button goes.
    auto items = navigationItem->rightBarButtonItems();
    // Compares pointers, so just the button from the last update goes. Without this step each
    // update would add one more.
    std::erase_if(items, [&](const std::shared_ptr<UIBarButtonItem>& item) { return item == previous; });
    items.push_back(button);
    navigationItem->setRightBarButtonItems(std::move(items), animated);
}

void newEditButtontapped(NSObject* self, NSObject*)
{
    auto browser = browserController(self);
    if (!browser)
        return;
    auto asset = qv::msgSend<std::shared_ptr<NSObject>>(self, "currentAsset").value_or(nullptr);
    // No asset, or no answer from it, gives an empty path and so a null image. The editor is still
    // created with it, and the finish handler deals with a missing image.
    auto path = qv::msgSend<std::string>(asset, "pathForOriginalFile").value_or(std::string());
    auto image = path.empty() ? nullptr : UIImage::imageWithContentsOfFile(path);

    auto delegate = std::make_shared<BrowserEditorDelegate>(browser);
    auto editor = QVImageEditor::initWithImage(image, std::static_pointer_cast<QVImageEditorDelegate>(delegate));
    if (!editor)
        return;
    editor->setDelegate(std::static_pointer_cast<QVImageEditorDelegate>(delegate));
    // Ties the delegate's life to the editor's. The editor holds it weakly, so without this it
    // would be gone when this function returns and no answer would reach the browser.
    objc_setAssociatedObject(editor.get(), &kDelegateKey, delegate, objc_AssociationPolicy::RetainNonatomic);
    // Each tool's switch is looked up by its preference key, before the editor is shown. A key the
    // cache does not know counts as off.
    applyToolTable(*editor, [](const std::string& key) { return CachedPreferenceFlags::get(key); });
    if (CachedPreferenceFlags::get(PreferenceFlag::Enabled))
        browser->presentViewController(editor, true);
}

void imageEditorDidFinishEdittingWithImage(NSObject* self, std::shared_ptr<NSObject> editorObject,
    std::shared_ptr<NSObject> imageObject, std::shared_ptr<NSObject>)
{
    auto browser = browserController(self);
    auto editor = qv_cast<UIViewController>(editorObject);
    auto image = qv_cast<UIImage>(imageObject);
    if (!image) {
        // Nothing to save or share: the photo on screen could not be read.
        if (editor)
            editor->dismissViewControllerAnimated(true, showUnreadablePhotoAlert);
        else
            showUnreadablePhotoAlert();
        return;
    }
    // Both ways only start the save and report to the log. The share sheet does not wait for the
    // result and appears even if the save fails.
    if (CachedPreferenceFlags::get(PreferenceFlag::SaveToAlbum))
        saveQilImage(std::make_shared<ALAssetsLibrary>(), image, QuilloraActivity::kAlbumName, logAlbumSaveResult());
    else
        writeImageToSavedPhotosAlbumLoggingErrors(image);
    if (!browser)
        return;
    std::weak_ptr<UIViewController> weakBrowser = browser;
    // The sheet can only come up once the editor has gone.
    auto present = [weakBrowser, image] {
        // The image is held strongly until the sheet is made, but the browser only weakly: if it
        // has gone by then, no sheet is shown.
        if (auto strong = weakBrowser.lock())
            presentShareSheet(strong, image);
    };
    if (editor)
        editor->dismissViewControllerAnimated(true, present);
    else
        present();
}

void imageEditorDidCancel(NSObject*, std::shared_ptr<NSObject> editorObject)
{
    if (auto editor = qv_cast<UIViewController>(editorObject))
        editor->dismissViewControllerAnimated(true, [] {});
}

void editWithPath(NSObject*, std::string path)
{
    // Removes the file at the path only when the library recorded it as its own temporary file.
    // Any other path is left alone and logged, so a caller cannot delete a user's file this way.
    if (!removeRecordedTemporaryFile(path))
        NSLog("Not removed: %s is not a temporary file of this library", path.c_str());
}

} // namespace qv
