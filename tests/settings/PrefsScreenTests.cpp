// The list as the Settings app shows it: a split view controller whose last controller is the navigation
// controller, on a phone with its driver.
#include "SettingsTestSupport.h"

#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/PSSpecifier.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UICopyToPasteboardActivity.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWindow.h"
#include "settings/OVTColorViewController.h"
#include "settings/OVTPackageVersion.h"
#include "settings/PSSpecifier+Actions.h"
#include "settings/Quillora8PrefsListController.h"

namespace {

constexpr const char* kStatusFile = "/var/lib/dpkg/status";

// Builds one entry of the dpkg database. The status line marks the package as installed, and the
// blank line at the end closes the entry, as the format requires.
std::string statusWith(const std::string& package, const std::string& version)
{
    return "Package: " + package
        + "\nStatus: install ok installed\nPriority: optional\nSection: Tweaks\nMaintainer: oVantrex\n"
          "Architecture: iphoneos-arm\nVersion: "
        + version + "\nDescription: a test package\n\n";
}

// A missing first colour is never equal to anything, so a colour that was not set fails the check
// instead of matching another null.
bool sameColor(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b) { return a && a->isEqual(b); }

// Keeps the list under test in a member, so that the helpers can reach it and teardown can let it
// go in the right order.
class PrefsScreenTest : public SettingsScreenTest {
protected:
    void TearDown() override
    {
        // The version query may still be running when a test ends, so its answer is awaited while
        // the list is alive. A test that never called openList has no list to wait for.
        if (list)
            waitForVersion();
        // The window lets go of its controllers before the list pointer is dropped and the base
        // fixture is torn down.
        UIViewController::setRootViewControllerOfWindow(device->window(), nullptr);
        list.reset();
        // The provider is set on the class, not on one sheet, so it would stay in force for later
        // tests.
        UIActivityViewController::setSystemActivitiesProvider(nullptr);
        SettingsScreenTest::TearDown();
    }

    void openList()
    {
        list = qv_cast<Quillora8PrefsListController>(
            NSClassFromString("Quillora8PrefsListController")->createInstance());
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(list);
        show(list);
    }
    // Gives null for a null row or one that is not in the list. Otherwise it scrolls the table as
    // a side effect, which the taps on row text make use of.
    std::shared_ptr<UITableViewCell> cellFor(const std::shared_ptr<PSSpecifier>& row)
    {
        auto path = row ? list->indexPathForSpecifier(row) : std::nullopt;
        if (!path)
            return nullptr;
        // Without animation the new position holds at once, so the layout that follows creates the
        // cell before it is asked for.
        list->table()->scrollToRowAtIndexPath(*path, UITableViewScrollPosition::Middle, false);
        list->table()->layoutIfNeeded();
        return list->table()->cellForRowAtIndexPath(*path);
    }
    // Compares the names given when the rows were built. They stay the same after a language
    // change, so "Filter" is still found once the labels are Arabic.
    std::shared_ptr<PSSpecifier> rowNamed(const std::string& name)
    {
        for (const auto& row : list->specifiers())
            if (row->name() == name)
                return row;
        return nullptr;
    }
    // Finds the row through the current label but reads the detail text, where the version
    // appears. It does not wait, so the text may still be empty while the query runs.
    std::string versionShown()
    {
        return cellFor(rowNamed(list->labels().versionEnableString))->detailTextLabel()->text();
    }
    // The version query runs on a thread of its own: waits for its answer to land.
    void waitForVersion()
    {
        waitUntil([&] { return !list->isReadingVersion(); });
    }

    // Null until openList runs; the helpers above dereference it unchecked.
    std::shared_ptr<Quillora8PrefsListController> list;
};

TEST_F(PrefsScreenTest, TheTwoBluesWhileOnScreenAndTheDefaultLookAfterLeaving)
{
    Value stored = Value::dictionary();
    stored.set("FILTER", true);
    writePrefs(stored);
    openList();
    auto bar = navigation->navigationBar();
    EXPECT_TRUE(sameColor(bar->barTintColor(), Quillora8PrefsListController::paneBlue()));
    EXPECT_TRUE(sameColor(bar->tintColor(), UIColor::whiteColor()));
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_TRUE(bar->isOpaque());
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarStyle(), UIStatusBarStyle::LightContent);
    EXPECT_EQ(list->edgesForExtendedLayout(), uint32_t(UIRectEdgeBottom));
    EXPECT_TRUE(sameColor(list->table()->backgroundColor(), Quillora8PrefsListController::paneBlue()));
    auto filter = cellFor(rowNamed("Filter"));
    ASSERT_TRUE(filter);
    EXPECT_TRUE(sameColor(filter->backgroundColor(), Quillora8PrefsListController::paneBlue()));
    EXPECT_TRUE(sameColor(filter->textLabel()->textColor(), UIColor::whiteColor()));
    // The switch is the cell's accessory view, so its state shows what the row read from the file:
    // FILTER was stored as true before the list opened.
    auto toggle = std::dynamic_pointer_cast<UISwitch>(filter->accessoryView());
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(sameColor(toggle->onTintColor(), Quillora8PrefsListController::accentBlue()));

    // Off to a colour screen: the bar, the status bar and the screen shown go back to the default look.
    ASSERT_TRUE(cellFor(rowNamed("NavigationBar")));
    // The lookup just above has also scrolled the row into view, so the tap can find its text.
    ASSERT_TRUE(driver->tapText("NavigationBar"));
    // Lets the push finish, so that the list has left the screen before the bars are checked.
    device->advance(0.5);
    auto screen = qv_cast<OVTColorViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(bar->barTintColor());
    // Either no tint or a default one will do here; only the list's white must be gone.
    EXPECT_FALSE(bar->tintColor() && bar->tintColor()->isEqual(UIColor::whiteColor()));
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarStyle(), UIStatusBarStyle::Default);
    EXPECT_FALSE(screen->view()->autoresizesSubviews());

    // Back again, the rows are read afresh: a switch changed meanwhile shows its new value.
    stored.set("FILTER", false);
    // Written straight to the file, without the list's setter, so the new value can show only if
    // the list reads it again on its return.
    writePrefs(stored);
    navigation->popViewControllerAnimated(false);
    device->advance(0.5);
    EXPECT_TRUE(sameColor(bar->barTintColor(), Quillora8PrefsListController::paneBlue()));
    // The cell is fetched again, since the switch held from before may belong to a cell no longer
    // in use.
    toggle = std::dynamic_pointer_cast<UISwitch>(cellFor(rowNamed("Filter"))->accessoryView());
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(PrefsScreenTest, OutsideASplitViewControllerTheLookStaysAsItIs)
{
    auto alone
        = qv_cast<Quillora8PrefsListController>(NSClassFromString("Quillora8PrefsListController")->createInstance());
    // The list is the root of a bare navigation controller, so nothing above it is a split view
    // controller and the bar keeps its defaults.
    auto plain = UINavigationController::initWithRootViewController(alone);
    UIViewController::setRootViewControllerOfWindow(device->window(), plain);
    device->advance(0.5);
    EXPECT_FALSE(plain->navigationBar()->barTintColor());
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarStyle(), UIStatusBarStyle::Default);
}

TEST_F(PrefsScreenTest, TheShareButtonOffersTheShareTextToTheStockCopy)
{
    auto copy = std::make_shared<UICopyToPasteboardActivity>();
    // Must be in place before the share button is used. It makes Copy the only system activity,
    // and the captured pointer hands out the same object at each call.
    UIActivityViewController::setSystemActivitiesProvider(
        [copy](const UIActivityItems&) { return UIActivityList { copy }; });
    openList();
    auto share = list->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(share);
    EXPECT_TRUE(share->backgroundImage(UIControlStateNormal, UIBarMetrics::Default));
    ASSERT_TRUE(share->sendAction());
    device->advance(1);
    // The sheet is presented from the navigation controller, so that is also where its dismissal
    // is checked at the end.
    auto sheet = qv_cast<UIActivityViewController>(navigation->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->applicationActivities() == std::nullopt || sheet->applicationActivities()->empty());
    ASSERT_TRUE(driver->tapText("Copy"));
    device->advance(1);
    // Both shared items reach the pasteboard as separate strings, the text first and the package
    // page address second.
    EXPECT_EQ(UIPasteboard::generalPasteboard()->strings(),
        (std::vector<std::string> {
            list->labels().shareTextString, Quillora8PrefsListController::kPackagePageAddress }));
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(PrefsScreenTest, RowsThatAreNeverListedKeepTheirLabelsAndActions)
{
    std::vector<std::string> opened;
    UIApplication::sharedApplication()->setURLHandler([&](const std::string& url, bool open) {
        // The handler also receives calls that do not ask to open; only those that do are
        // recorded.
        if (open)
            opened.push_back(url);
        return true;
    });
    openList();
    const auto listed = list->specifiers();
    struct Case {
        std::shared_ptr<PSSpecifier> row;
        std::string label;
        const char* action;
        const char* url;
    };
    const auto& l = list->labels();
    // The labels are copied as strings, so these expectations stay English when the sheet changes
    // the list's labels further down.
    const Case cases[] = {
        { list->langCell(), l.langChangeString, "changePrefsLanguage:", nullptr },
        { list->followCell(), l.followEnableString,
            "followOnTwitter:", Quillora8PrefsListController::kSocialProfileAddress },
        { list->vSiteCell(), l.vSiteEnableString, "visitWebSite:", Quillora8PrefsListController::kWebSiteAddress },
        { list->donateToCell(), l.donateEnableString, "makeDonation:", Quillora8PrefsListController::kDonationAddress },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.row) << c.label;
        // Searches by pointer: the row object exists and works, yet it is not among the listed
        // ones.
        EXPECT_EQ(std::find(listed.begin(), listed.end(), c.row), listed.end()) << c.label;
        EXPECT_EQ(c.row->name(), c.label);
        EXPECT_EQ(c.row->cellType(), PSCellType::Button);
        EXPECT_EQ(specifierAction(c.row), SEL(c.action));
        // Emptied before each selection, so a case sees only the address that its own row opened.
        opened.clear();
        list->selectSpecifier(c.row);
        // The language row has no address. It opens a sheet instead, which stays up while the
        // other three rows are selected and is examined after the loop.
        if (c.url) {
            EXPECT_EQ(opened, std::vector<std::string> { c.url }) << c.label;
        }
    }
    // The language row's sheet.
    EXPECT_TRUE(driver->findFirstText("Change Language"));
    ASSERT_TRUE(driver->tapText("اللغة العربية"));
    device->advance(1);
    EXPECT_EQ(list->labels().filterEnableString, "فلتر");
    EXPECT_EQ(list->labels().saveAlbumString, "Save to Album") << "kept";
    EXPECT_EQ(list->labels().devCellMeString, "About Developer") << "kept";
    // Unlike the Arabic text a list starts with, the one set from the sheet carries no version
    // number.
    EXPECT_EQ(list->labels().shareTextString.find(" 8.0"), std::string::npos);
    EXPECT_TRUE(rowNamed("Filter")) << "built rows keep their names";

    list->selectSpecifier(list->langCell());
    // The sheet takes its title from the chosen language as well, so its second showing is in
    // Arabic.
    EXPECT_TRUE(driver->findFirstText("تغير اللغة"));
    // Capture has to begin before the tap, because the line is logged while the cancel button is
    // handled.
    qv::LogCapture log(true);
    ASSERT_TRUE(driver->tapText("إلغاء"));
    device->advance(1);
    EXPECT_TRUE(log.contains("Cancel pressed --> Cancel ActionSheet"));
    list->selectSpecifier(list->langCell());
    ASSERT_TRUE(driver->tapText("English Language"));
    device->advance(1);
    EXPECT_EQ(list->labels().filterEnableString, "Filter");
    EXPECT_EQ(list->labels().shareTextString,
        "I'm using #Quillora8 For #iPhone by @oVantrex a professional photo editor from stock app!");
}

TEST_F(PrefsScreenTest, TheVersionRowShowsTheInstalledVersionOnceItArrivesAndKeepsItUntilAReload)
{
    // The database is written before the list opens, so the first query already finds 8.0-1.
    ASSERT_TRUE(m_root.put(kStatusFile, statusWith("com.ovantrex.Quillora8", "8.0-1")));
    openList();
    EXPECT_EQ(versionShown(), "") << "empty until the answer lands";
    waitForVersion();
    EXPECT_EQ(versionShown(), "8.0-1");

    ASSERT_TRUE(m_root.put(kStatusFile, statusWith("com.ovantrex.Quillora8", "8.0-2")));
    // Reloading the table only makes the cells again from the version already held. It takes
    // reloadList to start a new query, which then finds 8.0-2.
    list->table()->reloadData();
    device->runUntilIdle();
    EXPECT_EQ(versionShown(), "8.0-1") << "kept until the list reloads";
    list->reloadList();
    waitForVersion();
    EXPECT_EQ(versionShown(), "8.0-2");

    // The package is now gone from the database, so the query has no answer and the old 8.0-2 must
    // be cleared, not kept.
    ASSERT_TRUE(m_root.put(kStatusFile, statusWith("com.example.other", "1.0")));
    list->reloadList();
    waitForVersion();
    EXPECT_EQ(versionShown(), "");
}

// Needs no device or screen, only a temporary root holding the database file.
TEST(PackageVersion, ReadsTheVersionFromTheDatabaseUnderTheRoot)
{
    TempDeviceRoot root;
    struct Case {
        const char* what;
        std::optional<std::string> status;
        std::string package;
        std::optional<std::string> version;
    };
    // An epoch is returned as part of the version. In the last two cases the package is installed,
    // yet a name with a space or a leading dash gives no version, so neither can act as an option.
    const Case cases[] = {
        { "installed", statusWith("com.ovantrex.Quillora8", "8.0-1"), "com.ovantrex.Quillora8", "8.0-1" },
        { "with an epoch", statusWith("com.ovantrex.Quillora8", "1:8.0~beta2-1"), "com.ovantrex.Quillora8",
            "1:8.0~beta2-1" },
        { "another package only", statusWith("com.example.other", "1.0"), "com.ovantrex.Quillora8", std::nullopt },
        { "no database", std::nullopt, "com.ovantrex.Quillora8", std::nullopt },
        { "a database that is no database", std::string("\x01\x02garbage\n\n"), "com.ovantrex.Quillora8",
            std::nullopt },
        { "a name that is no package name", statusWith("com.ovantrex.Quillora8", "8.0-1"), "com.ovantrex.Quillora8 -l",
            std::nullopt },
        { "an option as the name", statusWith("com.ovantrex.Quillora8", "8.0-1"), "--help", std::nullopt },
    };
    for (const auto& c : cases) {
        // Clears what the previous case left, so that the case without a status really runs with
        // no database.
        qv::removeItem("/var/lib/dpkg");
        if (c.status) {
            ASSERT_TRUE(root.put(kStatusFile, *c.status));
        }
        // A failed lookup is an absent value, not an empty string; the empty text is only how the
        // version row shows it.
        EXPECT_EQ(qv::installedPackageVersion(c.package), c.version) << c.what;
    }
}

} // namespace
