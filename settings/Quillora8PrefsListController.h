#pragma once

#include "platform/services/PSListController.h"
#include "platform/uikit/UIApplication.h"

#include <memory>
#include <string>
#include <vector>

class UIColor;

// The settings list of the bundle: the master switch, one switch per tool, the album option, the colour switch
// with its four colour rows, the version and the developer row, labelled in English or Arabic.
class Quillora8PrefsListController : public PSListController {
    QV_OBJECT(Quillora8PrefsListController, PSListController)
public:
    struct Labels {
        std::string tweakEnableString, filterEnableString, adjustEnableString, effectEnableString, blurEnableString,
            rotateEnableString, clipEnableString, resizeEnableString, curveEnableString, stickerEnableString,
            emoticonEnableString, textEnableString, bemoEnableString, splashEnableString, drawEnableString,
            saveAlbumString, footerAdvancedString, colorsEnableString, naviBarEnableString, scroBarEnableString,
            naviBarItemsEnableString, scroBarItemsEnableString, versionEnableString, langChangeString, devCellMeString,
            donateEnableString, shareTextString;
    };
    static Labels englishLabels();
    static Labels arabicLabels();

    static constexpr const char* kDomain = "com.ovantrex.Quillora8Prefs";
    static constexpr const char* kPreferencesPath = "/User/Library/Preferences/com.ovantrex.Quillora8Prefs.plist";
    static constexpr const char* kChangedNotification = "com.ovantrex.Quillora8Prefs.preferences-changed";

    static std::shared_ptr<UIColor> paneBlue();
    static std::shared_ptr<UIColor> accentBlue();
    // "2014" in 2014 (and earlier clocks), else "2014 - <year>".
    static std::string dynamicYearFor(int year);

    Quillora8PrefsListController();

    const Labels& labels() const { return m_labels; }

    std::vector<std::shared_ptr<PSSpecifier>> specifiers() override;
    Value readPreferenceValue(std::shared_ptr<PSSpecifier> specifier) override;
    void setPreferenceValue(Value value, std::shared_ptr<PSSpecifier> specifier) override;

    std::string dynamicYear() const;
    Value versionValue(std::shared_ptr<PSSpecifier> specifier);
    void openColorPicker(std::shared_ptr<PSSpecifier> specifier);
    void openOVTInfoPage(std::shared_ptr<PSSpecifier> specifier);

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyle::LightContent; }
    void tableViewWillDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) override;

    // The colour an icon of a row with this label is tinted in: the stored colour for the four colour rows,
    // accent blue for the rest.
    std::shared_ptr<UIColor> iconTintForLabel(const std::string& label) const;

private:
    std::shared_ptr<PSSpecifier> switchRow(const std::string& label, const std::string& key);
    std::shared_ptr<PSSpecifier> colorRow(const std::string& label, const std::string& key);

    Labels m_labels;
    bool m_built { false };
};
