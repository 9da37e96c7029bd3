#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIActivity.h"
#include "platform/uikit/UIDocumentInteractionController.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NSURL;
class ULVOpenInActivity;
class UIBarButtonItem;
class UIView;

// Every method is optional.
class ULVOpenInActivityDelegate {
public:
    virtual ~ULVOpenInActivityDelegate() = default;
    virtual void openInAppActivityWillPresentDocumentInteractionController(ULVOpenInActivity&) { }
    virtual void openInAppActivityDidDismissDocumentInteractionController(ULVOpenInActivity&) { }
};

// The second open-in activity the library carries (nothing offers it): file URLs only, title and icon from the
// editor theme, other texts from the host. When the Instagram app's scheme cannot be opened it offers a square
// JPEG of the type only Instagram takes instead of the file itself. It ends when the open-in menu closes.
class ULVOpenInActivity : public UIActivity,
                          public UIActionSheetDelegate,
                          public UIDocumentInteractionControllerDelegate {
    QV_OBJECT(ULVOpenInActivity, UIActivity)
public:
    ULVOpenInActivity() = default;

    static constexpr const char* kInstagramScheme = "instagram://";
    static constexpr const char* kInstagramType = "com.instagram.exclusivegram";

    static std::shared_ptr<ULVOpenInActivity> initWithViewAndRect(std::shared_ptr<UIView> view, CGRect rect);
    static std::shared_ptr<ULVOpenInActivity> initWithViewAndBarButtonItem(
        std::shared_ptr<UIView> view, std::shared_ptr<UIBarButtonItem> item);

    std::string activityType() const override { return "ULVOpenInActivity"; }
    std::string activityTitle() const override;
    std::shared_ptr<UIImage> activityImage() const override;
    bool canPerformWithActivityItems(const UIActivityItems& items) override;
    void prepareWithActivityItems(const UIActivityItems& items) override;
    void performActivity() override;

    void openDocumentInteractionControllerWithFileURL(const std::shared_ptr<NSURL>& url);
    void openSelectFileActionSheet();
    void dismissDocumentInteractionControllerAnimated(bool animated);
    static std::string UTIForURL(const std::shared_ptr<NSURL>& url);
    // The top-left square of the stored pixels as a quality-1.0 JPEG at "<tmp>/instagram.igo"; null when the
    // file does not decode or cannot be written.
    static std::shared_ptr<NSURL> writeInstagramFile(const std::shared_ptr<NSURL>& url);

    const std::shared_ptr<UIView>& superView() const { return m_superView; }
    std::shared_ptr<NSObject> superViewController() const { return m_superViewController.lock(); }
    void setSuperViewController(const std::shared_ptr<NSObject>& controller) { m_superViewController = controller; }
    std::shared_ptr<ULVOpenInActivityDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ULVOpenInActivityDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<std::shared_ptr<NSURL>>& fileURLs() const { return m_fileURLs; }
    const std::shared_ptr<UIBarButtonItem>& barButtonItem() const { return m_barButtonItem; }
    const std::shared_ptr<UIDocumentInteractionController>& docController() const { return m_docController; }
    CGRect rect() const;
    void setRect(CGRect rect);

    void actionSheetDidDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex) override;
    void documentInteractionControllerWillPresentOpenInMenu(UIDocumentInteractionController& controller) override;
    void documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController& controller) override;

private:
    static std::string text(const std::string& key);
    void present();

    std::shared_ptr<UIView> m_superView;
    std::weak_ptr<NSObject> m_superViewController;
    std::weak_ptr<ULVOpenInActivityDelegate> m_delegate;
    std::vector<std::shared_ptr<NSURL>> m_fileURLs;
    std::shared_ptr<UIBarButtonItem> m_barButtonItem;
    std::shared_ptr<UIDocumentInteractionController> m_docController;
    std::shared_ptr<UIActionSheet> m_fileChooser;
    mutable std::mutex m_rectMutex;
    CGRect m_rect {};
};
