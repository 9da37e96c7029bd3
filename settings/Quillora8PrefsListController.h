#pragma once

#include "platform/services/PSListController.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIApplication.h"
#include "settings/OVTVersionQuery.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIBarButtonItem;
class UIColor;
class UINavigationController;

// The settings list of the bundle: the master switch, one switch per tool, the album option, the colour switch
// with its four colour rows, the version and the developer row, labelled in English or Arabic, in the two blues
// while it is on screen, with a share button.
class Quillora8PrefsListController : public PSListController, public UIActionSheetDelegate {
    QV_OBJECT(Quillora8PrefsListController, PSListController)
public:
    struct Labels {
        std::string tweakEnableString, filterEnableString, adjustEnableString, effectEnableString, blurEnableString,
            rotateEnableString, clipEnableString, resizeEnableString, curveEnableString, stickerEnableString,
            emoticonEnableString, textEnableString, bemoEnableString, splashEnableString, drawEnableString,
            saveAlbumString, footerAdvancedString, colorsEnableString, naviBarEnableString, scroBarEnableString,
            naviBarItemsEnableString, scroBarItemsEnableString, versionEnableString, langChangeString, devCellMeString,
            followEnableString, vSiteEnableString, donateEnableString, shareTextString;
    };
    static Labels englishLabels();
    static Labels arabicLabels();

    static constexpr const char* kDomain = "com.ovantrex.Quillora8Prefs";
    static constexpr const char* kPreferencesPath = "/User/Library/Preferences/com.ovantrex.Quillora8Prefs.plist";
    static constexpr const char* kChangedNotification = "com.ovantrex.Quillora8Prefs.preferences-changed";
    // The maker's addresses: the package's page in the catalogue (shared), the social profile, the web site and
    // the donation page.
    static constexpr const char* kPackagePageAddress = "https://ovantrex.example/packages/com.ovantrex.Quillora8";
    static constexpr const char* kSocialProfileAddress = "https://ovantrex.example/social/oVantrex";
    static constexpr const char* kWebSiteAddress = "https://ovantrex.example/";
    static constexpr const char* kDonationAddress = "https://ovantrex.example/donate";

    static std::shared_ptr<UIColor> paneBlue();
    static std::shared_ptr<UIColor> accentBlue();
    // "2014" in 2014 (and earlier clocks), else "2014 - <year>".
    static std::string dynamicYearFor(int year);

    Quillora8PrefsListController();
    ~Quillora8PrefsListController() override;

    const Labels& labels() const { return m_labels; }

    std::vector<std::shared_ptr<PSSpecifier>> specifiers() override;
    Value readPreferenceValue(std::shared_ptr<PSSpecifier> specifier) override;
    void setPreferenceValue(Value value, std::shared_ptr<PSSpecifier> specifier) override;

    std::string dynamicYear() const;
    // The installed version, read from the package database on a thread of its own; empty until it arrives, then
    // kept until the list is reloaded.
    Value versionValue(std::shared_ptr<PSSpecifier> specifier);
    void openColorPicker(std::shared_ptr<PSSpecifier> specifier);
    void openOVTInfoPage(std::shared_ptr<PSSpecifier> specifier);
    void shareTapped(UIBarButtonItem* sender);

    // The rows that are built but never listed, and their actions.
    const std::shared_ptr<PSSpecifier>& langCell() const { return m_langCell; }
    const std::shared_ptr<PSSpecifier>& followCell() const { return m_followCell; }
    const std::shared_ptr<PSSpecifier>& vSiteCell() const { return m_vSiteCell; }
    const std::shared_ptr<PSSpecifier>& donateToCell() const { return m_donateToCell; }
    void changePrefsLanguage(std::shared_ptr<PSSpecifier> specifier);
    void prefsArabicLang();
    void prefsEnglishLang();
    void followOnTwitter(std::shared_ptr<PSSpecifier> specifier);
    void visitWebSite(std::shared_ptr<PSSpecifier> specifier);
    void makeDonation(std::shared_ptr<PSSpecifier> specifier);
    void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex) override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyle::LightContent; }
    void tableViewWillDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) override;

    // The colour an icon of a row with this label is tinted in: the stored colour for the four colour rows,
    // accent blue for the rest.
    std::shared_ptr<UIColor> iconTintForLabel(const std::string& label) const;

    // Reads every row again, the version included.
    void reloadList();
    // True while a version query runs.
    bool isReadingVersion() const { return m_versionQuery.isRunning(); }

private:
    std::shared_ptr<PSSpecifier> switchRow(const std::string& label, const std::string& key);
    std::shared_ptr<PSSpecifier> colorRow(const std::string& label, const std::string& key);
    std::shared_ptr<PSSpecifier> buttonRow(const std::string& label, const char* action);
    void switchLabels(Labels labels, std::string shareText, bool arabic);
    // The Settings app's navigation controller: the last of the split view controller's controllers.
    std::shared_ptr<UINavigationController> settingsNavigationController() const;
    void startVersionQuery();
    void versionArrived(uint64_t generation, const std::string& version);

    Labels m_labels;
    bool m_arabic { false };
    bool m_built { false };
    std::shared_ptr<PSSpecifier> m_versionCell;
    std::shared_ptr<PSSpecifier> m_langCell;
    std::shared_ptr<PSSpecifier> m_followCell;
    std::shared_ptr<PSSpecifier> m_vSiteCell;
    std::shared_ptr<PSSpecifier> m_donateToCell;
    std::shared_ptr<UIBarButtonItem> m_shareButton;

    std::optional<std::string> m_version;
    uint64_t m_versionGeneration { 0 };
    OVTVersionQuery m_versionQuery;
};
