#pragma once

#include "platform/foundation/Value.h"
#include "platform/services/MFMailComposeViewController.h"
#include "platform/services/PSViewController.h"
#include "platform/services/URLFetcher.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UITableView.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class UIBarButtonItem;
class UIImage;
class UIImageView;
struct OVTInfoPageSettings;

// The developer information page: the maker's profile from the settings bundle (a header picture, the products
// under "Work", the contact pages under "Contact Me") in rounded cards; a product opens in the package manager or
// on the package-listing site, a contact opens its web page or a mail with a device report; the refresh button
// downloads a newer profile from the maker's server and shows it.
class OVTInfoPageViewController : public PSViewController,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate,
                                  public MFMailComposeViewControllerDelegate,
                                  public UIAlertViewDelegate {
    QV_OBJECT(OVTInfoPageViewController, PSViewController)
public:
    static constexpr const char* kBundlePath = "/Library/PreferenceBundles/Quillora8Prefs.bundle";
    static constexpr const char* kProfileFolder = "/Library/PreferenceBundles/Quillora8Prefs.bundle/oVTProfile/";
    static constexpr const char* kProfilePath = "/Library/PreferenceBundles/Quillora8Prefs.bundle/oVTProfile/info.json";

    // Reads the profile and queues the header, as the page's init did.
    static std::shared_ptr<OVTInfoPageViewController> create();
    OVTInfoPageViewController() = default;
    // Cancels a refresh that is still downloading.
    ~OVTInfoPageViewController() override;

    // The profile shown; nothing when there is none or it did not read.
    const std::optional<Value>& infoDict() const { return m_infoDict; }
    const std::shared_ptr<UITableView>& infoTableView() const { return m_infoTableView; }
    const std::shared_ptr<UIImageView>& imageViewHeader() const { return m_imageViewHeader; }
    const std::shared_ptr<MFMailComposeViewController>& mailComposer() const { return m_mailComposer; }

    void viewDidLoad() override;

    // The refresh button: downloads the profile address on a thread of its own. Only a download that reads as a
    // complete profile replaces the file (atomically), after which the page reads it again and shows it; any
    // other outcome leaves file and page as they were and says why in an alert.
    void updateProfilesInfo();
    bool isRefreshing() const { return m_refreshing; }
    void setDownloadLimits(URLFetcher::Limits limits) { m_downloadLimits = limits; }

    long numberOfSectionsInTableView(UITableView&) override { return 2; }
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, long section) override;
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(
        UITableView& tableView, const NSIndexPath& indexPath) override;
    void tableViewWillDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    // The address a profile value opens as: a web address without its scheme (no flag), a package (`cydia`), an
    // author (`more`) or a mail address (`mail`). The value is URL-encoded, so it can never change the scheme or
    // break out of its part of the address. Nothing for a mix of flags, or a prefix setting without a scheme.
    static std::optional<std::string> addressFor(
        const std::string& value, bool cydia, bool more, bool mail, const OVTInfoPageSettings& settings);
    // Opens that address through the device's URL handling (which hands it to the app of its scheme, or logs it);
    // answers whether an app took it.
    bool openURL(const std::string& value, bool cydia, bool more, bool mail);
    void sendEmailToMe();
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller, MFMailComposeResult result,
        const std::optional<std::string>& error) override;
    void alertViewClickedButtonAtIndex(UIAlertView&, long) override { }

    // The device's machine identifier ("iPhone6,1" on the simulated phone) and its readable name.
    static std::string hardwareString();
    static std::optional<std::string> hardwareDescription();
    // The model table: an exact match, else "iPhone", "iPod" or "iPad" by the identifier's beginning, else nothing.
    static std::optional<std::string> descriptionForHardware(const std::string& identifier);
    static std::string reportBody(
        const std::string& systemName, const std::string& systemVersion, const std::optional<std::string>& device);

private:
    struct Refresh {
        URLFetcher::Result download;
        std::optional<std::string> refusal;
    };

    void loadProfile();
    std::shared_ptr<UIImage> profileImage(const std::optional<std::string>& name) const;
    void installHeader();
    void refreshFinished(Refresh refresh);
    void refreshTapped(UIBarButtonItem* sender);
    void showAlert(const std::string& title, const std::string& message, bool delegated);

    std::optional<Value> m_infoDict;
    std::shared_ptr<UITableView> m_infoTableView;
    std::shared_ptr<UIImageView> m_imageViewHeader;
    std::shared_ptr<UIView> m_header;
    std::shared_ptr<UIImage> m_avatar;
    bool m_headerQueued { false };
    std::shared_ptr<MFMailComposeViewController> m_mailComposer;
    std::shared_ptr<UIBarButtonItem> m_refreshButton;

    URLFetcher::Limits m_downloadLimits { .timeoutSeconds = 15, .maximumBytes = 512 * 1024 };
    bool m_refreshing { false };
    std::shared_ptr<std::atomic<bool>> m_cancelRefresh;
    // The download's own thread: blocking work stays off the main thread and off the image worker pool.
    std::thread m_refreshThread;
};
