/*
 * Runs the open-in flow from the share sheet to the end of the activity. performActivity gets the
 * presenter out of the way, then opens the single file or shows a chooser whose answer comes back
 * in actionSheetDidDismissWithButtonIndex. The subclass opens the chosen file, normally through
 * makeDocController and then presentOpenInMenu, in that order. Each way out leads to finish, which
 * may be reached more than once in a run. The files, the chooser and the menu controller are
 * members because they must last between these callbacks.
 */
#include "integration/OpenInMenuActivity.h"

#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/services/UTType.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

namespace {

bool isPhone() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Phone; }

} // namespace

CGRect OpenInMenuActivity::rect() const
{
    // A CGRect is several numbers, so the lock keeps a reader from getting half of an old value
    // and half of a new one.
    std::lock_guard lock(m_rectMutex);
    return m_rect;
}

void OpenInMenuActivity::setRect(CGRect rect)
{
    std::lock_guard lock(m_rectMutex);
    m_rect = rect;
}

std::string OpenInMenuActivity::UTIForURL(const std::shared_ptr<NSURL>& url)
{
    if (!url)
        return {};
    // An extension with no known type gives an empty string, the same as a null URL.
    return UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, url->pathExtension(), nullptr)
        .value_or(std::string());
}

bool OpenInMenuActivity::presenterIsPopover(const NSObject& controller) const
{
    // Asks for the selector and not for a class, since the presenter is held as a plain NSObject.
    return controller.respondsToSelector("dismissPopoverAnimated:");
}

void OpenInMenuActivity::performActivity()
{
    auto controller = superViewController();
    // The presenter is held weakly. When it is unset or gone there is nothing to dismiss, and the
    // run ends as completed without a menu.
    if (!controller) {
        finish(true);
        return;
    }
    // The dismissal may finish after the activity has been released, so the callback holds it
    // weakly and then does nothing.
    std::weak_ptr<OpenInMenuActivity> weak = sharedAs<OpenInMenuActivity>();
    auto open = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_fileURLs.empty()) {
            // Nothing could be prepared (every item failed to become a file): there is nothing to offer.
            self->finish(false);
        } else if (self->m_fileURLs.size() < 2) {
            // The list has exactly one entry here, so the last is also the first.
            self->openDocumentInteractionControllerWithFileURL(self->m_fileURLs.back());
        } else {
            self->openSelectFileActionSheet();
        }
    };
    if (presenterIsPopover(*controller)) {
        qv::msgSend<void, bool>(controller, "dismissPopoverAnimated:", true);
        // A popover dismissed from code does not tell its delegate, so the message is sent by hand
        // to let the owner clean up.
        auto popoverDelegate = qv::msgSend<std::shared_ptr<NSObject>>(controller, "delegate").value_or(nullptr);
        if (popoverDelegate && popoverDelegate->respondsToSelector("popoverControllerDidDismissPopover:"))
            qv::msgSend<void, std::shared_ptr<NSObject>>(
                popoverDelegate, "popoverControllerDidDismissPopover:", controller);
        open();
        return;
    }
    auto viewController = qv_cast<UIViewController>(controller);
    if (viewController && viewController->presentingViewController()) {
        // The menu waits for the dismissal to end, because its view cannot present while another
        // controller is still going away.
        viewController->dismissViewControllerAnimated(true, open);
        return;
    }
    open();
}

void OpenInMenuActivity::makeDocController(const std::shared_ptr<NSURL>& url, const std::string& uti)
{
    // Stored in a member because the controller must stay alive while its menu is open.
    m_docController = UIDocumentInteractionController::interactionControllerWithURL(url);
    m_docController->setDelegate(
        std::static_pointer_cast<UIDocumentInteractionControllerDelegate>(sharedAs<OpenInMenuActivity>()));
    m_docController->setUTI(uti);
}

void OpenInMenuActivity::presentOpenInMenu(const std::string& noAppTitleKey)
{
    bool shown = false;
    // The result tells whether a menu came up. On a pad the bar button item comes before the
    // rectangle when both are set.
    if (!isPhone() && m_barButtonItem)
        shown = m_docController->presentOpenInMenuFromBarButtonItem(m_barButtonItem, true);
    else
        shown = m_docController->presentOpenInMenuFromRect(isPhone() ? CGRectZero : rect(), m_superView, true);
    if (shown)
        return;
    // The device's model name, such as "iPad", takes the place of %@.
    auto message
        = qv::format(menuText("Your %@ doesn't seem to have any other Apps installed that can open this document."),
            { UIDevice::currentDevice()->localizedModel() });
    UIAlertView::initWithTitle(menuText(noAppTitleKey), message, {}, menuText("OK"))->show();
    finish(false);
}

void OpenInMenuActivity::openSelectFileActionSheet()
{
    std::weak_ptr<UIActionSheetDelegate> delegate
        = std::static_pointer_cast<UIActionSheetDelegate>(sharedAs<OpenInMenuActivity>());
    m_fileChooser = UIActionSheet::initWithTitle(menuText("Select a file"), delegate, std::nullopt, std::nullopt);
    // Buttons are added in the order of the files and before Cancel, so a button's index is also
    // its file's index. With three files, 0 to 2 are files and 3 is Cancel.
    for (const auto& url : m_fileURLs)
        m_fileChooser->addButtonWithTitle(url->lastPathComponent());
    m_fileChooser->setCancelButtonIndex(m_fileChooser->addButtonWithTitle(menuText("Cancel")));
    if (!isPhone() && m_barButtonItem)
        m_fileChooser->showFromBarButtonItem(m_barButtonItem, true);
    else
        m_fileChooser->showFromRect(isPhone() ? CGRectZero : rect(), m_superView, true);
    // A sheet that never showed sends no dismissal, so the activity has to end here or it would
    // stay open.
    if (!m_fileChooser->isVisible()) {
        m_fileChooser = nullptr;
        finish(false);
    }
}

void OpenInMenuActivity::dismissDocumentInteractionControllerAnimated(bool animated)
{
    if (m_docController)
        m_docController->dismissMenuAnimated(animated);
    finish(false);
}

void OpenInMenuActivity::actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex)
{
    // Answers only for the current chooser. A late call from another sheet must not pick a file.
    if (&actionSheet != m_fileChooser.get())
        return;
    // Moves the chooser into a local so that the sheet outlives the member. The actionSheet
    // reference is still read below.
    auto keep = std::move(m_fileChooser);
    m_fileChooser = nullptr;
    // Cancel, a negative index and anything past the last file count as no choice, which also
    // keeps the index below in range.
    if (buttonIndex == actionSheet.cancelButtonIndex() || buttonIndex < 0
        || buttonIndex >= static_cast<long>(m_fileURLs.size())) {
        finish(false);
        return;
    }
    openDocumentInteractionControllerWithFileURL(m_fileURLs[static_cast<size_t>(buttonIndex)]);
}

void OpenInMenuActivity::documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController&)
{
    tellDelegate(MenuEvent::WillPresent);
}

void OpenInMenuActivity::documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController&)
{
    tellDelegate(MenuEvent::DidDismiss);
    // Closing the menu ends the activity too; after a send, which ended it already, this changes nothing.
    finish(closingMenuCompletes());
}
