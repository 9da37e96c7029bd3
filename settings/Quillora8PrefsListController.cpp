#include "settings/Quillora8PrefsListController.h"

#include "platform/foundation/DarwinNotifyCenter.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PreferencesWriter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/PSSpecifier.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/OVTColorViewController.h"
#include "settings/OVTHexColor.h"
#include "settings/PSSpecifier+Actions.h"
#include "settings/UIImage+ImageTint.h"

#include <chrono>
#include <ctime>

namespace {

constexpr const char* kImages = "/Library/PreferenceBundles/Quillora8Prefs.bundle/Images/";

std::string image(const char* name) { return std::string(kImages) + name; }

} // namespace

Quillora8PrefsListController::Labels Quillora8PrefsListController::englishLabels()
{
    return { "Enable", "Filter", "Adjustment", "Effect", "Blur", "Rotate", "Clipping", "Resize", "Curve", "Stickers",
        "Emoticons", "Text", "BEmo", "Splash", "Draw", "Save to Album",
        "This optionsaves your edited images to album with title name Quillora8", "Colors", "NavigationBar",
        "ScrollBar", "NavigationBar-Items", "ScrollBar-Items", "Version", "Language", "About Developer", "Donate",
        "I'm using #Quillora8 8.0 For #iPhone by @oVantrex a professional photo editor from stock app!" };
}

Quillora8PrefsListController::Labels Quillora8PrefsListController::arabicLabels()
{
    return { "تفعيل", "فلتر", "توضيح", "تأثيرات", "ضبابي", "تدوير", "قص", "تغير حجم", "منحني", "ملصقات", "ابتسامات",
        "نص", "ابتسامات ٢", "رش", "رسم", "حفظ بألبوم",
        "هذا الخيار عند تفعيلة يقوم بحفظ الصور المعدلة لالبوم خاص بي اسم Quillora8", "الالوان", "البار العلوي",
        "البار السفلي", "الكتابة بالبار العلوي", "الكتابة بالبار السفلي", "الاصدار", "اللغة", "حول المطور", "إدعمني",
        "استخدم اداة #Quillora8 8.0 للاي فون بواسطة @oVantrex لأهم مميزات تعديل الصور بتطبيق الصور الاساسي" };
}

std::shared_ptr<UIColor> Quillora8PrefsListController::paneBlue()
{
    return UIColor::colorWithRed(13 / 255.0, 88 / 255.0, 157 / 255.0, 1);
}

std::shared_ptr<UIColor> Quillora8PrefsListController::accentBlue()
{
    return UIColor::colorWithRed(61 / 255.0, 133 / 255.0, 198 / 255.0, 1);
}

Quillora8PrefsListController::Quillora8PrefsListController()
{
    const auto languages = DeviceSettings::shared().preferredLanguages();
    m_labels = !languages.empty() && languages.front() == "ar" ? arabicLabels() : englishLabels();
    auto title = std::make_shared<UIImageView>(CGRectMake(0, 0, 29, 29));
    title->setImage(UIImage::imageWithContentsOfFile(image("Quillora8Prefs.png")));
    navigationItem()->setTitleView(title);
}

std::shared_ptr<PSSpecifier> Quillora8PrefsListController::switchRow(const std::string& label, const std::string& key)
{
    auto row = PSSpecifier::preferenceSpecifierNamed(label, sharedAs<NSObject>(), SEL("setPreferenceValue:specifier:"),
        SEL("readPreferenceValue:"), nullptr, PSCellType::Switch, nullptr);
    row->setProperty(Value(kDomain), "defaults");
    row->setProperty(Value(key), "key");
    row->setProperty(Value(kChangedNotification), "PostNotification");
    row->setProperty(Value("1"), "hasIcon");
    row->setProperty(Value(image("QilCell.png")), "icon");
    row->setupIconImageWithPath(image("QilCell.png"));
    return row;
}

std::shared_ptr<PSSpecifier> Quillora8PrefsListController::colorRow(const std::string& label, const std::string& key)
{
    auto row = PSSpecifier::preferenceSpecifierNamed(
        label, sharedAs<NSObject>(), SEL(), SEL(), OVTColorViewController::staticClass(), PSCellType::Link, nullptr);
    row->setProperty(Value("1"), "hasIcon");
    row->setProperty(Value("1"), "isController");
    row->setProperty(Value(label), "title");
    row->setProperty(Value(key), "key");
    row->setProperty(Value(key), "saveKey");
    setSpecifierAction(row, SEL("openColorPicker:"));
    row->setProperty(Value(kChangedNotification), "PostNotification");
    row->setProperty(Value(image("QilCell.png")), "icon");
    row->setupIconImageWithPath(image("QilCell.png"));
    return row;
}

std::vector<std::shared_ptr<PSSpecifier>> Quillora8PrefsListController::specifiers()
{
    if (m_built)
        return m_specifiers;
    m_built = true;
    const Labels& l = m_labels;
    auto banner = PSSpecifier::groupSpecifierWithName("QlBC");
    banner->setProperty(Value("Quillora8BannerCell"), "headerCellClass");
    auto spacer = PSSpecifier::emptyGroupSpecifier();
    auto footerAdvanced = PSSpecifier::emptyGroupSpecifier();
    footerAdvanced->setProperty(Value(l.footerAdvancedString), "footerText");
    footerAdvanced->setProperty(Value("1"), "footerAlignment");

    auto version = PSSpecifier::preferenceSpecifierNamed(l.versionEnableString, sharedAs<NSObject>(), SEL(),
        SEL("versionValue:"), nullptr, PSCellType::TitleValue, nullptr);
    version->setProperty(Value("0"), "hasIcon");

    auto developer = PSSpecifier::preferenceSpecifierNamed(
        l.devCellMeString, sharedAs<NSObject>(), SEL(), SEL(), nullptr, PSCellType::Link, nullptr);
    developer->setDetailObject(sharedAs<NSObject>());
    developer->setProperty(Value("1"), "hasIcon");
    setSpecifierAction(developer, SEL("openOVTInfoPage:"));
    developer->setProperty(Value(image("Site@2x.png")), "icon");
    developer->setupIconImageWithPath(image("Site@2x.png"));

    auto footer = PSSpecifier::emptyGroupSpecifier();
    footer->setProperty(Value("Quillora8 by @oVantrex " + dynamicYear()), "footerText");
    footer->setProperty(Value("1"), "footerAlignment");

    m_specifiers = { banner, spacer, switchRow(l.tweakEnableString, "Enabled"),
        switchRow(l.filterEnableString, "FILTER"), switchRow(l.adjustEnableString, "ADJUSTMENT"),
        switchRow(l.effectEnableString, "EFFECT"), switchRow(l.blurEnableString, "BLUR"),
        switchRow(l.rotateEnableString, "ROTATE"), switchRow(l.clipEnableString, "CLIPPING"),
        switchRow(l.resizeEnableString, "RESIZE"), switchRow(l.curveEnableString, "CURVE"),
        switchRow(l.stickerEnableString, "STICKER"), switchRow(l.emoticonEnableString, "EMOTICON"),
        switchRow(l.textEnableString, "TEXT"), switchRow(l.bemoEnableString, "BEMO"),
        switchRow(l.splashEnableString, "SPLASH"), switchRow(l.drawEnableString, "DRAW"), footerAdvanced,
        switchRow(l.saveAlbumString, "SAlbum"), spacer, switchRow(l.colorsEnableString, "enableColors"),
        colorRow(l.naviBarEnableString, "NavigationBar"), colorRow(l.naviBarItemsEnableString, "naviItemsTintKey"),
        colorRow(l.scroBarEnableString, "ScrollViewBar"), colorRow(l.scroBarItemsEnableString, "imageTintKey"), spacer,
        version, spacer, developer, footer };
    return m_specifiers;
}

Value Quillora8PrefsListController::readPreferenceValue(std::shared_ptr<PSSpecifier> specifier)
{
    auto key = specifier ? specifier->propertyForKey("key").asString() : std::nullopt;
    auto stored = qv::dictionaryWithContentsOfFile(kPreferencesPath);
    if (!key || !stored || !stored->isDictionary() || !stored->contains(*key))
        return {};
    return (*stored)[*key];
}

void Quillora8PrefsListController::setPreferenceValue(Value value, std::shared_ptr<PSSpecifier> specifier)
{
    auto key = specifier ? specifier->propertyForKey("key").asString() : std::nullopt;
    if (!key || key->empty() || value.isNull())
        return;
    const auto saveKey = specifier->propertyForKey("saveKey").asString();
    const auto written = qv::PreferencesWriter::update(kPreferencesPath, [&](Value& dictionary) {
        dictionary.set(*key, value);
        if (saveKey && !saveKey->empty())
            dictionary.set(*saveKey, value);
        return true;
    });
    // Announcing a change that never reached the file would have every host reload the old values.
    if (written != qv::PreferencesWriter::Result::Written)
        return;
    if (auto name = specifier->propertyForKey("PostNotification").asString(); name && !name->empty())
        qv::DarwinNotifyCenter::shared().post(*name);
}

std::string Quillora8PrefsListController::dynamicYearFor(int year)
{
    if (year <= 2014)
        return "2014";
    return "2014 - " + std::to_string(year);
}

std::string Quillora8PrefsListController::dynamicYear() const
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc {};
    gmtime_r(&now, &utc);
    return dynamicYearFor(utc.tm_year + 1900);
}

// The installed version is read from the package database in a later step; until then the row stays empty.
Value Quillora8PrefsListController::versionValue(std::shared_ptr<PSSpecifier>) { return Value(std::string()); }

void Quillora8PrefsListController::openColorPicker(std::shared_ptr<PSSpecifier> specifier)
{
    auto key = specifier ? specifier->propertyForKey("saveKey").asString() : std::nullopt;
    auto navigation = navigationController();
    if (!key || !navigation)
        return;
    auto screen = OVTColorViewController::create();
    screen->setTweakDefaults(kDomain);
    screen->setCellKey(*key);
    if (auto name = specifier->propertyForKey("PostNotification").asString())
        screen->setCallNotification(*name);
    navigation->pushViewController(screen, true);
}

// The developer information page is not part of this bundle yet: the row stays, the tap does nothing.
void Quillora8PrefsListController::openOVTInfoPage(std::shared_ptr<PSSpecifier>) { }

void Quillora8PrefsListController::viewWillAppear(bool animated)
{
    PSListController::viewWillAppear(animated);
    reloadSpecifiers();
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        bar->setTranslucent(false);
        bar->setBarTintColor(paneBlue());
        bar->setTintColor(UIColor::whiteColor());
    }
    view()->setTintColor(paneBlue());
    setEdgesForExtendedLayout(UIRectEdgeBottom);
    if (auto list = table()) {
        list->setBackgroundColor(paneBlue());
    }
}

void Quillora8PrefsListController::viewWillDisappear(bool animated)
{
    PSListController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        bar->setTranslucent(true);
        bar->setBarTintColor(nullptr);
        bar->setTintColor(nullptr);
    }
    view()->setTintColor(nullptr);
}

std::shared_ptr<UIColor> Quillora8PrefsListController::iconTintForLabel(const std::string& label) const
{
    const std::pair<const std::string*, const char*> colourRows[] = {
        { &m_labels.naviBarEnableString, "NavigationBar" },
        { &m_labels.naviBarItemsEnableString, "naviItemsTintKey" },
        { &m_labels.scroBarEnableString, "ScrollViewBar" },
        { &m_labels.scroBarItemsEnableString, "imageTintKey" },
    };
    for (const auto& [rowLabel, key] : colourRows) {
        if (label != *rowLabel)
            continue;
        auto stored = qv::dictionaryWithContentsOfFile(kPreferencesPath);
        const Value& text = stored ? (*stored)[key] : Value::null();
        return qv::colorFromHexString(text.isString() ? *text.asString() : std::string());
    }
    return accentBlue();
}

void Quillora8PrefsListController::tableViewWillDisplayCell(
    UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath)
{
    PSListController::tableViewWillDisplayCell(tableView, cell, indexPath);
    std::string text;
    if (auto label = cell.textLabel()) {
        label->setTextColor(UIColor::whiteColor());
        text = label->text();
    }
    if (auto detail = cell.detailTextLabel())
        detail->setTextColor(UIColor::whiteColor());
    if (auto icon = cell.imageView(); icon && icon->image())
        icon->setImage(quilloraImageTintedWithColor(icon->image(), iconTintForLabel(text)));
}
