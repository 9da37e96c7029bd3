// The developer information page on the phone: the profile in cards, links through the device's URL handling, the
// mail report through the device's mail composer, and the refresh from a server that the test runs itself.
#include "SettingsTestSupport.h"
#include "support/LocalHTTPServer.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIImage.h"
#include "platform/services/InstalledApps.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/OVTInfoPageSettings.h"
#include "settings/OVTInfoPageViewController.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr const char* kProfile = OVTInfoPageViewController::kProfilePath;

// The arguments are pasted in as raw JSON: the caller writes the commas between entries and does
// any escaping, and an empty string gives an empty list.
std::string profileWith(const std::string& products, const std::string& contacts)
{
    return R"({"avatarHeader": "header.png", "products": [)" + products + R"(], "contact_pages": [)" + contacts + "]}";
}

// The extra text goes in just before the closing brace, so it has to begin with a comma, as in ,
// "more_id": "ovantrex". The name goes in unescaped.
std::string product(const std::string& name, const std::string& more = "")
{
    return R"({"name": ")" + name + R"(", "description": "About )" + name + R"(", "icon": "quillora8.png")" + more
        + "}";
}

// Gives each test its own copy of the staged profile on the device, so a test may overwrite or
// delete it. Files are changed before open() is called, except where a test checks what an open
// page does with a later change.
class InfoPageTest : public SettingsScreenTest {
protected:
    // The device path of the profile loses its leading slash before it is joined to the build
    // folder, because joining an absolute path would discard what stands before it.
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        // The bundle's profile folder as install stages it: the profile and its pictures.
        const fs::path staged = fs::path(QV_BINARY_DIR) / "device-files" / std::string(kProfile).substr(1);
        for (const auto& file : fs::directory_iterator(staged.parent_path())) {
            std::ifstream in(file.path(), std::ios::binary);
            const std::string bytes { std::istreambuf_iterator<char>(in), {} };
            ASSERT_TRUE(m_root.put(
                std::string(OVTInfoPageViewController::kProfileFolder) + file.path().filename().string(), bytes));
        }
    }
    // Alerts still on screen are closed first, in a loop because closing one may uncover another.
    // The page is let go before the base class takes down what it was shown on.
    void TearDown() override
    {
        while (auto alert = UIAlertView::visibleAlert())
            alert->dismissWithClickedButtonIndex(0, false);
        page.reset();
        SettingsScreenTest::TearDown();
    }
    void open()
    {
        page = OVTInfoPageViewController::create();
        show(page);
    }
    // Merges one key into the settings file, so a key written earlier in the test stays. A failing
    // ASSERT ends this helper, not the test that called it.
    static void setting(const char* key, const std::string& value)
    {
        Value settings = qv::dictionaryWithContentsOfFile(OVTInfoPageSettings::kPath).value_or(Value::dictionary());
        settings.set(key, value);
        ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
        ASSERT_TRUE(qv::writeToFile(settings, OVTInfoPageSettings::kPath));
    }
    // Takes the section first, while indexPathForRow wants the row first. A table keeps cells for
    // the rows in view, so the row is scrolled there and laid out before it is asked for; without
    // that, a row out of view would give null.
    std::shared_ptr<UITableViewCell> cellAt(long section, long row)
    {
        const NSIndexPath path = NSIndexPath::indexPathForRow(row, section);
        page->infoTableView()->scrollToRowAtIndexPath(path, UITableViewScrollPosition::Middle, false);
        page->infoTableView()->layoutIfNeeded();
        return page->infoTableView()->cellForRowAtIndexPath(path);
    }
    std::string alertText()
    {
        auto alert = UIAlertView::visibleAlert();
        return alert ? alert->title() + ": " + alert->message() : "<no alert>";
    }
    void dismissAlert()
    {
        ASSERT_TRUE(driver->tapText("OK"));
        device->advance(0.5);
    }

    std::shared_ptr<OVTInfoPageViewController> page;
};

TEST_F(InfoPageTest, TheProfileShowsInCardsUnderItsTwoHeadingsBelowTheHeaderPicture)
{
    open();
    EXPECT_EQ(page->title(), "oVantrex Profile");
    for (const char* text : { "Work", "Contact Me", "Quillora8", "Photo editor inside Photos", "More from oVantrex",
             "Web Site", "Send Email" })
        EXPECT_TRUE(driver->findFirstText(text)) << text;
    ASSERT_TRUE(page->imageViewHeader());
    ASSERT_TRUE(page->imageViewHeader()->image());
    // Sizes are in points: at scale 2 the picture has 640 by 213 pixels, which gives 320 by 106.5.
    EXPECT_EQ(page->imageViewHeader()->image()->size(), CGSizeMake(320, 106.5)) << "drawn at scale 2";
    EXPECT_TRUE(driver->isVisible(*page->imageViewHeader()));
    auto icon = cellAt(0, 0)->imageView();
    ASSERT_TRUE(icon->image());
    EXPECT_EQ(icon->image()->size(), CGSizeMake(40, 40));
    EXPECT_EQ(icon->layer()->cornerRadius(), 7);
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->systemItem(), UIBarButtonSystemItem::Refresh);
}

TEST_F(InfoPageTest, EachSectionIsOneCardRoundedAtItsOuterCorners)
{
    // Sections of one and of three rows.
    ASSERT_TRUE(m_root.put(kProfile, profileWith(product("One"), R"({"name": "A"}, {"name": "B"}, {"name": "C"})")));
    open();
    struct Case {
        long section, row;
        bool roundTop, roundBottom, separator;
    };
    // The first row of a section rounds the top and the last one the bottom, so a single row
    // rounds both. Rows that have another below them carry a separator.
    const Case cases[] = { { 0, 0, true, true, false }, { 1, 0, true, false, true }, { 1, 1, false, false, true },
        { 1, 2, false, true, false } };
    for (const auto& c : cases) {
        auto cell = cellAt(c.section, c.row);
        ASSERT_TRUE(cell && cell->backgroundView()) << c.section << "/" << c.row;
        const auto& layers = cell->backgroundView()->layer()->sublayers();
        ASSERT_FALSE(layers.empty());
        auto shape = std::dynamic_pointer_cast<CAShapeLayer>(layers.front());
        ASSERT_TRUE(shape);
        // The card is 10 points narrower than the cell on either side but as high as the cell, so
        // the rows of a section join into one shape.
        const CGRect card = CGRectInset(cell->bounds(), 10, 0);
        auto inside = [&](CGFloat x, CGFloat y) {
            return CGPathContainsPoint(shape->path(), nullptr, { x, y }, false);
        };
        // A point half a point in from a corner is outside the path when the corner is rounded and
        // inside when it is square, hence the test for "not equal": the middle row gives true
        // against false. The top left corner is probed for the top and the bottom right one for
        // the bottom.
        EXPECT_NE(inside(card.origin.x + 0.5, card.origin.y + 0.5), c.roundTop) << c.section << "/" << c.row;
        EXPECT_NE(inside(CGRectGetMaxX(card) - 0.5, CGRectGetMaxY(card) - 0.5), c.roundBottom)
            << c.section << "/" << c.row;
        EXPECT_TRUE(inside(CGRectGetMidX(card), CGRectGetMidY(card)));
        EXPECT_FALSE(inside(5, CGRectGetMidY(card))) << "inset from the edge";
        EXPECT_EQ(shape->sublayers().size(), c.separator ? 1u : 0u) << c.section << "/" << c.row;
    }
}

TEST_F(InfoPageTest, AProfileThatCannotBeReadGivesAnEmptyPageAndALogLine)
{
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
        long products, contacts;
        bool logged;
    };
    // Text that does not parse as a JSON object is logged and gives no rows. An object with unfit
    // parts is not logged: a list that is not an array counts as empty, and an array gets one row
    // per entry whatever its type, so the four odd products give 4. The truncated text is cut
    // inside the word "products". The 100000 open brackets must not exhaust the stack, and in the
    // UTF-8 case byte 28 cannot follow C3.
    const Case cases[] = {
        { "no file", std::nullopt, 0, 0, true },
        { "empty", std::string(), 0, 0, true },
        { "HTML", std::string("<html><body>Moved</body></html>"), 0, 0, true },
        { "truncated", profileWith(product("One"), "").substr(0, 40), 0, 0, true },
        { "an array", std::string("[1, 2, 3]"), 0, 0, true },
        { "deep", std::string(100000, '['), 0, 0, true },
        { "invalid UTF-8", std::string("{\"products\": [{\"name\": \"\xC3\x28\"}]}"), 0, 0, true },
        { "arrays of the wrong type", std::string(R"({"products": 5, "contact_pages": {"name": "x"}})"), 0, 0, false },
        { "odd entries", std::string(R"({"products": [1, "two", {"name": 3}, null], "contact_pages": [[]]})"), 4, 1,
            false },
    };
    for (const auto& c : cases) {
        // SetUp put a good profile here and the case before may have left its own, so the file
        // goes first; otherwise "no file" would find one.
        qv::removeItem(kProfile);
        if (c.bytes) {
            ASSERT_TRUE(m_root.put(kProfile, *c.bytes));
        }
        qv::LogCapture log(true);
        open();
        EXPECT_EQ(page->infoTableView()->numberOfRowsInSection(0), c.products) << c.what;
        EXPECT_EQ(page->infoTableView()->numberOfRowsInSection(1), c.contacts) << c.what;
        EXPECT_EQ(log.contains("<oVantrex Profiel Page>"), c.logged) << c.what;
        // The view for the header picture exists just when the profile was read as an object, even
        // if its lists were unfit.
        EXPECT_EQ(page->imageViewHeader() != nullptr, !c.logged) << c.what;
        for (long row = 0; row < c.products; ++row)
            EXPECT_EQ(cellAt(0, row)->textLabel()->text(), "") << c.what;
        navigation->popToRootViewControllerAnimated(false);
        device->advance(0.5);
    }
}

TEST_F(InfoPageTest, LinksAreEncodedAndOnlyOfKnownSchemes)
{
    OVTInfoPageSettings settings;
    // The flags say what kind of address the value is part of: a package, an author page or a mail
    // address, and with none set a web address. No address is expected when more than one is set.
    struct Case {
        std::string value;
        bool cydia, more, mail;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        { "com.ovantrex.Quillora8", true, false, false, "cydia://package/com.ovantrex.Quillora8" },
        { "a b/../c?d#e", true, false, false, "cydia://package/a%20b%2F..%2Fc%3Fd%23e" },
        { "ovantrex", false, true, false, "https://ovantrex.example/packages/author/ovantrex" },
        { "x\r\nLocation: evil", false, true, false,
            "https://ovantrex.example/packages/author/x%0D%0ALocation%3A%20evil" },
        { "www.ovantrex.example/apps?id=1&x=%41", false, false, false, "https://www.ovantrex.example/apps?id=1&x=%41" },
        { "site.example/a b\"<c>\\%zz", false, false, false, "https://site.example/a%20b%22%3Cc%3E%5C%25zz" },
        { "javascript:alert(1)", false, false, false, "https://javascript:alert(1)" },
        { "me@ovantrex.example", false, false, true, "mailto:me%40ovantrex.example" },
        { "x", true, true, false, std::nullopt },
        { "x", true, false, true, std::nullopt },
        { "x", true, true, true, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OVTInfoPageViewController::addressFor(c.value, c.cydia, c.more, c.mail, settings), c.address)
            << c.value;
    settings.packageManagerScheme = "no scheme here/";
    EXPECT_EQ(OVTInfoPageViewController::addressFor("x", true, false, false, settings), std::nullopt);
}

TEST_F(InfoPageTest, ATapOpensItsLinkInTheAppOfItsSchemeAndTheRestIsLogged)
{
    qv::InstalledApps::installURLHandler();
    qv::InstalledApp packages;
    packages.bundleIdentifier = "com.example.packages";
    packages.name = "Packages";
    packages.urlSchemes = { "cydia" };
    qv::InstalledApp browser;
    browser.bundleIdentifier = "com.example.browser";
    browser.name = "Browser";
    browser.urlSchemes = { "https" };
    ASSERT_TRUE(qv::InstalledApps::registerApp(packages));
    ASSERT_TRUE(qv::InstalledApps::registerApp(browser));
    // "Both" has a package id and an author id, and the package link is expected to win; "Nothing"
    // has neither.
    ASSERT_TRUE(m_root.put(kProfile,
        profileWith(product("Both", R"(, "package_id": "com.ovantrex.Quillora8", "more_id": "ovantrex")") + ","
                + product("Author", R"(, "more_id": "o vantrex")") + "," + product("Nothing"),
            R"({"name": "Web Site", "contact_page": "www.ovantrex.example/a b"})")));
    open();
    struct Case {
        const char* tap;
        const char* app;
        std::vector<std::string> opened;
    };
    // openedURLs grows over the whole loop, so the later cases list the earlier addresses again
    // and their order matters. "Nothing" expects the browser's list as "Web Site" left it.
    const Case cases[] = {
        { "Both", "com.example.packages", { "cydia://package/com.ovantrex.Quillora8" } },
        { "Author", "com.example.browser", { "https://ovantrex.example/packages/author/o%20vantrex" } },
        { "Web Site", "com.example.browser",
            { "https://ovantrex.example/packages/author/o%20vantrex", "https://www.ovantrex.example/a%20b" } },
        { "Nothing", "com.example.browser",
            { "https://ovantrex.example/packages/author/o%20vantrex", "https://www.ovantrex.example/a%20b" } },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(driver->tapText(c.tap)) << c.tap;
        device->advance(0.5);
        EXPECT_EQ(qv::InstalledApps::app(c.app)->openedURLs, c.opened) << c.tap;
        EXPECT_FALSE(page->infoTableView()->indexPathForSelectedRow()) << "deselected";
    }
    // Without a browser on the device the address is logged instead.
    ASSERT_TRUE(qv::InstalledApps::unregisterApp("com.example.browser"));
    qv::LogCapture log(true);
    ASSERT_TRUE(driver->tapText("Web Site"));
    EXPECT_TRUE(log.contains("no app on this device opens https://www.ovantrex.example/a%20b"));
}

TEST_F(InfoPageTest, TheMailReportNeedsAnAccountAndItsResultIsShown)
{
    // "Send Email" opens the composer even with a web page.
    ASSERT_TRUE(m_root.put(
        kProfile, profileWith(product("One"), R"({"name": "Send Email", "contact_page": "www.ovantrex.example"})")));
    open();
    ASSERT_TRUE(driver->tapText("Send Email"));
    device->advance(0.5);
    EXPECT_EQ(alertText(), "oVantrex Info Page: There is no Email Account Available in your device");
    EXPECT_FALSE(navigation->presentedViewController());
    dismissAlert();

    Value account = Value::dictionary();
    account.set("EmailAddress", "owner@device.example");
    Value accounts = Value::dictionary();
    accounts.set("Accounts", Value(Value::Array { account }));
    ASSERT_TRUE(qv::createDirectory("/var/mobile/Library/Mail", true));
    ASSERT_TRUE(qv::writeToFile(accounts, MFMailComposeViewController::kAccountsPath));
    // Written while the page is already open: the recipient checked below shows that the address
    // is read at the time of the tap.
    setting(OVTInfoPageSettings::kSupportMailAddressKey, "help@ovantrex.example");

    struct Case {
        bool blockOutbox;
        std::string alert;
    };
    // The sent mail has to come first: it leaves the one message in the outbox, and the second
    // case then replaces that folder.
    const Case cases[]
        = { { false, "Sucess: Mail Sent [Thanks] @oVantrex!" }, { true, "Error: Failed to send Email!" } };
    for (const auto& c : cases) {
        if (c.blockOutbox) {
            // An ordinary file where the folder should be makes saving the message fail. The
            // folder from the first case has to go before the file can take its name.
            qv::removeItem(MFMailComposeViewController::kOutboxPath);
            ASSERT_TRUE(m_root.put(MFMailComposeViewController::kOutboxPath, "not a folder"));
        }
        ASSERT_TRUE(driver->tapText("Send Email"));
        device->advance(1);
        auto composer = page->mailComposer();
        ASSERT_TRUE(composer);
        EXPECT_EQ(navigation->presentedViewController(), composer);
        EXPECT_EQ(composer->toRecipients(), std::vector<std::string> { "help@ovantrex.example" });
        EXPECT_EQ(composer->subject(), "Info Page Prefs [Quillora8Prefs]");
        EXPECT_EQ(composer->messageBody(),
            "Don't delete any information here\n---------------------------------\niPhone OS: 8.1\nDevice Type: "
            "iPhone 5S (GSM)\n\n[Write your message here]");
        ASSERT_TRUE(driver->tapText("Send"));
        device->advance(1);
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_FALSE(navigation->presentedViewController()) << "dismissed either way";
        EXPECT_EQ(qv::isDirectory(MFMailComposeViewController::kOutboxPath)
                ? qv::contentsOfDirectory(MFMailComposeViewController::kOutboxPath).size()
                : 0u,
            c.blockOutbox ? 0u : 1u);
        dismissAlert();
    }
}

TEST_F(InfoPageTest, TheDeviceReportNamesTheSimulatedDevice)
{
    EXPECT_EQ(OVTInfoPageViewController::hardwareString(), "iPhone6,1");
    EXPECT_EQ(OVTInfoPageViewController::hardwareDescription(), "iPhone 5S (GSM)");
    struct Case {
        const char* machine;
        std::optional<std::string> name;
    };
    // A known model gives its full name, an unknown one its family by the start of the string
    // ("iPad9,9" gives "iPad"), and an unknown family gives no name and a log line. The empty
    // string has to stay last, because the setting is shared and this puts it back.
    const Case cases[] = { { "iPad5,4", "iPad Air 2 (Wi-Fi + Cellular)" }, { "iPad9,9", "iPad" },
        { "iPhone9,1", "iPhone" }, { "iPod7,1", "iPod" }, { "x86_64", "Simulator" }, { "i386", "Simulator" },
        { "Watch1,1", std::nullopt }, { "", "iPhone 5S (GSM)" } /* back to the phone's own */ };
    qv::LogCapture log(true);
    for (const auto& c : cases) {
        DeviceSettings::shared().setMachine(c.machine);
        EXPECT_EQ(OVTInfoPageViewController::hardwareDescription(), c.name) << c.machine;
    }
    EXPECT_TRUE(log.contains("Your device hardware string is: Watch1,1"));
    EXPECT_NE(
        OVTInfoPageViewController::reportBody("iPhone OS", "8.1", std::string("iPad")).find("Device Type: iPad\n"),
        std::string::npos);
}

TEST_F(InfoPageTest, OnlyAValidProfileFromTheServerReplacesTheFileAndItShowsAtOnce)
{
    LocalHTTPServer server;
    ASSERT_NE(server.port(), 0);
    const std::string refreshed = profileWith(product("Fresh Product"), R"({"name": "New Contact"})");
    // One name of 600 * 1024 = 614400 characters takes the answer over the limit of 512 * 1024 =
    // 524288 bytes set below.
    const std::string oversized
        = profileWith(product("Huge") + R"(, {"name": ")" + std::string(600 * 1024, 'x') + "\"}", "");
    server.serve("/valid", { 200, "application/json", refreshed });
    server.serve("/html", { 200, "text/html", "<html><body>Sign in to continue</body></html>" });
    server.serve("/incomplete", { 200, "application/json", R"({"products": []})" });
    // The request is held without an answer, so the 1 second limit set below has to end it.
    server.serve("/slow", { .hold = true });
    server.serve("/oversized", { 200, "application/json", oversized });
    open();
    page->setDownloadLimits({ .timeoutSeconds = 1, .maximumBytes = 512 * 1024 });
    const auto original = m_root.bytesAt(kProfile);
    ASSERT_FALSE(original.empty());

    struct Case {
        const char* path;
        const char* reason;
    };
    const Case bad[] = {
        { "/html", "the answer is not a profile" },
        { "/missing", "the server answered 404" },
        { "/incomplete", "the profile has no products or no contact pages" },
        { "/slow", "the server took too long to answer" },
        { "/oversized", "the answer is too large" },
    };
    for (const auto& c : bad) {
        // The page stays open through the loop, so the address has to be read afresh at each
        // refresh.
        setting(OVTInfoPageSettings::kProfileAddressKey, server.url(c.path));
        ASSERT_TRUE(page->navigationItem()->rightBarButtonItem()->sendAction()) << c.path;
        EXPECT_TRUE(page->isRefreshing());
        EXPECT_FALSE(page->navigationItem()->rightBarButtonItem()->isEnabled()) << "one refresh at a time";
        // The download runs on after sendAction returns, so the alert and the button can be
        // checked only when it is over.
        waitUntil([&] { return !page->isRefreshing(); });
        EXPECT_NE(alertText().find("The profile could not be refreshed: " + std::string(c.reason)), std::string::npos)
            << alertText();
        EXPECT_EQ(m_root.bytesAt(kProfile), original) << c.path;
        EXPECT_TRUE(driver->findFirstText("Quillora8")) << c.path << ": the page is as it was";
        EXPECT_TRUE(page->navigationItem()->rightBarButtonItem()->isEnabled());
        dismissAlert();
    }

    setting(OVTInfoPageSettings::kProfileAddressKey, server.url("/valid"));
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem()->sendAction());
    waitUntil([&] { return !page->isRefreshing(); });
    EXPECT_EQ(alertText(), "<no alert>");
    EXPECT_EQ(m_root.bytesAt(kProfile), std::vector<uint8_t>(refreshed.begin(), refreshed.end()));
    EXPECT_TRUE(driver->findFirstText("Fresh Product"));
    EXPECT_TRUE(driver->findFirstText("New Contact"));
    EXPECT_FALSE(driver->findFirstText("More from oVantrex"));
    EXPECT_TRUE(page->imageViewHeader() && page->imageViewHeader()->image());
    // Six is the staged profile with its pictures; a picture added to that folder changes this
    // number.
    EXPECT_EQ(qv::contentsOfDirectory(OVTInfoPageViewController::kProfileFolder).size(), 6u) << "no temporary left";

    // Not an https address, and not this device: refused without asking.
    setting(OVTInfoPageSettings::kProfileAddressKey, "http://ovantrex.example/oVTProfile/info.json");
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem()->sendAction());
    waitUntil([&] { return !page->isRefreshing(); });
    EXPECT_NE(alertText().find("not an https address"), std::string::npos) << alertText();
    dismissAlert();
}

TEST_F(InfoPageTest, LeavingDuringARefreshCancelsItAndKeepsTheFile)
{
    LocalHTTPServer server;
    server.serve("/slow", { .hold = true });
    setting(OVTInfoPageSettings::kProfileAddressKey, server.url("/slow"));
    open();
    const auto original = m_root.bytesAt(kProfile);
    ASSERT_TRUE(page->navigationItem()->rightBarButtonItem()->sendAction());
    // Waiting for the request to arrive makes sure that a running download is cancelled, not one
    // that has yet to start.
    waitUntil([&] { return server.requests("/slow") == 1; });
    navigation->popViewControllerAnimated(false);
    device->advance(0.5);
    // The weak pointer shows whether the download or the navigation still holds the page once the
    // fixture's reference is gone.
    std::weak_ptr<OVTInfoPageViewController> gone = page;
    page.reset();
    EXPECT_TRUE(gone.expired()) << "the download holds no page";
    // Gives a late callback its chance to run: it must neither write the file nor raise an alert.
    device->runUntilIdle();
    EXPECT_EQ(m_root.bytesAt(kProfile), original);
    EXPECT_EQ(alertText(), "<no alert>");
}

} // namespace
