#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIActivity.h"
#include "platform/uikit/UIDocumentInteractionController.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KROpenInAppActivity;
class NSBundle;
class NSURL;
class UIBarButtonItem;
class UIView;

// Every method is optional.
class KROpenInAppActivityDelegate {
public:
    virtual ~KROpenInAppActivityDelegate() = default;
    virtual void openInAppActivityWillPresentDocumentInteractionController(KROpenInAppActivity&) { }
    virtual void openInAppActivityDidDismissDocumentInteractionController(KROpenInAppActivity&) { }
    virtual void openInAppActivityDidEndSendingToApplication(KROpenInAppActivity&) { }
};

// Hands the shared file, or the shared image as a temporary JPEG, to another app through the open-in menu; with
// several files it first asks which. The activity ends once: with YES after a send, with NO when the menu or
// the file chooser is closed without one or no app opens the file. Temporary JPEGs it wrote are removed when it
// ends. After a send the Instagram app is force-quit through the app registry.
class KROpenInAppActivity : public UIActivity,
                            public UIActionSheetDelegate,
                            public UIDocumentInteractionControllerDelegate {
    QV_OBJECT(KROpenInAppActivity, UIActivity)
public:
    KROpenInAppActivity() = default;
    ~KROpenInAppActivity() override;

    // The host's "KROpenInAppActivity.bundle" when it has one, else the editor's resource bundle.
    static std::shared_ptr<NSBundle> bundle();
    static std::shared_ptr<KROpenInAppActivity> initWithViewAndRect(std::shared_ptr<UIView> view, CGRect rect);
    static std::shared_ptr<KROpenInAppActivity> initWithViewAndBarButtonItem(
        std::shared_ptr<UIView> view, std::shared_ptr<UIBarButtonItem> item);

    std::string activityType() const override { return "KROpenInAppActivity"; }
    std::string activityTitle() const override;
    std::shared_ptr<UIImage> activityImage() const override;
    bool canPerformWithActivityItems(const UIActivityItems& items) override;
    void prepareWithActivityItems(const UIActivityItems& items) override;
    void performActivity() override;

    void openDocumentInteractionControllerWithFileURL(const std::shared_ptr<NSURL>& url);
    void openSelectFileActionSheet();
    void dismissDocumentInteractionControllerAnimated(bool animated);
    // A temporary JPEG (quality 0.8) named by a fresh UUID; null when the image cannot be encoded or written.
    std::shared_ptr<NSURL> localFileURLForImage(const std::shared_ptr<UIImage>& image);
    static std::string UTIForURL(const std::shared_ptr<NSURL>& url);

    const std::shared_ptr<UIView>& superView() const { return m_superView; }
    void setSuperView(std::shared_ptr<UIView> view) { m_superView = std::move(view); }
    // Unretained on the device; weak here.
    std::shared_ptr<NSObject> superViewController() const { return m_superViewController.lock(); }
    void setSuperViewController(const std::shared_ptr<NSObject>& controller) { m_superViewController = controller; }
    std::shared_ptr<KROpenInAppActivityDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KROpenInAppActivityDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<std::shared_ptr<NSURL>>& fileURLs() const { return m_fileURLs; }
    const std::shared_ptr<UIBarButtonItem>& barButtonItem() const { return m_barButtonItem; }
    void setBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { m_barButtonItem = std::move(item); }
    const std::shared_ptr<UIDocumentInteractionController>& docController() const { return m_docController; }
    CGRect rect() const;
    void setRect(CGRect rect);
    // The file chooser while it shows.
    const std::shared_ptr<UIActionSheet>& fileChooser() const { return m_fileChooser; }

    void actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex) override;
    void documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController& controller) override;
    void documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController& controller) override;
    void documentInteractionControllerDidEndSendingToApplication(
        UIDocumentInteractionController& controller, const std::string& application) override;

    static constexpr const char* kTable = "KROpenInAppActivityLocalizable";

private:
    std::string text(const std::string& key) const;
    void finish(bool completed);
    void removeTemporaryFiles();

    std::shared_ptr<UIView> m_superView;
    std::weak_ptr<NSObject> m_superViewController;
    std::weak_ptr<KROpenInAppActivityDelegate> m_delegate;
    std::vector<std::shared_ptr<NSURL>> m_fileURLs;
    std::shared_ptr<UIBarButtonItem> m_barButtonItem;
    std::shared_ptr<UIDocumentInteractionController> m_docController;
    std::shared_ptr<UIActionSheet> m_fileChooser;
    std::vector<std::string> m_temporaryFiles;
    mutable std::mutex m_rectMutex;
    CGRect m_rect {};
};
