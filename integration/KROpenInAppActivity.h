#pragma once

#include "integration/OpenInMenuActivity.h"

#include <memory>
#include <string>
#include <vector>

class KROpenInAppActivity;
class NSBundle;

// Every method is optional.
class KROpenInAppActivityDelegate : public OpenInMenuDelegate<KROpenInAppActivity> {
public:
    virtual void openInAppActivityDidEndSendingToApplication(KROpenInAppActivity&) { }
};

// Hands the shared file, or the shared image as a temporary JPEG, to another app through the open-in menu; with
// several files it first asks which. The activity ends once: with YES after a send, with NO when the menu or
// the file chooser is closed without one or no app opens the file. Temporary JPEGs it wrote are removed when it
// ends. After a send the Instagram app is force-quit through the app registry.
class KROpenInAppActivity : public OpenInMenuActivity {
    QV_OBJECT(KROpenInAppActivity, UIActivity)
public:
    KROpenInAppActivity() = default;
    ~KROpenInAppActivity() override;

    // The host's "KROpenInAppActivity.bundle" when it has one, else the editor's resource bundle.
    static std::shared_ptr<NSBundle> bundle();
    static std::shared_ptr<KROpenInAppActivity> initWithViewAndRect(std::shared_ptr<UIView> view, CGRect rect)
    {
        return withViewAndRect<KROpenInAppActivity>(std::move(view), rect);
    }
    static std::shared_ptr<KROpenInAppActivity> initWithViewAndBarButtonItem(
        std::shared_ptr<UIView> view, std::shared_ptr<UIBarButtonItem> item)
    {
        return withViewAndBarButtonItem<KROpenInAppActivity>(std::move(view), std::move(item));
    }

    std::string activityType() const override { return "KROpenInAppActivity"; }
    std::string activityTitle() const override;
    std::shared_ptr<UIImage> activityImage() const override;
    bool canPerformWithActivityItems(const UIActivityItems& items) override;
    void prepareWithActivityItems(const UIActivityItems& items) override;

    void openDocumentInteractionControllerWithFileURL(const std::shared_ptr<NSURL>& url) override;
    // A temporary JPEG (quality 0.8) named by a fresh UUID; null when the image cannot be encoded or written.
    std::shared_ptr<NSURL> localFileURLForImage(const std::shared_ptr<UIImage>& image);

    std::shared_ptr<KROpenInAppActivityDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KROpenInAppActivityDelegate> delegate) { m_delegate = std::move(delegate); }

    void documentInteractionControllerDidEndSendingToApplication(
        UIDocumentInteractionController& controller, const std::string& application) override;

    static constexpr const char* kTable = "KROpenInAppActivityLocalizable";

private:
    std::string menuText(const std::string& key) const override;
    void tellDelegate(MenuEvent event) override { tellOpenInMenuDelegate(*this, delegate(), event); }
    void finish(bool completed) override;
    void removeTemporaryFiles();

    std::weak_ptr<KROpenInAppActivityDelegate> m_delegate;
    std::vector<std::string> m_temporaryFiles;
};
