#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"
#include "platform/uikit/UIActionSheet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSURL;
class UIBarButtonItem;
class UIDocumentInteractionController;
class UIView;

// Every method is optional.
class UIDocumentInteractionControllerDelegate {
public:
    virtual ~UIDocumentInteractionControllerDelegate() = default;
    virtual void documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController& controller)
    {
        (void)controller;
    }
    virtual void documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController& controller)
    {
        (void)controller;
    }
    virtual void documentInteractionControllerWillBeginSendingToApplication(
        UIDocumentInteractionController& controller, const std::string& application)
    {
        (void)controller;
        (void)application;
    }
    virtual void documentInteractionControllerDidEndSendingToApplication(
        UIDocumentInteractionController& controller, const std::string& application)
    {
        (void)controller;
        (void)application;
    }
};

// An app that can open a document, as the open-in menu lists it.
struct UIOpenInApplication {
    std::string bundleIdentifier;
    std::string name;
};

// Offers one file to the other apps that open its type. The open-in menu lists them with Cancel; choosing an app
// sends the file (willBegin, the copy into the app's inbox, didEnd) and then the menu goes
// (documentInteractionControllerDidDismissOpenInMenu); Cancel only dismisses. So a delegate sees the dismissal
// after any send. While its menu shows, the controller keeps itself alive.
class UIDocumentInteractionController : public NSObject, public UIActionSheetDelegate {
    QV_OBJECT(UIDocumentInteractionController, NSObject)
public:
    UIDocumentInteractionController() = default;
    static std::shared_ptr<UIDocumentInteractionController> interactionControllerWithURL(std::shared_ptr<NSURL> url);

    const std::shared_ptr<NSURL>& URL() const { return m_url; }
    void setURL(std::shared_ptr<NSURL> url) { m_url = std::move(url); }
    const std::string& UTI() const { return m_uti; }
    void setUTI(std::string uti) { m_uti = std::move(uti); }
    // The file's name.
    std::string name() const;
    std::shared_ptr<UIDocumentInteractionControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIDocumentInteractionControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // False, and nothing shown, when no app opens the file (or there is no file URL). On a pad the menu points at
    // the rectangle (in the view) or the item.
    bool presentOpenInMenuFromRect(CGRect rect, const std::shared_ptr<UIView>& view, bool animated);
    bool presentOpenInMenuFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated);
    void dismissMenuAnimated(bool animated);
    bool isMenuVisible() const { return m_menu != nullptr; }
    const std::shared_ptr<UIActionSheet>& menu() const { return m_menu; }

    // The apps the menu lists for the current type.
    std::vector<UIOpenInApplication> applications() const;

    // How apps are found and files handed over; the device plugs in its registry of installed apps.
    struct Provider {
        std::function<std::vector<UIOpenInApplication>(const std::string& uti, const std::string& devicePath)>
            applicationsForDocument;
        // Answers whether the file reached the app.
        std::function<bool(const std::string& bundleIdentifier, const std::string& devicePath)> send;
    };
    static void setProvider(Provider provider);

    void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex) override;
    void actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex) override;

private:
    bool prepareMenu();

    std::shared_ptr<NSURL> m_url;
    std::string m_uti;
    std::weak_ptr<UIDocumentInteractionControllerDelegate> m_delegate;
    std::vector<UIOpenInApplication> m_menuApplications;
    std::shared_ptr<UIActionSheet> m_menu;
    std::shared_ptr<UIDocumentInteractionController> m_keepAlive;
};
