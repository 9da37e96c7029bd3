/*
 * Exercises the registry of installed apps, a file under the device root that records what each
 * app handles, what it has opened and which process it runs as. Each test starts from a seeded
 * demo registry, calls static functions on it, and reads it back as app records or as raw bytes.
 * URL routing and document delivery look apps up there, while force quit checks the recorded
 * process id against real child processes. The fixture tracks those children so that they do not
 * outlive their test.
 */
#include "ServicesTestSupport.h"

#include "platform/foundation/Files.h"
#include "platform/services/InstalledApps.h"
#include "platform/uikit/UIApplication.h"

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using qv::ForceQuitResult;
using qv::InstalledApp;
using qv::InstalledApps;

// Sets the given fields and leaves the others, the display name among them, at their defaults, so
// a test spells out just what it is about.
InstalledApp makeApp(std::string identifier, std::vector<std::string> schemes = {}, std::vector<std::string> types = {},
    std::string executable = {})
{
    InstalledApp app;
    app.bundleIdentifier = std::move(identifier);
    app.urlSchemes = std::move(schemes);
    app.documentTypes = std::move(types);
    app.executableName = std::move(executable);
    return app;
}

class InstalledAppsTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on an
        // unseeded registry.
        ASSERT_TRUE(InstalledApps::seedDemoRegistry());
    }
    void TearDown() override
    {
        // The wait after the kill matters, as an unreaped child would stay a zombie for the rest
        // of the run. A child that a test has reaped itself must first be dropped with forget(),
        // since its id may by then belong to another process.
        for (pid_t child : m_children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        ServicesTest::TearDown();
    }
    // A process that lives until it is killed.
    pid_t spawnSleeper()
    {
        char path[] = "/bin/sleep";
        char seconds[] = "1000";
        char* argv[] = { path, seconds, nullptr };
        pid_t child = 0;
        EXPECT_EQ(::posix_spawn(&child, path, nullptr, nullptr, argv, nullptr), 0);
        m_children.push_back(child);
        return child;
    }
    void forget(pid_t child) { std::erase(m_children, child); }

    std::vector<pid_t> m_children;
};

TEST_F(InstalledAppsTest, URLsAreRoutedByTheirScheme)
{
    // Letter case does not matter in a scheme, and the colon alone is enough, without slashes. The
    // last rows have no usable scheme: none at all, an empty string, one that starts with a digit,
    // and nothing before the colon. A null app means that no app takes the URL.
    const struct {
        const char* url;
        const char* app;
    } cases[] = {
        { "instagram://", "com.burbn.instagram" },
        { "INSTAGRAM://app", "com.burbn.instagram" },
        { "instagram:", "com.burbn.instagram" },
        { "photoviewer://open?x=1", "com.example.photoviewer" },
        { "unknown://x", nullptr },
        { "no scheme", nullptr },
        { "", nullptr },
        { "1nstagram://", nullptr },
        { "://instagram", nullptr },
    };
    for (const auto& item : cases) {
        const auto app = InstalledApps::appForURL(item.url);
        // Both sides become optional strings, so a missing app compares equal to a null row
        // instead of being dereferenced.
        EXPECT_EQ(app ? std::optional(app->bundleIdentifier) : std::nullopt,
            item.app ? std::optional<std::string>(item.app) : std::nullopt)
            << item.url;
        EXPECT_EQ(InstalledApps::canOpenURL(item.url), item.app != nullptr) << item.url;
    }
    EXPECT_TRUE(InstalledApps::openURL("instagram://camera"));
    EXPECT_FALSE(InstalledApps::openURL("unknown://x"));
    // The canOpenURL and appForURL lookups above left no trace; the list holds just the URL that
    // was really opened.
    EXPECT_EQ(
        InstalledApps::app("com.burbn.instagram")->openedURLs, (std::vector<std::string> { "instagram://camera" }));

    InstalledApps::installURLHandler();
    auto application = UIApplication::sharedApplication();
    EXPECT_TRUE(application->canOpenURL("instagram://"));
    EXPECT_FALSE(application->canOpenURL("unknown://"));
    // The shared application outlives this test, so the handler is taken out again by setting an
    // empty one.
    application->setURLHandler({});
}

TEST_F(InstalledAppsTest, DocumentTypesSelectTheAppsThatTakeThem)
{
    auto names = [](const std::string& uti) {
        std::vector<std::string> out;
        for (const auto& app : InstalledApps::appsForDocumentType(uti))
            out.push_back(app.name);
        return out;
    };
    EXPECT_EQ(names("com.instagram.exclusivegram"), (std::vector<std::string> { "Instagram" }));
    EXPECT_EQ(names("public.jpeg"), (std::vector<std::string> { "Viewer" }));
    EXPECT_EQ(names("com.adobe.pdf"), (std::vector<std::string> { "Reader" }));
    EXPECT_TRUE(names("public.image").empty()) << "an app taking JPEG does not take every image";
    EXPECT_TRUE(names("dyn.e78797a").empty());
}

TEST_F(InstalledAppsTest, SeedingAgainWritesOnlyChangesAndKeepsWhatRunsRecorded)
{
    const std::string registry(InstalledApps::kRegistryPath);
    // An opened URL is state that the demo data does not contain, so it shows whether seeding
    // again wipes what was recorded in between.
    ASSERT_TRUE(InstalledApps::openURL("instagram://camera"));
    const auto before = bytesAt(registry);
    struct stat first { };
    ASSERT_EQ(::stat(real(registry).c_str(), &first), 0);
    ASSERT_TRUE(InstalledApps::seedDemoRegistry());
    struct stat second { };
    ASSERT_EQ(::stat(real(registry).c_str(), &second), 0);
    // A registry replaced by a new file would get another inode even with the same bytes, so this
    // catches a needless rewrite that the byte comparison cannot see.
    EXPECT_EQ(second.st_ino, first.st_ino) << "an up-to-date registry is not written";
    EXPECT_EQ(bytesAt(registry), before);

    // Gives a demo app a different type list. Seeding has to put its own two types back for this
    // app without touching the URL recorded for the other one.
    ASSERT_TRUE(InstalledApps::registerApp(makeApp("com.example.photoviewer", { "photoviewer" }, { "public.gif" })));
    ASSERT_TRUE(InstalledApps::seedDemoRegistry());
    EXPECT_EQ(InstalledApps::app("com.example.photoviewer")->documentTypes,
        (std::vector<std::string> { "public.jpeg", "public.png" }));
    EXPECT_EQ(InstalledApps::app("com.burbn.instagram")->openedURLs, std::vector<std::string> { "instagram://camera" });
}

TEST_F(InstalledAppsTest, DeliveredDocumentsLandInTheInboxUnderUniqueNames)
{
    put("/tmp/photo.jpg", { 1, 2, 3 });
    put("/tmp/README", { 4 });
    const std::string inbox = "/var/mobile/Applications/com.example.photoviewer/Documents/Inbox";
    // A second delivery must not overwrite the first. The number goes before the extension, so
    // photo.jpg is followed by photo-1.jpg; a name without one gets it at the end, as in README-1.
    EXPECT_EQ(InstalledApps::deliverDocument("com.example.photoviewer", "/tmp/photo.jpg"), inbox + "/photo.jpg");
    EXPECT_EQ(InstalledApps::deliverDocument("com.example.photoviewer", "/tmp/photo.jpg"), inbox + "/photo-1.jpg");
    EXPECT_EQ(InstalledApps::deliverDocument("com.example.photoviewer", "/tmp/README"), inbox + "/README");
    EXPECT_EQ(InstalledApps::deliverDocument("com.example.photoviewer", "/tmp/README"), inbox + "/README-1");
    EXPECT_EQ(bytesAt(inbox + "/photo-1.jpg"), (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_EQ(qv::contentsOfDirectory(inbox).size(), 4u) << "no staging file is left behind";

    const uint8_t byte = 9;
    // The rows cover an unknown app, a missing file, a folder in place of a file, and a path that
    // climbs out of the device root.
    const struct {
        const char* app;
        const char* file;
    } refused[] = {
        { "com.example.unknown", "/tmp/photo.jpg" },
        { "com.example.photoviewer", "/tmp/missing.jpg" },
        { "com.example.photoviewer", "/tmp" },
        { "com.example.photoviewer", "/../../etc/passwd" },
    };
    for (const auto& item : refused)
        EXPECT_FALSE(InstalledApps::deliverDocument(item.app, item.file)) << item.app << " " << item.file;
    // None of these can name a file in the inbox: 300 characters exceed the 255 bytes that common
    // Linux file systems allow, and the dot names stand for folders.
    for (const std::string& name : std::vector<std::string> { "", ".", "..", "a\nb", std::string(300, 'n') })
        EXPECT_FALSE(InstalledApps::deliverDocumentData("com.example.photoviewer", name, { &byte, 1 })) << name;
    // Here the last part is x.png, so the name is cut down and accepted, whereas ".." above is
    // itself the last part and is refused.
    EXPECT_EQ(
        InstalledApps::deliverDocumentData("com.example.photoviewer", "../../x.png", { &byte, 1 }), inbox + "/x.png")
        << "only the last part of a name counts";
}

TEST_F(InstalledAppsTest, DeliveriesAndTheRegistryLockStayInsideTheRoot)
{
    TempDeviceRoot outside({ .deviceRoot = false });
    const std::string documents = "/var/mobile/Applications/com.example.photoviewer/Documents";
    ASSERT_TRUE(qv::createDirectory(documents, true));
    // symlink fails when the path already exists, so a present inbox is cleared first. The result
    // is ignored because there may be nothing to remove.
    qv::removeItem(documents + "/Inbox");
    ASSERT_EQ(::symlink(outside.path().c_str(), real(documents + "/Inbox").c_str()), 0);
    const uint8_t byte = 9;
    EXPECT_FALSE(InstalledApps::deliverDocumentData("com.example.photoviewer", "x.png", { &byte, 1 }));

    // The lock file beside the registry is a link out of the root: it is neither created nor locked there.
    const std::string lock = std::string(InstalledApps::kRegistryPath) + ".lock";
    qv::removeItem(lock);
    ASSERT_EQ(::symlink(outside.real("/registry.lock").c_str(), real(lock).c_str()), 0);
    // The app itself is valid, so the refusal comes from the lock: when it cannot be taken, the
    // registration is not made.
    EXPECT_FALSE(InstalledApps::registerApp(makeApp("com.example.extra", { "extra" })));
    EXPECT_TRUE(std::filesystem::is_empty(outside.path())) << "nothing was written outside the device root";
}

TEST_F(InstalledAppsTest, InvalidRegistrationsChangeNothing)
{
    const auto before = bytesAt(std::string(InstalledApps::kRegistryPath));
    // The first four rows break the identifier. The last two have a good one, so their refusal
    // must come from the scheme that starts with a digit and from the space in the type.
    const std::vector<InstalledApp> invalid = {
        makeApp(""),
        makeApp("../evil"),
        makeApp("a..b"),
        makeApp("with space"),
        makeApp("com.example.ok", { "1abc" }),
        makeApp("com.example.ok", {}, { "public jpeg" }),
    };
    for (const auto& app : invalid)
        EXPECT_FALSE(InstalledApps::registerApp(app)) << app.bundleIdentifier;
    EXPECT_EQ(bytesAt(std::string(InstalledApps::kRegistryPath)), before);
    EXPECT_FALSE(qv::fileExists("/var/evil"));
}

TEST_F(InstalledAppsTest, UnreadableRegistryIsNeverOverwritten)
{
    // Begins like a property list but stops inside the first tag, so the file exists and cannot be
    // parsed.
    const std::vector<uint8_t> garbage = { '<', 'p', 'l', 'i', 's', 't' };
    put(std::string(InstalledApps::kRegistryPath), garbage);
    // To a reader this looks the same as an empty registry. Writers have to tell the two apart, or
    // registering one app would replace the damaged file and lose its content.
    EXPECT_TRUE(InstalledApps::apps().empty());
    EXPECT_FALSE(InstalledApps::registerApp(makeApp("com.example.new")));
    EXPECT_FALSE(InstalledApps::openURL("instagram://"));
    EXPECT_EQ(bytesAt(std::string(InstalledApps::kRegistryPath)), garbage);
}

TEST_F(InstalledAppsTest, ForceQuitEndsTheRunningAppAndRecordsIt)
{
    // The executable name matches the program that spawnSleeper starts, and it is also the name by
    // which forceQuit finds the app.
    ASSERT_TRUE(InstalledApps::registerApp(makeApp("com.example.sleeper", {}, {}, "sleep")));
    const pid_t child = spawnSleeper();
    ASSERT_TRUE(InstalledApps::setRunningProcess("com.example.sleeper", child));

    EXPECT_EQ(InstalledApps::forceQuit("sleep"), ForceQuitResult::Terminated);
    int status = 0;
    // Collects the child and shows that it has ended. From here its id may be reused, so it is
    // dropped from the teardown list at once.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    forget(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const auto app = InstalledApps::app("com.example.sleeper");
    // The id is cleared along with the kill, so the next forceQuit answers NotRunning instead of
    // signalling an old id.
    EXPECT_EQ(app->processIdentifier, 0);
    EXPECT_EQ(app->forceQuitCount, 1);

    EXPECT_EQ(InstalledApps::forceQuit("sleep"), ForceQuitResult::NotRunning);
    EXPECT_EQ(InstalledApps::forceQuit("Instagram"), ForceQuitResult::NotRunning);
    // The count goes up even when nothing was running: this app was never started here and still
    // has 1.
    EXPECT_EQ(InstalledApps::app("com.burbn.instagram")->forceQuitCount, 1);
    EXPECT_EQ(InstalledApps::forceQuit("NoSuchApp"), ForceQuitResult::NotInstalled);
    EXPECT_EQ(InstalledApps::forceQuit(""), ForceQuitResult::NotInstalled);
}

TEST_F(InstalledAppsTest, ForceQuitNeverSignalsAProcessThatIsNotTheApp)
{
    // A recycled process id now belongs to another program; and an app registered with this very process.
    const pid_t stranger = spawnSleeper();
    ASSERT_TRUE(InstalledApps::setRunningProcess("com.burbn.instagram", stranger));
    // A signal sent to this id would end the test run itself.
    ASSERT_TRUE(InstalledApps::setRunningProcess("com.example.photoviewer", ::getpid()));

    EXPECT_EQ(InstalledApps::forceQuit("Instagram"), ForceQuitResult::NotRunning);
    EXPECT_EQ(InstalledApps::forceQuit("Viewer"), ForceQuitResult::NotRunning);
    // With WNOHANG a result of 0 means that the child exists and has not ended.
    EXPECT_EQ(::waitpid(stranger, nullptr, WNOHANG), 0) << "the other program still runs";
    // The id that did not belong to the app is dropped from the record although no signal was
    // sent.
    EXPECT_EQ(InstalledApps::app("com.burbn.instagram")->processIdentifier, 0);
}

} // namespace
