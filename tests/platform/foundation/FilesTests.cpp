/*
 * Checks file access through device paths, which are mapped to real paths under a root shared by
 * the whole process. The first tests cover the mapping itself, including paths that would climb
 * out of the root. Those after them write, read, list and remove files in a temporary root, and
 * cover failed writes, kept permissions, a pipe in place of a file and links that lead out of the
 * root or back into it. The last test captures log lines.
 */
#include "support/TempDeviceRoot.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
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
    // Dots are worked out within the root: /var/mobile/../tmp/x becomes /var/tmp/x, while
    // a/../../b steps above the root and gives no path. The last entry passes its length, 12,
    // since a plain literal would stop at the NUL after the a.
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
    // The root's text is a prefix of this path, but the folder is a sibling of the root; a match
    // has to end at a whole path component.
    EXPECT_EQ(DevicePaths::devicePathForRealPath(r + "other/x"), std::nullopt);
    EXPECT_EQ(DevicePaths::devicePathForRealPath("/etc/passwd"), std::nullopt);
}

TEST(DevicePaths, WithoutARootPathsAreUsedAsTheyAre)
{
    // The root outlives this test, so it is saved and put back. The checks in between are EXPECTs,
    // which do not return early and so cannot skip the last line.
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
    // The folder sub is not created here: a root may be set before it exists. The doubled slash,
    // the dot and the trailing slash all go.
    DevicePaths::setRoot(root.path() + "//sub/./");
    EXPECT_EQ(DevicePaths::root(), root.path() + "/sub");
    DevicePaths::setRoot(root.path());
}

TEST(Files, WriteReadListAndRemove)
{
    TempDeviceRoot root;
    EXPECT_FALSE(qv::writeFileAtomically("/Library/Prefs/a.plist", std::string("x"))) << "missing folder";
    ASSERT_TRUE(qv::createDirectory("/Library/Prefs", true));
    // With the second argument false an existing folder still counts as success, but a missing
    // parent, as in the next check, is a failure.
    EXPECT_TRUE(qv::createDirectory("/Library/Prefs", false)) << "already there";
    EXPECT_FALSE(qv::createDirectory("/Nope/Deeper", false));
    // A device root that does not exist yet is made with the first folder in it.
    DevicePaths::setRoot(root.path() + "/fresh/device");
    EXPECT_TRUE(qv::createDirectory("/var/mobile", true));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() + "/fresh/device/var/mobile"));
    DevicePaths::setRoot(root.path());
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
    // An empty file gives an empty vector and a missing one gives no value, so a caller can tell
    // the two apart.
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
    // The superuser is not bound by permission bits, so the write would succeed there. The folder
    // is made writable again afterwards so that its contents can be deleted.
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
    // An atomic write puts a new file in the old one's place, so the old mode has to be carried
    // over; otherwise this file would be back at 0644.
    ASSERT_TRUE(qv::writeFileAtomically("/f", std::string("b")));
    ASSERT_EQ(::stat(root.real("/f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Files, ReadingSomethingOtherThanAFileNeverBlocks)
{
    TempDeviceRoot root;
    ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
    const std::string path = "/User/Library/Preferences/com.example.plist";
    ASSERT_EQ(::mkfifo(root.real(path).c_str(), 0644), 0);
    // Should a read block, writers that come and go let it end, and the test fails instead of hanging.
    std::atomic<bool> done { false }, unblocked { false };
    // Polls every 10 ms and steps in after 1000 rounds, about 10 seconds. Opening a pipe for
    // writing without blocking succeeds only while a reader has it open, so success shows a read
    // that was stuck; closing the descriptor straight away lets that read end.
    std::thread watchdog([&] {
        for (int i = 0; !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (i < 1000)
                continue;
            if (UniqueFd writer(::open(root.real(path).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)); writer)
                unblocked = true;
        }
    });
    // These checks have to stay EXPECTs: an early return would destroy a thread that is still
    // joinable, which ends the whole program.
    EXPECT_FALSE(qv::readFile(path));
    EXPECT_FALSE(qv::dictionaryWithContentsOfFile(path));
    done = true;
    watchdog.join();
    EXPECT_FALSE(unblocked) << "the read waited for a writer";
    EXPECT_FALSE(qv::readFile("/dev/null"));
}

// A device root holding links that lead out of it and back into it, beside a folder outside it.
class FileLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_outside.put("/victim", std::string("outside")));
        ASSERT_TRUE(qv::createDirectory("/User/Library", true));
        ASSERT_TRUE(qv::createDirectory("/Inside", true));
        const std::string out = m_outside.path();
        // The first argument is what the link points to. Two links lead out, one to a folder and
        // one to a file. The other two lead to /Inside, one relative to its own folder /User and
        // one by the full real path.
        ASSERT_EQ(::symlink(out.c_str(), m_root.real("/User/Library/Preferences").c_str()), 0);
        ASSERT_EQ(::symlink((out + "/victim").c_str(), m_root.real("/Inside/link").c_str()), 0);
        ASSERT_EQ(::symlink("../Inside", m_root.real("/User/Relative").c_str()), 0);
        ASSERT_EQ(::symlink(m_root.real("/Inside").c_str(), m_root.real("/User/Absolute").c_str()), 0);
    }

    // Lists the real folder directly, since the device functions refuse to go there. The names are
    // sorted because a directory iterator has no set order.
    std::vector<std::string> outsideNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_outside.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDeviceRoot m_root;
    TempDeviceRoot m_outside { TempDeviceRoot::Options { .deviceRoot = false } };
};

TEST_F(FileLinks, WritesNeverFollowALinkOutOfTheRoot)
{
    // Here the link is a folder on the way to the target, so these calls have to fail before they
    // touch anything behind it.
    EXPECT_FALSE(qv::writeFileAtomically("/User/Library/Preferences/com.example.plist", std::string("x")));
    EXPECT_FALSE(qv::createDirectory("/User/Library/Preferences/Made", true));
    EXPECT_FALSE(qv::createDirectory("/User/Library/Preferences/Made", false));
    EXPECT_FALSE(qv::removeItem("/User/Library/Preferences/victim"));
    EXPECT_FALSE(qv::openDeviceFolder("/User/Library/Preferences"));
    EXPECT_EQ(outsideNames(), std::vector<std::string> { "victim" }) << "nothing made, left or removed outside";
    EXPECT_EQ(m_outside.bytesAt("/victim"), std::vector<uint8_t>({ 'o', 'u', 't', 's', 'i', 'd', 'e' }));

    // A link at the target is replaced by the file, and removed as a link.
    ASSERT_TRUE(qv::writeFileAtomically("/Inside/link", std::string("inside")));
    EXPECT_EQ(qv::readTextFile("/Inside/link"), "inside");
    EXPECT_EQ(m_outside.bytesAt("/victim"), std::vector<uint8_t>({ 'o', 'u', 't', 's', 'i', 'd', 'e' }));
    ASSERT_EQ(::symlink(m_outside.path().c_str(), m_root.real("/Inside/folder").c_str()), 0);
    EXPECT_TRUE(qv::removeItem("/Inside/folder"));
    EXPECT_EQ(outsideNames(), std::vector<std::string> { "victim" });
    // This tree still holds the Preferences link; removal has to delete the link itself and not go
    // down into it.
    EXPECT_TRUE(qv::removeItem("/User"));
    EXPECT_EQ(outsideNames(), std::vector<std::string> { "victim" });
}

TEST_F(FileLinks, LinksThatStayInsideAreFollowed)
{
    // Both links lead to the same folder, so the second round replaces the first round's notes.
    // Deeper is removed at the end of a round, so the next one has to make it again.
    for (const char* folder : { "/User/Relative", "/User/Absolute" }) {
        const std::string file = std::string(folder) + "/notes";
        ASSERT_TRUE(qv::writeFileAtomically(file, std::string(folder))) << folder;
        EXPECT_EQ(qv::readTextFile("/Inside/notes"), folder);
        ASSERT_TRUE(qv::createDirectory(std::string(folder) + "/Deeper/Still", true)) << folder;
        EXPECT_TRUE(qv::isDirectory("/Inside/Deeper/Still"));
        EXPECT_TRUE(qv::openDeviceFolder(folder));
        EXPECT_TRUE(qv::removeItem(std::string(folder) + "/Deeper"));
        EXPECT_FALSE(qv::isDirectory("/Inside/Deeper"));
    }
}

TEST(NSLog, CapturesLinesFromAnyThread)
{
    qv::LogCapture capture(true);
    NSLog("value %d of %s", 3, "x");
    // The thread is joined before the next line is logged, which fixes the order the capture is
    // compared with.
    std::thread([] { NSLog("from a worker"); }).join();
    // A newline inside a message becomes a space, so one call gives one captured line.
    NSLog("two\nlines");
    EXPECT_EQ(capture.lines(), (std::vector<std::string> { "value 3 of x", "from a worker", "two lines" }));
    EXPECT_TRUE(capture.contains("worker"));
    EXPECT_FALSE(capture.contains("absent"));
}

} // namespace
