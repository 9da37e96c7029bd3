#pragma once

#include "integration/OpenInMenuActivity.h"

#include <memory>
#include <string>

class ULVOpenInActivity;

// Every method is optional.
class ULVOpenInActivityDelegate : public OpenInMenuDelegate<ULVOpenInActivity> { };

// The second open-in activity the library carries (nothing offers it): file URLs only, title and icon from the
// editor theme, other texts from the host. When the Instagram app's scheme cannot be opened it offers a square
// JPEG of the type only Instagram takes instead of the file itself. It ends when the open-in menu closes.
class ULVOpenInActivity : public OpenInMenuActivity {
    QV_OBJECT(ULVOpenInActivity, UIActivity)
public:
    ULVOpenInActivity() = default;

    static constexpr const char* kInstagramScheme = "instagram://";
    static constexpr const char* kInstagramType = "com.instagram.exclusivegram";

    static std::shared_ptr<ULVOpenInActivity> initWithViewAndRect(std::shared_ptr<UIView> view, CGRect rect)
    {
        return withViewAndRect<ULVOpenInActivity>(std::move(view), rect);
    }
    static std::shared_ptr<ULVOpenInActivity> initWithViewAndBarButtonItem(
        std::shared_ptr<UIView> view, std::shared_ptr<UIBarButtonItem> item)
    {
        return withViewAndBarButtonItem<ULVOpenInActivity>(std::move(view), std::move(item));
    }

    std::string activityType() const override { return "ULVOpenInActivity"; }
    std::string activityTitle() const override;
    std::shared_ptr<UIImage> activityImage() const override;
    bool canPerformWithActivityItems(const UIActivityItems& items) override;
    void prepareWithActivityItems(const UIActivityItems& items) override;

    void openDocumentInteractionControllerWithFileURL(const std::shared_ptr<NSURL>& url) override;
    // The top-left square of the stored pixels as a quality-1.0 JPEG at "<tmp>/instagram.igo"; null when the
    // file does not decode or cannot be written.
    static std::shared_ptr<NSURL> writeInstagramFile(const std::shared_ptr<NSURL>& url);

    std::shared_ptr<ULVOpenInActivityDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ULVOpenInActivityDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    std::string menuText(const std::string& key) const override;
    void tellDelegate(MenuEvent event) override { tellOpenInMenuDelegate(*this, delegate(), event); }
    // On a pad the presenter was taken to be a popover controller; a share sheet presented as a popover is not one
    // and answers no popover message, so anything else is dismissed as the view controller it is.
    bool presenterIsPopover(const NSObject& controller) const override;
    bool closingMenuCompletes() const override { return true; }

    std::weak_ptr<ULVOpenInActivityDelegate> m_delegate;
};
