#include "support/TempDeviceRoot.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

TEST(DevicePaths, ResolvesUnderTheRootAndRefusesEscapes)
{
    TempDeviceRoot root;
    const std::string r = root.path();
    struct Case {
        std::string in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        { "/Library/Preferences/a.plist", r + "/Library/Preferences/a.plist" },
        { "/User/Library//./Caches/", r + "/User/Library/Caches" },
        { "/var/mobile/../tmp/x", r + "/var/tmp/x" },
        { "relative/file", r + "/relative/file" },
        { "/", r },
        { ".", r },
        { "/..", std::nullopt },
        { "/../etc/passwd", std::nullopt },
        { "/Library/../../etc", std::nullopt },
        { "..", std::nullopt },
        { "a/../../b", std::nullopt },
        { "", std::nullopt },
        { std::string("/Library/a\0b", 12), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevicePaths::resolve(c.in), c.out) << c.in;
    EXPECT_EQ(DevicePaths::devicePathForRealPath(r + "/Library/x"), "/Library/x");
    EXPECT_EQ(DevicePaths::devicePathForRealPath(r + "other/x"), std::nullopt);
    EXPECT_EQ(DevicePaths::devicePathForRealPath("/etc/passwd"), std::nullopt);
}

TEST(DevicePaths, WithoutARootPathsAreUsedAsTheyAre)
{
    const std::string previous = DevicePaths::root();
    DevicePaths::setRoot("");
    EXPECT_EQ(DevicePaths::resolve("/tmp/../x"), "/tmp/../x");
    EXPECT_EQ(DevicePaths::resolve("rel"), "rel");
    EXPECT_EQ(DevicePaths::resolve(""), std::nullopt);
    DevicePaths::setRoot(previous);
}

TEST(DevicePaths, RootIsMadeAbsoluteAndTrimmed)
{
    TempDeviceRoot root;
    DevicePaths::setRoot(root.path() + "//sub/./");
    EXPECT_EQ(DevicePaths::root(), root.path() + "/sub");
    DevicePaths::setRoot(root.path());
}

TEST(Files, WriteReadListAndRemove)
{
    TempDeviceRoot root;
    EXPECT_FALSE(qv::writeFileAtomically("/Library/Prefs/a.plist", std::string("x"))) << "missing folder";
    ASSERT_TRUE(qv::createDirectory("/Library/Prefs", true));
    EXPECT_TRUE(qv::createDirectory("/Library/Prefs", false)) << "already there";
    EXPECT_FALSE(qv::createDirectory("/Nope/Deeper", false));
    ASSERT_TRUE(qv::writeFileAtomically("/Library/Prefs/b.plist", std::string("bee")));
    ASSERT_TRUE(qv::writeFileAtomically("/Library/Prefs/a.plist", std::string("first")));
    ASSERT_TRUE(qv::writeFileAtomically("/Library/Prefs/a.plist", std::string("second")));
    EXPECT_EQ(qv::readTextFile("/Library/Prefs/a.plist"), "second");
    EXPECT_EQ(qv::contentsOfDirectory("/Library/Prefs"), (std::vector<std::string> { "a.plist", "b.plist" }))
        << "sorted, no temporary files left";
    EXPECT_TRUE(qv::fileExists("/Library/Prefs/a.plist"));
    EXPECT_FALSE(qv::isDirectory("/Library/Prefs/a.plist"));
    EXPECT_TRUE(qv::isDirectory("/Library"));
    EXPECT_EQ(qv::readFile("/Library/Prefs"), std::nullopt) << "a folder is not a file";
    EXPECT_EQ(qv::readFile("/Library/Missing"), std::nullopt);
    EXPECT_EQ(qv::readFile("/../etc/passwd"), std::nullopt);
    EXPECT_TRUE(qv::contentsOfDirectory("/Missing").empty());

    ASSERT_TRUE(qv::writeFileAtomically("/Library/empty", std::vector<uint8_t> {}));
    EXPECT_EQ(qv::readFile("/Library/empty"), std::vector<uint8_t> {});

    EXPECT_FALSE(qv::removeItem("/")) << "never the root itself";
    EXPECT_FALSE(qv::removeItem("/.."));
    EXPECT_TRUE(qv::removeItem("/Library"));
    EXPECT_FALSE(qv::fileExists("/Library/Prefs/a.plist"));
    EXPECT_FALSE(qv::removeItem("/Library"));
}

TEST(Files, FailedAtomicWriteLeavesTheOldFile)
{
    TempDeviceRoot root;
    ASSERT_TRUE(qv::createDirectory("/Locked", true));
    ASSERT_TRUE(qv::writeFileAtomically("/Locked/settings", std::string("old")));
    // The target is a folder: the rename fails after the data was written to the temporary file.
    ASSERT_TRUE(qv::createDirectory("/Locked/folder/inner", true));
    EXPECT_FALSE(qv::writeFileAtomically("/Locked/folder", std::string("new")));
    EXPECT_FALSE(qv::writeFileAtomically("/", std::string("new")));
    if (::geteuid() != 0) {
        // A folder that cannot be written: the temporary file cannot even be made.
        ::chmod(root.real("/Locked").c_str(), 0555);
        EXPECT_FALSE(qv::writeFileAtomically("/Locked/settings", std::string("new")));
        ::chmod(root.real("/Locked").c_str(), 0755);
    }
    EXPECT_EQ(qv::readTextFile("/Locked/settings"), "old");
    EXPECT_EQ(qv::contentsOfDirectory("/Locked"), (std::vector<std::string> { "folder", "settings" }));
}

TEST(Files, AtomicWriteKeepsPermissionsOfTheOldFile)
{
    TempDeviceRoot root;
    ASSERT_TRUE(qv::writeFileAtomically("/f", std::string("a")));
    struct stat info { };
    ASSERT_EQ(::stat(root.real("/f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ::chmod(root.real("/f").c_str(), 0600);
    ASSERT_TRUE(qv::writeFileAtomically("/f", std::string("b")));
    ASSERT_EQ(::stat(root.real("/f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(NSLog, CapturesLinesFromAnyThread)
{
    qv::LogCapture capture(true);
    NSLog("value %d of %s", 3, "x");
    std::thread([] { NSLog("from a worker"); }).join();
    NSLog("two\nlines");
    EXPECT_EQ(capture.lines(), (std::vector<std::string> { "value 3 of x", "from a worker", "two lines" }));
    EXPECT_TRUE(capture.contains("worker"));
    EXPECT_FALSE(capture.contains("absent"));
}

} // namespace
