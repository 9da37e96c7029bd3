/*
 * Shows an action sheet of the apps that can open one file and hands the file to the chosen one.
 * Both present methods go through prepareMenu, which asks the provider for apps, builds the sheet
 * and makes the controller hold a strong reference to itself. The sheet then calls back on a click
 * and on its dismissal, and the dismissal drops that reference. m_menuApplications maps button
 * indexes to apps, so it must stay in button order while the menu is up.
 */
#include "platform/uikit/UIDocumentInteractionController.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/PlatformContext.h"

#include <mutex>

namespace {

// The mutex lives beside the value it guards, in one service of the platform context.
struct ProviderSlot {
    std::mutex mutex;
    UIDocumentInteractionController::Provider value;
};

ProviderSlot& providerSlot()
{
    return qv::PlatformContext::shared().service<ProviderSlot>(qv::PlatformService::DocumentProviders);
}

std::mutex& providerMutex() { return providerSlot().mutex; }

UIDocumentInteractionController::Provider& provider() { return providerSlot().value; }

// Returns a copy, so the provider's functions run with no lock held and may call setProvider
// themselves.
UIDocumentInteractionController::Provider currentProvider()
{
    std::lock_guard lock(providerMutex());
    return provider();
}

} // namespace

std::shared_ptr<UIDocumentInteractionController> UIDocumentInteractionController::interactionControllerWithURL(
    std::shared_ptr<NSURL> url)
{
    auto controller = std::make_shared<UIDocumentInteractionController>();
    controller->m_url = std::move(url);
    return controller;
}

void UIDocumentInteractionController::setProvider(Provider value)
{
    std::lock_guard lock(providerMutex());
    provider() = std::move(value);
}

std::string UIDocumentInteractionController::name() const { return m_url ? m_url->lastPathComponent() : ""; }

std::vector<UIOpenInApplication> UIDocumentInteractionController::applications() const
{
    auto current = currentProvider();
    // The function is tested as well as the URL because calling an empty std::function throws.
    if (!m_url || !m_url->isFileURL() || !current.applicationsForDocument)
        return {};
    return current.applicationsForDocument(m_uti, m_url->path());
}

bool UIDocumentInteractionController::prepareMenu()
{
    // One menu at a time: a second request is refused while the first sheet is held.
    if (m_menu)
        return false;
    m_menuApplications = applications();
    if (m_menuApplications.empty())
        return false;
    std::weak_ptr<UIActionSheetDelegate> sheetDelegate
        = std::static_pointer_cast<UIActionSheetDelegate>(sharedAs<UIDocumentInteractionController>());
    m_menu = UIActionSheet::initWithTitle(std::nullopt, sheetDelegate, std::nullopt, std::nullopt);
    for (const auto& app : m_menuApplications)
        m_menu->addButtonWithTitle(app.name);
    // Cancel goes in last, so app buttons keep the indexes of m_menuApplications. With two apps
    // they are 0 and 1, and Cancel is 2.
    m_menu->setCancelButtonIndex(m_menu->addButtonWithTitle("Cancel"));
    // The sheet gets only a weak delegate, so without this reference a controller its caller lets
    // go would vanish under an open menu.
    m_keepAlive = sharedAs<UIDocumentInteractionController>();
    if (auto d = delegate())
        d->documentInteractionControllerWillPresentOpenInMenu(*this);
    return true;
}

bool UIDocumentInteractionController::presentOpenInMenuFromRect(
    CGRect rect, const std::shared_ptr<UIView>& view, bool animated)
{
    if (!prepareMenu())
        return false;
    // The local reference keeps the sheet alive through the call even if a callback clears m_menu.
    auto menu = m_menu;
    menu->showFromRect(rect, view, animated);
    // A sheet that did not appear will not report a dismissal, so the menu and the self-reference
    // are dropped here.
    if (!menu->isVisible()) {
        m_menu = nullptr;
        m_keepAlive = nullptr;
        return false;
    }
    return true;
}

bool UIDocumentInteractionController::presentOpenInMenuFromBarButtonItem(
    const std::shared_ptr<UIBarButtonItem>& item, bool animated)
{
    if (!prepareMenu())
        return false;
    auto menu = m_menu;
    menu->showFromBarButtonItem(item, animated);
    if (!menu->isVisible()) {
        m_menu = nullptr;
        m_keepAlive = nullptr;
        return false;
    }
    return true;
}

void UIDocumentInteractionController::dismissMenuAnimated(bool animated)
{
    if (m_menu)
        m_menu->dismissWithClickedButtonIndex(m_menu->cancelButtonIndex(), animated);
}

void UIDocumentInteractionController::actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex)
{
    // The upper bound also filters out Cancel, whose index equals the number of apps.
    if (&actionSheet != m_menu.get() || buttonIndex < 0 || buttonIndex >= static_cast<long>(m_menuApplications.size()))
        return;
    // A copy, because a dismissal during the calls below would clear the list.
    const auto app = m_menuApplications[static_cast<size_t>(buttonIndex)];
    auto keep = sharedAs<UIDocumentInteractionController>();
    auto d = delegate();
    if (d)
        d->documentInteractionControllerWillBeginSendingToApplication(*this, app.bundleIdentifier);
    auto current = currentProvider();
    const bool sent = current.send && m_url && current.send(app.bundleIdentifier, m_url->path());
    if (!sent) {
        NSLog("The document could not be sent to %s", app.bundleIdentifier.c_str());
        return;
    }
    // The delegate is looked up again since it is held weakly and may have been replaced during
    // the send. It hears of the end only after a successful send.
    if ((d = delegate()))
        d->documentInteractionControllerDidEndSendingToApplication(*this, app.bundleIdentifier);
}

void UIDocumentInteractionController::actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, long)
{
    if (&actionSheet != m_menu.get())
        return;
    // Moved to a local so the controller survives until this method returns. The menu state is
    // cleared before the delegate is told, so the delegate can present a new menu at once.
    auto keep = std::move(m_keepAlive);
    m_keepAlive = nullptr;
    m_menu = nullptr;
    m_menuApplications.clear();
    if (auto d = delegate())
        d->documentInteractionControllerDidDismissOpenInMenu(*this);
}
