/*
 * Exercises the integration layer inside a single test process, on a temporary device root and
 * with a small fake photo browser in place of the host's. Classes and hooks are installed once for
 * the process, before the first test body, while the main run loop is reset around every test and
 * driven by hand. Tests then send runtime messages or call the library directly, and judge it by
 * the resulting objects, files, flags and albums. Preference flags and photo authorization outlast
 * a single test, so a test that changes them has to leave them as others expect.
 */
#include "support/TempDeviceRoot.h"

#include "editor/framework/EditorClasses.h"
#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVPreferences.h"
#include "integration/ALAssetsLibrary+Quillora8.h"
#include "integration/CachedPreferenceFlags.h"
#include "integration/IntegrationClasses.h"
#include "integration/KROpenInAppActivity.h"
#include "integration/PUPhotoBrowserController+Quillora.h"
#include "integration/QuilloraActivity.h"
#include "integration/QuilloraStartup.h"
#include "integration/TemporaryFiles.h"
#include "integration/ToolTable.h"
#include "integration/ULVOpenInActivity.h"
#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/ALAssetsLibrary.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDocumentInteractionController.h"
#include "platform/uikit/UINavigationItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace {

// The host's photo browser as far as the library needs it: its own bar update with two right-hand items.
class FakeBrowser : public UIViewController {
    // Registered under the host class's name, so that the hooks and objc_getClass find this class
    // when they ask for PUPhotoBrowserController.
    QV_OBJECT_NAMED(FakeBrowser, "PUPhotoBrowserController", UIViewController)
public:
    // Replaces the whole right-hand list on each call, as an update that knows nothing of the edit
    // button. The count shows whether this method still runs underneath the hook.
    void updateBarItems(bool)
    {
        ++updates;
        navigationItem()->setRightBarButtonItems({ share, trash });
    }
    std::shared_ptr<UIBarButtonItem> share = UIBarButtonItem::initWithTitle("Share", UIBarButtonItemStyle::Plain);
    std::shared_ptr<UIBarButtonItem> trash = UIBarButtonItem::initWithTitle("Trash", UIBarButtonItemStyle::Plain);
    int updates { 0 };
};

// The order matters: the browser class and its method must exist before the hooks constructor
// runs, so that there is something to hook. It happens once because the class registry is shared
// by all tests in the process, and a repeat would register and hook again.
void installOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Class browser = ObjCRuntime::shared().registerClass<FakeBrowser>();
        class_addMethod(browser, "_updateBarItemsAnimated:", IMP::method(&FakeBrowser::updateBarItems));
        qvRegisterEditorClasses();
        qvRegisterIntegrationClasses();
        quilloraHooksConstructor();
    });
}

// Gives each test an empty device root and a clean run loop.
class IntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installOnce();
        qv::RunLoop::main().reset();
        // With a manual clock, delayed work runs when a test drives the loop, not when real time
        // passes.
        qv::RunLoop::main().useManualClock();
        // The root starts out empty, and tests write the preferences file into this folder
        // directly.
        qv::createDirectory("/User/Library/Preferences", true);
    }
    void TearDown() override
    {
        // Work still queued is run here, while the temporary root exists: m_root is destroyed only
        // after TearDown. The reset then keeps anything from reaching the next test.
        qv::RunLoop::main().runUntilSettled();
        qv::RunLoop::main().reset();
    }
    // Makes a plain image with every byte 200 and no padding between rows; image(4, 4) holds 64
    // bytes.
    static std::shared_ptr<UIImage> image(size_t width, size_t height)
    {
        std::vector<uint8_t> pixels(width * height * 4, 200);
        return UIImage::imageWithCGImage(
            CGImage::createWithPixels(width, height, qv::PixelFormat::BGRA, width * 4, std::move(pixels)));
    }
    TempDeviceRoot m_root;
};

// A missing list and an empty one are different inputs: the first must stay without activities,
// the second gains the editing activity.
TEST_F(IntegrationTest, ShareSheetGetsTheEditingActivityOnlyWhenGivenAList)
{
    struct Case {
        const char* name;
        UIApplicationActivities activities;
        size_t expected;
    };
    auto own = std::make_shared<UIActivity>();
    const Case cases[] = {
        { "nil", std::nullopt, 0 },
        { "empty", UIActivityList {}, 1 },
        { "one", UIActivityList { own }, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = UIActivityViewController::create({ image(4, 4) }, c.activities);
        ASSERT_TRUE(sheet);
        const auto& list = sheet->applicationActivities();
        // No list counts as zero here, which is what the "nil" case expects.
        EXPECT_EQ(list ? list->size() : 0, c.expected);
        if (list && !list->empty()) {
            // The library's activity goes after the caller's own, and exactly one is added.
            EXPECT_TRUE(qv_cast<QuilloraActivity>(list->back()));
            EXPECT_EQ(std::count_if(list->begin(), list->end(),
                          [](const auto& a) { return qv_cast<QuilloraActivity>(a) != nullptr; }),
                1);
        }
    }
}

TEST_F(IntegrationTest, EditButtonJoinsTheBrowsersOwnItemsWhileTheMasterSwitchIsOn)
{
    Class cls = objc_getClass("PUPhotoBrowserController");
    // The instance is made through the runtime class, and updates are sent as messages, so that
    // calls pass through the hook instead of going straight to the C++ method.
    auto browser = qv_cast<FakeBrowser>(cls->createInstance());
    ASSERT_TRUE(browser);
    // On comes before off, so the second round also shows that a button added earlier disappears.
    for (bool enabled : { true, false }) {
        SCOPED_TRACE(enabled ? "on" : "off");
        CachedPreferenceFlags::set(PreferenceFlag::Enabled, enabled);
        // Twice: a second update must not leave two edit buttons.
        qv::msgSend<void, bool>(browser, "_updateBarItemsAnimated:", false);
        qv::msgSend<void, bool>(browser, "_updateBarItemsAnimated:", false);
        const auto& items = browser->navigationItem()->rightBarButtonItems();
        std::vector<std::shared_ptr<UIBarButtonItem>> expected { browser->share, browser->trash };
        if (enabled)
            expected.push_back(qv::editButtonItem());
        // Pointers are compared, in order: editButtonItem() must hand out the same object each
        // time, and it must stand after the browser's own two items.
        EXPECT_EQ(items, expected);
    }
    // Two rounds of two updates each: the browser's own method ran every time, with the switch on
    // or off.
    EXPECT_EQ(browser->updates, 4);
    CachedPreferenceFlags::set(PreferenceFlag::Enabled, false);
}

// Takes the same path through three states of the file: partly filled, unreadable and absent.
TEST_F(IntegrationTest, LoadingPreferencesAddsOnlyMissingColoursAndLeavesAnUnreadableFileAlone)
{
    const std::string path = QVPreferences::kPath;
    // Three colours of four, a custom one among them, the master switch on and a tool switch of the wrong type.
    Value preferences = Value::dictionary();
    preferences.set("NavigationBar", Value(std::string("#0D589D")));
    preferences.set("naviItemsTintKey", Value(std::string("#111111")));
    preferences.set("ScrollViewBar", Value(std::string("#222222")));
    preferences.set("Enabled", Value(true));
    // An array where a switch belongs must read as off, not fail the load.
    preferences.set("FILTER", Value::array());
    ASSERT_TRUE(qv::writeToFile(preferences, path));
    loadQuilloraPreferences();
    auto written = qv::dictionaryWithContentsOfFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["NavigationBar"].asString(), "#0D589D");
    // Of the four colours, imageTintKey is the one left out above, so it alone is filled in with
    // its default.
    EXPECT_EQ((*written)["imageTintKey"].asString(), "#000000");
    EXPECT_TRUE(CachedPreferenceFlags::get(PreferenceFlag::Enabled));
    EXPECT_FALSE(CachedPreferenceFlags::get(PreferenceFlag::Filter));

    // An unreadable file is kept as it is and reads as all off.
    ASSERT_TRUE(qv::writeFileAtomically(path, std::string("not a property list")));
    loadQuilloraPreferences();
    // Writing defaults over a file that could not be parsed would destroy whatever the user had in
    // it.
    EXPECT_EQ(qv::readTextFile(path), "not a property list");
    EXPECT_FALSE(CachedPreferenceFlags::get(PreferenceFlag::Enabled));

    // No file: all off, and a file holding the four defaults.
    qv::removeItem(path);
    loadQuilloraPreferences();
    auto fresh = qv::dictionaryWithContentsOfFile(path);
    ASSERT_TRUE(fresh);
    // Exactly four entries: the colours are written, but no switches.
    EXPECT_EQ(fresh->asDictionary()->size(), 4u);
    EXPECT_EQ((*fresh)["ScrollViewBar"].asString(), "#FFFFFF");
}

TEST_F(IntegrationTest, ToolTableSwitchesOffTheToolsWhoseSwitchIsOffAndAlwaysTheCustomStickers)
{
    auto editor = QVImageEditor::initWithImage(image(8, 8));
    ASSERT_TRUE(editor);
    // The callback answers for a switch by its key; here all are on but FILTER and DRAW.
    applyToolTable(*editor, [](const std::string& key) { return key != "FILTER" && key != "DRAW"; });
    auto root = editor->toolInfo();
    ASSERT_TRUE(root);
    for (const auto& row : kToolTable) {
        SCOPED_TRACE(row.toolClass);
        // A tool in the table that the editor does not offer is skipped.
        auto node = root->subToolInfoWithToolName(row.toolClass, true);
        if (!node)
            continue;
        // A row without a key has no switch and is always off. The null test must come first,
        // since a std::string cannot be built from a null pointer.
        const bool off = !row.key || std::string(row.key) == "FILTER" || std::string(row.key) == "DRAW";
        if (off) {
            EXPECT_FALSE(node->available());
        }
    }
    // The loop covers the tools that must be off; this one shows that a tool whose switch is on
    // stays available.
    auto adjustment = root->subToolInfoWithToolName("QVAdjustmentTool", true);
    ASSERT_TRUE(adjustment);
    EXPECT_TRUE(adjustment->available());
}

// Each case starts from a given set of albums, saves one picture and counts both the completions
// and the albums with the exact name.
TEST_F(IntegrationTest, AlbumSavingCreatesMatchesExactlyAndReportsOncePerAlbum)
{
    struct Case {
        const char* name;
        std::vector<std::string> existing;
        size_t completions;
        size_t albumsNamedQuillora8;
    };
    const Case cases[] = {
        { "no album", {}, 1, 1 },
        { "the album exists", { "Quillora8" }, 1, 1 },
        { "other case only", { "quillora8" }, 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case stored, so that its album is not found by this one. The
        // library has to be opened after this.
        std::filesystem::remove_all(m_root.real("/var"));
        auto library = qv::PhotoLibrary::open();
        ASSERT_TRUE(library);
        for (const auto& name : c.existing)
            ASSERT_TRUE(library->createAlbum(name));
        // Declared outside the callback because completions may arrive only while the run loop is
        // driven below.
        std::vector<std::shared_ptr<NSError>> results;
        saveQilImage(std::make_shared<ALAssetsLibrary>(), image(6, 4), "Quillora8",
            [&](const std::shared_ptr<NSError>& error) { results.push_back(error); });
        qv::RunLoop::main().runUntilSettled();
        ASSERT_EQ(results.size(), c.completions);
        for (const auto& error : results)
            EXPECT_FALSE(error);
        auto albums = library->albums();
        size_t named = std::count_if(
            albums.begin(), albums.end(), [](const qv::PhotoAlbum& album) { return album.name == "Quillora8"; });
        // In the "other case only" case, "quillora8" must not be taken for the album, so a new one
        // with the exact name appears beside it.
        EXPECT_EQ(named, c.albumsNamedQuillora8);
        auto saved = library->newestAsset();
        ASSERT_TRUE(saved);
        // The picture must be filed in the album once, even when the album had to be created
        // first.
        EXPECT_EQ(std::count(saved->albums.begin(), saved->albums.end(), "Quillora8"), 1);
    }
}

TEST_F(IntegrationTest, AlbumSavingReportsAnErrorWhenTheCameraRollRefuses)
{
    ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatus::Denied);
    std::vector<std::shared_ptr<NSError>> results;
    saveQilImage(std::make_shared<ALAssetsLibrary>(), image(6, 4), "Quillora8",
        [&](const std::shared_ptr<NSError>& error) { results.push_back(error); });
    qv::RunLoop::main().runUntilSettled();
    // Put back before the assertions: a failing ASSERT returns at once and would leave access
    // denied for the tests that follow.
    ALAssetsLibrary::setAuthorizationStatus(ALAuthorizationStatus::Authorized);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0]);
}

// Only paths passed to recordTemporaryFile may be deleted after editing; a user's own photo has to
// stay.
TEST_F(IntegrationTest, EditWithPathRemovesOnlyTheLibrarysOwnTemporaryFiles)
{
    ASSERT_TRUE(qv::writeFileAtomically("/User/photo.jpg", std::string("x")));
    qv::editWithPath(nullptr, "/User/photo.jpg");
    EXPECT_TRUE(qv::fileExists("/User/photo.jpg"));

    const std::string temporary = qv::temporaryDirectory() + "mine.jpg";
    ASSERT_TRUE(qv::writeFileAtomically(temporary, std::string("x")));
    qv::recordTemporaryFile(temporary);
    // The same file spelled differently: the lookup has to compare normalized paths, or the
    // recorded file would be left behind.
    qv::editWithPath(nullptr, "/tmp/./mine.jpg");
    EXPECT_FALSE(qv::fileExists(temporary));
}

TEST_F(IntegrationTest, EditingActivityDecidesAtTheFirstImageOrLocalURL)
{
    ASSERT_TRUE(qv::writeFileAtomically("/User/b.png", std::string("x")));
    // A bare object, neither image nor URL, plays the text item and has to be passed over.
    auto text = std::make_shared<NSObject>();
    auto img = image(2, 2);
    struct Case {
        const char* name;
        UIActivityItems items;
        bool can;
    };
    // The first image or file URL settles the answer and later items are not consulted: a gif file
    // URL gives false although an image follows. A remote URL settles nothing, so the image after
    // it still counts, and on its own it leaves the answer false.
    const Case cases[] = {
        { "text then image", { text, img }, true },
        { "gif URL first", { NSURL::fileURLWithPath("/User/photo.gif"), img }, false },
        { "png URL", { NSURL::fileURLWithPath("/User/b.png") }, true },
        { "no extension", { NSURL::fileURLWithPath("/User/photo") }, false },
        { "remote URL is passed over", { NSURL::URLWithString("https://example.com/a.jpg") }, false },
        { "remote URL then image", { NSURL::URLWithString("https://example.com/a.gif"), img }, true },
        { "nothing", {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuilloraActivity activity;
        EXPECT_EQ(activity.canPerformWithActivityItems(c.items), c.can);
    }
}

// An image has to become a file before another app can open it, while a local URL is handed on as
// it is. Only the file made here is removed at the end.
TEST_F(IntegrationTest, OpenInActivityWritesTemporaryJPEGsAndRemovesThemWhenItEnds)
{
    auto activity = KROpenInAppActivity::initWithViewAndRect(nullptr, CGRectZero);
    activity->prepareWithActivityItems({ image(10, 6), NSURL::fileURLWithPath("/User/a.png") });
    // One URL for each item, in the order given; the lines below index into it.
    ASSERT_EQ(activity->fileURLs().size(), 2u);
    const std::string jpeg = activity->fileURLs()[0]->path();
    EXPECT_EQ(qv::pathExtension(jpeg), "jpg");
    EXPECT_TRUE(qv::fileExists(jpeg));
    EXPECT_EQ(activity->fileURLs()[1]->path(), "/User/a.png");

    bool finished = false;
    bool completedFlag = false;
    // The flags are captured by reference and checked right after performActivity(), without
    // driving the run loop.
    activity->beginRun([&](UIActivity&, bool completed) {
        finished = true;
        completedFlag = completed;
    });
    // Without a presenter the activity ends at once, completed.
    activity->performActivity();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(completedFlag);
    EXPECT_FALSE(qv::fileExists(jpeg));
}

// What an open-in activity's delegate hears of the open-in menu.
template<class Delegate, class Activity> class MenuEventLog : public Delegate {
public:
    void openInAppActivityWillPresentDocumentInteractionController(Activity&) override { events.push_back("will"); }
    void openInAppActivityDidDismissDocumentInteractionController(Activity&) override { events.push_back("did"); }
    std::vector<std::string> events;
};

// Plain values copied out of the run, so they outlast the activity and its delegate.
struct MenuClosing {
    std::vector<std::string> events;
    bool finished { false };
    bool completed { false };
};

// Plays the system's part by calling the menu callbacks itself, will-present before did-dismiss,
// with no send in between. No real menu is shown.
template<class Activity, class Delegate> MenuClosing closeOpenInMenu()
{
    auto activity = Activity::initWithViewAndRect(nullptr, CGRectZero);
    // Held here until the function ends, so the log stays alive whether or not the activity keeps
    // its own reference.
    auto delegate = std::make_shared<MenuEventLog<Delegate, Activity>>();
    activity->setDelegate(delegate);
    MenuClosing result;
    activity->beginRun([&](UIActivity&, bool completed) {
        result.finished = true;
        result.completed = completed;
    });
    auto menu = UIDocumentInteractionController::interactionControllerWithURL(NSURL::fileURLWithPath("/User/a.png"));
    activity->documentInteractionControllerWillPresentOpenInMenu(*menu);
    activity->documentInteractionControllerDidDismissOpenInMenu(*menu);
    result.events = delegate->events;
    return result;
}

// Both open-in activities handle their menu alike; closing the open-in menu ends each in its own way.
TEST_F(IntegrationTest, ClosingTheOpenInMenuTellsTheDelegateAndEndsEachActivityItsOwnWay)
{
    // The menus are opened and closed while this array is being built; the loop afterwards only
    // compares the results.
    struct Case {
        const char* name;
        MenuClosing closing;
        bool completed;
    };
    const Case cases[] = {
        // Closed without a send: not completed.
        { "KROpenInAppActivity", closeOpenInMenu<KROpenInAppActivity, KROpenInAppActivityDelegate>(), false },
        // Its menu closing is its end, completed whether or not a file was sent.
        { "ULVOpenInActivity", closeOpenInMenu<ULVOpenInActivity, ULVOpenInActivityDelegate>(), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(c.closing.events, (std::vector<std::string> { "will", "did" }));
        // Needed beside the next check: completed starts as false, so an activity that never ended
        // would otherwise pass the first case.
        EXPECT_TRUE(c.closing.finished);
        EXPECT_EQ(c.closing.completed, c.completed);
    }
}

} // namespace
