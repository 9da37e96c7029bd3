/*
 * Builds the rows of a settings list once, reads and writes their values in one property list
 * file, and colours the screen while it shows. Rows carry their key and notification name as
 * properties, and the handlers take them from the row they are given. The version takes a slower
 * path: its row starts out empty, a query runs on another thread, and the answer is put into the
 * cell on screen. A generation number, raised by reloadList, tells a late answer from a current
 * one. m_labels supplies the row names and also the texts by which icon colours are chosen.
 */
#include "settings/Quillora8PrefsListController.h"

#include "platform/foundation/DarwinNotifyCenter.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/PreferencesWriter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/PSSpecifier.h"
#include "platform/uikit/NSStringObject.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/OVTColorViewController.h"
#include "settings/OVTHexColor.h"
#include "settings/OVTInfoPageViewController.h"
#include "settings/PSSpecifier+Actions.h"
#include "settings/UIImage+ImageTint.h"

#include <chrono>
#include <ctime>

namespace {

constexpr const char* kImages = "/Library/PreferenceBundles/Quillora8Prefs.bundle/Images/";

std::string image(const char* name) { return std::string(kImages) + name; }

} // namespace

// The entries fill Labels by position, and since all are strings the compiler cannot notice a
// swap. Mind the order of the bars: "ScrollBar" is entry 20 and comes before
// "NavigationBar-Items", entry 21, as the fields do. A missing comma would join two neighbouring
// literals and move the rest up by one.
Quillora8PrefsListController::Labels Quillora8PrefsListController::englishLabels()
{
    return { "Enable", "Filter", "Adjustment", "Effect", "Blur", "Rotate", "Clipping", "Resize", "Curve", "Stickers",
        "Emoticons", "Text", "BEmo", "Splash", "Draw", "Save to Album",
        "This optionsaves your edited images to album with title name Quillora8", "Colors", "NavigationBar",
        "ScrollBar", "NavigationBar-Items", "ScrollBar-Items", "Version", "Language", "About Developer",
        "Follow @oVantrex", "Visit ovantrex.example", "Donate",
        "I'm using #Quillora8 8.0 For #iPhone by @oVantrex a professional photo editor from stock app!" };
}

// Same positions as englishLabels. The names of the four colour rows must differ from each other
// and from other row names, because iconTintForLabel finds a row by its text.
Quillora8PrefsListController::Labels Quillora8PrefsListController::arabicLabels()
{
    return { "تفعيل", "فلتر", "توضيح", "تأثيرات", "ضبابي", "تدوير", "قص", "تغير حجم", "منحني", "ملصقات", "ابتسامات",
        "نص", "ابتسامات ٢", "رش", "رسم", "حفظ بألبوم",
        "هذا الخيار عند تفعيلة يقوم بحفظ الصور المعدلة لالبوم خاص بي اسم Quillora8", "الالوان", "البار العلوي",
        "البار السفلي", "الكتابة بالبار العلوي", "الكتابة بالبار السفلي", "الاصدار", "اللغة", "حول المطور",
        "تابعني @oVantrex", "زور موقعي ovantrex.example", "إدعمني",
        "استخدم اداة #Quillora8 8.0 للاي فون بواسطة @oVantrex لأهم مميزات تعديل الصور بتطبيق الصور الاساسي" };
}

// The banner cell spells out the same components for its own background, so a change here has to
// be repeated there for header and list to match.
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
    // The emptiness check has to come first, as front() on an empty vector is undefined; with no
    // language listed the labels are English.
    m_arabic = !languages.empty() && languages.front() == "ar";
    m_labels = m_arabic ? arabicLabels() : englishLabels();
    auto title = std::make_shared<UIImageView>(CGRectMake(0, 0, 29, 29));
    title->setImage(UIImage::imageWithContentsOfFile(image("Quillora8Prefs.png")));
    navigationItem()->setTitleView(title);
}

// Members are destroyed in reverse order of declaration, so m_versionQuery goes first and waits
// for a running lookup while the other members still exist.
Quillora8PrefsListController::~Quillora8PrefsListController() = default;

// The row's getter and setter selectors name readPreferenceValue and setPreferenceValue on this
// list. Those find the entry through "key", and the setter posts the name under
// "PostNotification", so a row without these properties would neither store nor announce anything.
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

// Unlike a switch, this row has no getter or setter: a tap goes to openColorPicker, which passes
// the key and the notification name on to the colour screen.
std::shared_ptr<PSSpecifier> Quillora8PrefsListController::colorRow(const std::string& label, const std::string& key)
{
    auto row = PSSpecifier::preferenceSpecifierNamed(
        label, sharedAs<NSObject>(), SEL(), SEL(), OVTColorViewController::staticClass(), PSCellType::Link, nullptr);
    row->setProperty(Value("1"), "hasIcon");
    row->setProperty(Value("1"), "isController");
    row->setProperty(Value(label), "title");
    row->setProperty(Value(key), "key");
    // openColorPicker reads "saveKey", not "key"; without it the tap would do nothing.
    row->setProperty(Value(key), "saveKey");
    setSpecifierAction(row, SEL("openColorPicker:"));
    row->setProperty(Value(kChangedNotification), "PostNotification");
    row->setProperty(Value(image("QilCell.png")), "icon");
    row->setupIconImageWithPath(image("QilCell.png"));
    return row;
}

// A button has no stored value, so both accessor selectors stay empty and the action is all it
// carries.
std::shared_ptr<PSSpecifier> Quillora8PrefsListController::buttonRow(const std::string& label, const char* action)
{
    auto row = PSSpecifier::preferenceSpecifierNamed(
        label, sharedAs<NSObject>(), SEL(), SEL(), nullptr, PSCellType::Button, nullptr);
    setSpecifierAction(row, SEL(action));
    return row;
}

std::vector<std::shared_ptr<PSSpecifier>> Quillora8PrefsListController::specifiers()
{
    // Later calls return the same row objects. This keeps m_versionCell pointing at the row that
    // is really in the list, which versionArrived needs to find its cell.
    if (m_built)
        return m_specifiers;
    m_built = true;
    const Labels& l = m_labels;
    auto banner = PSSpecifier::groupSpecifierWithName("QlBC");
    banner->setProperty(Value("Quillora8BannerCell"), "headerCellClass");
    auto spacer = PSSpecifier::emptyGroupSpecifier();
    // A group specifier opens a section, so this footer text appears below the album switch, the
    // row that follows it in the list, not below the tool switches.
    auto footerAdvanced = PSSpecifier::emptyGroupSpecifier();
    footerAdvanced->setProperty(Value(l.footerAdvancedString), "footerText");
    footerAdvanced->setProperty(Value("1"), "footerAlignment");

    auto version = PSSpecifier::preferenceSpecifierNamed(l.versionEnableString, sharedAs<NSObject>(), SEL(),
        SEL("versionValue:"), nullptr, PSCellType::TitleValue, nullptr);
    version->setProperty(Value("0"), "hasIcon");
    // Kept so that versionArrived can look up where the row stands when the answer comes in.
    m_versionCell = version;

    auto developer = PSSpecifier::preferenceSpecifierNamed(
        l.devCellMeString, sharedAs<NSObject>(), SEL(), SEL(), nullptr, PSCellType::Link, nullptr);
    developer->setDetailObject(sharedAs<NSObject>());
    developer->setProperty(Value("1"), "hasIcon");
    setSpecifierAction(developer, SEL("openOVTInfoPage:"));
    developer->setProperty(Value(image("Site@2x.png")), "icon");
    developer->setupIconImageWithPath(image("Site@2x.png"));

    auto footer = PSSpecifier::emptyGroupSpecifier();
    // The year is worked out once, when the rows are built, and stays as it is for the life of
    // this list.
    footer->setProperty(Value("Quillora8 by @oVantrex " + dynamicYear()), "footerText");
    footer->setProperty(Value("1"), "footerAlignment");

    // Built and kept, but no screen lists them.
    m_langCell = buttonRow(l.langChangeString, "changePrefsLanguage:");
    m_langCell->setProperty(Value("0"), "hasIcon");
    m_followCell = buttonRow(l.followEnableString, "followOnTwitter:");
    m_followCell->setProperty(Value("1"), "hasIcon");
    m_followCell->setProperty(Value(image("Twitter@2x.png")), "icon");
    m_followCell->setupIconImageWithPath(image("Twitter.png"));
    m_vSiteCell = buttonRow(l.vSiteEnableString, "visitWebSite:");
    m_vSiteCell->setProperty(Value("1"), "hasIcon");
    m_vSiteCell->setProperty(Value(image("Site@2x.png")), "icon");
    m_vSiteCell->setupIconImageWithPath(image("Site.png"));
    m_donateToCell = buttonRow(l.donateEnableString, "makeDonation:");
    m_donateToCell->setProperty(Value("1"), "hasIcon");
    m_donateToCell->setProperty(Value(image("Donate@2x.png")), "icon");
    m_donateToCell->setupIconImageWithPath(image("Donate@2x.png"));

    // The order here is the order on screen. One spacer object stands in the list four times, so a
    // property set on it would show in all four sections. The second argument of each row is the
    // key in the preferences file: renaming one would leave the values users have already stored
    // behind.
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

// Reads the file afresh on each call, so a change made by another process or by the colour screen
// is seen at the next reload. A null row, a row without a key, an unreadable file and an absent
// entry all give a null Value; no default is filled in here.
Value Quillora8PrefsListController::readPreferenceValue(std::shared_ptr<PSSpecifier> specifier)
{
    auto key = specifier ? specifier->propertyForKey("key").asString() : std::nullopt;
    auto stored = qv::dictionaryWithContentsOfFile(kPreferencesPath);
    if (!key || !stored || !stored->isDictionary() || !stored->contains(*key))
        return {};
    return (*stored)[*key];
}

// Stores the value first and posts the row's notification only afterwards, so that a listener
// which rereads the file finds the new value.
void Quillora8PrefsListController::setPreferenceValue(Value value, std::shared_ptr<PSSpecifier> specifier)
{
    auto key = specifier ? specifier->propertyForKey("key").asString() : std::nullopt;
    if (!key || key->empty() || value.isNull())
        return;
    // Switch rows have no "saveKey" and write one entry. When a row has both, the same value goes
    // under both keys within one update.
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

// The range starts at 2014, so a clock set earlier does not produce a backward range: 2009 gives
// "2014", 2016 gives "2014 - 2016".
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
    // tm_year counts from 1900, so 116 stands for 2016. The time is UTC, so around New Year the
    // result can differ from the local year.
    return dynamicYearFor(utc.tm_year + 1900);
}

// Runs on the main thread when the row is read, so it must not wait for the package tool: it
// answers with what is known and leaves the rest to versionArrived.
Value Quillora8PrefsListController::versionValue(std::shared_ptr<PSSpecifier>)
{
    // An empty answer is kept as well. The optional tells "asked, nothing found" from "not asked
    // yet", so a missing package does not start a new lookup at each read.
    if (m_version)
        return Value(*m_version);
    if (!m_versionQuery.isRunning())
        startVersionQuery();
    return Value(std::string());
}

void Quillora8PrefsListController::startVersionQuery()
{
    // Copied now, so that the answer carries the generation in force when the question was asked.
    // With the weak pointer, a pending query does not keep the list alive.
    const uint64_t generation = m_versionGeneration;
    std::weak_ptr<Quillora8PrefsListController> weak = sharedAs<Quillora8PrefsListController>();
    m_versionQuery.start([weak, generation](const std::string& version) {
        if (auto self = weak.lock())
            self->versionArrived(generation, version);
    });
}

void Quillora8PrefsListController::versionArrived(uint64_t generation, const std::string& version)
{
    // Example: a query starts at generation 0 and reloadList raises it to 1. The row is read
    // again, but versionValue starts nothing because a query is still running. When the answer for
    // 0 arrives it is dropped, and a query for 1 starts here; otherwise the row would stay empty.
    if (generation != m_versionGeneration) {
        // The list was reloaded meanwhile: that reload asks afresh.
        startVersionQuery();
        return;
    }
    // Stored before the cell is looked for: the row may be scrolled out of sight and have no cell,
    // and a later read then gets the text from versionValue.
    m_version = version;
    auto path = m_versionCell ? indexPathForSpecifier(m_versionCell) : std::nullopt;
    auto cell = path && table() ? table()->cellForRowAtIndexPath(*path) : nullptr;
    if (cell && cell->detailTextLabel()) {
        cell->detailTextLabel()->setText(*m_version);
        // The label was laid out for an empty text, so the cell needs another layout pass to make
        // room for the new one.
        cell->setNeedsLayout();
    }
}

// Both version fields change before the rows are reloaded. The reload can read the version row
// again, and versionValue would otherwise hand back the old text.
void Quillora8PrefsListController::reloadList()
{
    ++m_versionGeneration;
    m_version.reset();
    reloadSpecifiers();
}

// Gives null when there is no split view or it holds nothing, and also when its last controller is
// not a navigation controller; callers have to check.
std::shared_ptr<UINavigationController> Quillora8PrefsListController::settingsNavigationController() const
{
    auto split = splitViewController();
    if (!split || split->viewControllers().empty())
        return nullptr;
    return qv_cast<UINavigationController>(split->viewControllers().back());
}

// The colour screen gets everything it needs before it is pushed: the domain, the entry to write
// and the notification to post. A row without "saveKey" opens nothing, while a missing
// notification name is tolerated.
void Quillora8PrefsListController::openColorPicker(std::shared_ptr<PSSpecifier> specifier)
{
    auto key = specifier ? specifier->propertyForKey("saveKey").asString() : std::nullopt;
    auto navigation = settingsNavigationController();
    if (!key || !navigation)
        return;
    auto screen = OVTColorViewController::create();
    screen->setTweakDefaults(kDomain);
    screen->setCellKey(*key);
    if (auto name = specifier->propertyForKey("PostNotification").asString())
        screen->setCallNotification(*name);
    navigation->pushViewController(screen, true);
}

void Quillora8PrefsListController::openOVTInfoPage(std::shared_ptr<PSSpecifier>)
{
    if (auto navigation = settingsNavigationController())
        navigation->pushViewController(OVTInfoPageViewController::create(), true);
}

// Presents from the list's own navigationController, not from the split view's as the two methods
// above do. The sheet offers two items, the text in the current language and the package page.
void Quillora8PrefsListController::shareTapped(UIBarButtonItem*)
{
    auto navigation = navigationController();
    auto sheet = UIActivityViewController::create(
        { NSStringObject::stringWithString(m_labels.shareTextString), NSURL::URLWithString(kPackagePageAddress) },
        std::nullopt);
    if (navigation && sheet)
        navigation->presentViewController(sheet, true);
}

// This list is the sheet's delegate, so the choice comes back through
// actionSheetClickedButtonAtIndex. The two language names are the same in both languages.
void Quillora8PrefsListController::changePrefsLanguage(std::shared_ptr<PSSpecifier>)
{
    auto sheet = UIActionSheet::initWithTitle(m_arabic ? "تغير اللغة" : "Change Language",
        std::static_pointer_cast<UIActionSheetDelegate>(sharedAs<Quillora8PrefsListController>()),
        m_arabic ? "إلغاء" : "Cancel", std::nullopt, { "اللغة العربية", "English Language" });
    sheet->showInView(view());
}

// Buttons are told apart by title, not by index, so the texts here must match those given in
// changePrefsLanguage exactly.
void Quillora8PrefsListController::actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex)
{
    const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
    if (title == "اللغة العربية")
        prefsArabicLang();
    if (title == "English Language")
        prefsEnglishLang();
    // m_arabic may just have changed above, but the title is then a language name and cannot equal
    // either word for cancelling.
    if (title == (m_arabic ? "إلغاء" : "Cancel"))
        NSLog("Cancel pressed --> Cancel ActionSheet");
}

// The rows already built keep their names; the album, its note and the developer row keep their texts.
void Quillora8PrefsListController::switchLabels(Labels labels, std::string shareText, bool arabic)
{
    // These three have to be copied over before m_labels is replaced below, as the old texts are
    // gone after that.
    labels.saveAlbumString = m_labels.saveAlbumString;
    labels.footerAdvancedString = m_labels.footerAdvancedString;
    labels.devCellMeString = m_labels.devCellMeString;
    labels.shareTextString = std::move(shareText);
    m_labels = std::move(labels);
    m_arabic = arabic;
}

// Passes its own share text, which leaves out the version number that arabicLabels includes.
void Quillora8PrefsListController::prefsArabicLang()
{
    switchLabels(arabicLabels(),
        "استخدم اداة #Quillora8 للاي فون بواسطة @oVantrex لأهم مميزات تعديل الصور بتطبيق الصور الاساسي", true);
}

void Quillora8PrefsListController::prefsEnglishLang()
{
    switchLabels(englishLabels(),
        "I'm using #Quillora8 For #iPhone by @oVantrex a professional photo editor from stock app!", false);
}

void Quillora8PrefsListController::followOnTwitter(std::shared_ptr<PSSpecifier>)
{
    UIApplication::sharedApplication()->openURL(kSocialProfileAddress);
}

void Quillora8PrefsListController::visitWebSite(std::shared_ptr<PSSpecifier>)
{
    UIApplication::sharedApplication()->openURL(kWebSiteAddress);
}

void Quillora8PrefsListController::makeDonation(std::shared_ptr<PSSpecifier>)
{
    UIApplication::sharedApplication()->openURL(kDonationAddress);
}

// The base class builds the view first; the share button is then made anew and placed in the
// navigation item.
void Quillora8PrefsListController::loadView()
{
    PSListController::loadView();
    m_shareButton = UIBarButtonItem::initWithImage(
        UIImage::imageWithContentsOfFile(image("Twitter.png")), UIBarButtonItemStyle::Plain);
    m_shareButton->setTarget(
        sharedAs<Quillora8PrefsListController>(), &Quillora8PrefsListController::shareTapped, SEL("shareTapped:"));
    // Nothing is drawn between begin and end, so the picture is fully transparent; as background
    // image it leaves only the icon visible. A scale of 0 means the screen's own scale. The end
    // call must follow, or the context would stay on the stack.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 20), false, 0);
    auto blank = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    m_shareButton->setBackgroundImage(blank, UIControlStateNormal, UIBarMetrics::Default);
    navigationItem()->setRightBarButtonItem(m_shareButton);
}

// Colours the shared navigation bar and the list for the time it is on screen; viewWillDisappear
// has to undo what is set on the bar, the view and the status bar.
void Quillora8PrefsListController::viewWillAppear(bool animated)
{
    PSListController::viewWillAppear(animated);
    auto navigation = settingsNavigationController();
    auto visible = navigation ? navigation->visibleViewController() : nullptr;
    // The cast is null when another kind of screen is on top, and then neither bar nor rows are
    // touched.
    auto list = qv_cast<Quillora8PrefsListController>(visible);
    if (!list)
        return;
    // Every row is read again once this turn is over: the switches from the file, the version afresh.
    std::weak_ptr<Quillora8PrefsListController> weak = list;
    dispatch_async(dispatch_get_main_queue(), [weak] {
        if (auto strong = weak.lock())
            strong->reloadList();
    });
    auto bar = navigation->navigationBar();
    bar->setOpaque(true);
    bar->setTranslucent(false);
    bar->setBarTintColor(paneBlue());
    bar->setTintColor(UIColor::whiteColor());
    list->view()->setTintColor(paneBlue());
    list->view()->setAutoresizesSubviews(true);
    list->setEdgesForExtendedLayout(UIRectEdgeBottom);

    // These settings apply to views inside this class of controller only, so other screens keep
    // their looks. Appearance values take effect when a view enters a window, which is why they
    // are set before the list appears.
    Class self = staticClass();
    UIAppearance::appearanceWhenContainedIn(UISegmentedControl::staticClass(), self).setTintColor(paneBlue());
    UIAppearance::appearanceWhenContainedIn(UITableView::staticClass(), self).setBackgroundColor(paneBlue());
    UIAppearance::appearanceWhenContainedIn(UITableView::staticClass(), self).setSeparatorColor(paneBlue());
    UIAppearance::appearanceWhenContainedIn(UISwitch::staticClass(), self).setOnTintColor(accentBlue());
    UIAppearance::appearanceWhenContainedIn(UILabel::staticClass(), self).setTextColor(UIColor::whiteColor());
    UIAppearance::appearanceWhenContainedIn(UITableViewCell::staticClass(), self).setBackgroundColor(paneBlue());
    // This label class is looked up by name at run time, as it has no public header to take it
    // from.
    UIAppearance::appearanceWhenContainedIn(NSClassFromString("UITableViewLabel"), self)
        .setTextColor(UIColor::whiteColor());
    UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyle::LightContent);
}

// The bar belongs to the Settings app and outlives this list, so what viewWillAppear changed on it
// is set back here.
void Quillora8PrefsListController::viewWillDisappear(bool animated)
{
    PSListController::viewWillDisappear(animated);
    auto navigation = settingsNavigationController();
    if (!navigation)
        return;
    auto bar = navigation->navigationBar();
    bar->setOpaque(false);
    bar->setTranslucent(true);
    // A null tint returns the bar to the system's default colour.
    bar->setBarTintColor(nullptr);
    bar->setTintColor(nullptr);
    if (auto visible = navigation->visibleViewController()) {
        visible->view()->setTintColor(nullptr);
        visible->view()->setAutoresizesSubviews(false);
    }
    UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyle::Default);
}

// Finds the row by the label shown, since the caller has a cell and no specifier. The pairs must
// use the same keys as the colour rows in specifiers, or an icon would not follow the colour
// picked for its row.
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
        // The file is read for the four colour rows only; other labels leave the loop without
        // touching it.
        auto stored = qv::dictionaryWithContentsOfFile(kPreferencesPath);
        const Value& text = stored ? (*stored)[key] : Value::null();
        // A missing file, a missing entry and an entry that is not a string all go through as an
        // empty string, so colorFromHexString decides what an unset colour looks like.
        return qv::colorFromHexString(text.isString() ? *text.asString() : std::string());
    }
    return accentBlue();
}

// Runs each time a cell comes into view, so a colour chosen in the meantime reaches the icon when
// its row is shown again. The base class goes first, so the colours set here come last.
void Quillora8PrefsListController::tableViewWillDisplayCell(
    UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath)
{
    PSListController::tableViewWillDisplayCell(tableView, cell, indexPath);
    // Stays empty for a cell without a text label, which then gets the accent blue.
    std::string text;
    if (auto label = cell.textLabel()) {
        label->setTextColor(UIColor::whiteColor());
        text = label->text();
    }
    if (auto detail = cell.detailTextLabel())
        detail->setTextColor(UIColor::whiteColor());
    // Both checks are needed, as a cell can have an image view without a picture, and there is
    // then nothing to tint.
    if (auto icon = cell.imageView(); icon && icon->image())
        icon->setImage(quilloraImageTintedWithColor(icon->image(), iconTintForLabel(text)));
}
