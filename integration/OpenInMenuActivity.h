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
class UIBarButtonItem;
class UIView;

// What the delegate of an open-in activity hears of its open-in menu. Every method is optional.
template<class Activity> class OpenInMenuDelegate {
public:
    virtual ~OpenInMenuDelegate() = default;
    virtual void openInAppActivityWillPresentDocumentInteractionController(Activity&) { }
    virtual void openInAppActivityDidDismissDocumentInteractionController(Activity&) { }
};

// The menu handling of the activities that hand the shared files to another app through the open-in menu. Performing
// dismisses the share sheet's presenter first (a popover, or a presented view controller in the dismissal's
// completion), then opens the menu for a single file at once and first asks which for several. On a pad the menus
// show from the bar button item when there is one, else from `rect` in `superView`; on a phone from the view's
// corner. Without an app for the file an alert says so and the activity ends with NO; so does a cancelled chooser.
// The activity decides its texts, how one file is opened and how it ends. The runtime does not know this class:
// each activity is a direct subclass of UIActivity there.
class OpenInMenuActivity : public UIActivity,
                           public UIActionSheetDelegate,
                           public UIDocumentInteractionControllerDelegate {
public:
    // The menu opening or closing, for the activity's delegate.
    enum class MenuEvent { WillPresent, DidDismiss };

    template<class Activity> static std::shared_ptr<Activity> withViewAndRect(std::shared_ptr<UIView> view, CGRect rect)
    {
        auto activity = std::make_shared<Activity>();
        activity->setSuperView(std::move(view));
        activity->setRect(rect);
        return activity;
    }
    template<class Activity>
    static std::shared_ptr<Activity> withViewAndBarButtonItem(
        std::shared_ptr<UIView> view, std::shared_ptr<UIBarButtonItem> item)
    {
        auto activity = std::make_shared<Activity>();
        activity->setSuperView(std::move(view));
        activity->setBarButtonItem(std::move(item));
        return activity;
    }

    void performActivity() override;

    virtual void openDocumentInteractionControllerWithFileURL(const std::shared_ptr<NSURL>& url) = 0;
    void openSelectFileActionSheet();
    void dismissDocumentInteractionControllerAnimated(bool animated);
    static std::string UTIForURL(const std::shared_ptr<NSURL>& url);

    const std::shared_ptr<UIView>& superView() const { return m_superView; }
    void setSuperView(std::shared_ptr<UIView> view) { m_superView = std::move(view); }
    // Unretained on the device; weak here.
    std::shared_ptr<NSObject> superViewController() const { return m_superViewController.lock(); }
    void setSuperViewController(const std::shared_ptr<NSObject>& controller) { m_superViewController = controller; }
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

protected:
    // The activity's text for an English key.
    virtual std::string menuText(const std::string& key) const = 0;
    // Hands the event to the activity's delegate.
    virtual void tellDelegate(MenuEvent event) = 0;
    // Ends the activity; only the first call of a run counts.
    virtual void finish(bool completed) { activityDidFinish(completed); }
    // Whether the share sheet's presenter is a popover controller, dismissed as one.
    virtual bool presenterIsPopover(const NSObject& controller) const;
    // Whether closing the open-in menu ends the activity completed, whether or not a file was sent.
    virtual bool closingMenuCompletes() const { return false; }

    void setFileURLs(std::vector<std::shared_ptr<NSURL>> urls) { m_fileURLs = std::move(urls); }
    // A new open-in controller for `url`, answering to this activity, as `docController`.
    void makeDocController(const std::shared_ptr<NSURL>& url, const std::string& uti);
    // Shows `docController`'s menu; when no app opens the file, the alert titled by `noAppTitleKey` and the end.
    void presentOpenInMenu(const std::string& noAppTitleKey);

private:
    std::shared_ptr<UIView> m_superView;
    std::weak_ptr<NSObject> m_superViewController;
    std::vector<std::shared_ptr<NSURL>> m_fileURLs;
    std::shared_ptr<UIBarButtonItem> m_barButtonItem;
    std::shared_ptr<UIDocumentInteractionController> m_docController;
    std::shared_ptr<UIActionSheet> m_fileChooser;
    mutable std::mutex m_rectMutex;
    CGRect m_rect {};
};

// The delegate's side of a menu event, for an activity whose delegate adopts OpenInMenuDelegate<Activity>.
template<class Activity, class Delegate>
void tellOpenInMenuDelegate(
    Activity& activity, const std::shared_ptr<Delegate>& delegate, OpenInMenuActivity::MenuEvent event)
{
    if (!delegate)
        return;
    if (event == OpenInMenuActivity::MenuEvent::WillPresent)
        delegate->openInAppActivityWillPresentDocumentInteractionController(activity);
    else
        delegate->openInAppActivityDidDismissDocumentInteractionController(activity);
}
