// Installing next to running hosts, as on a device where a second app starts or a package is installed while the
// Photos app is open: files are replaced by renaming new ones over them, never rewritten where a host maps them.
#include "HostTestSupport.h"

#include "platform/services/InstalledApps.h"

#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class InstallTest : public HostTest {
protected:
    // Either field betrays a write: a file renamed into place brings another inode, while one
    // rewritten in place keeps its inode but gets a new time.
    struct Stamp {
        ino_t inode { 0 };
        // In nanoseconds, so that a second write within the same second still differs: 2 s and 5
        // ns become 2000000005.
        int64_t modified { 0 };
        bool operator==(const Stamp&) const = default;
    };
    // Every installed file (the staged files, the library, the registry, the package database) with its inode and
    // modification time.
    std::map<std::string, Stamp> stamps()
    {
        std::map<std::string, Stamp> found;
        for (const char* folder : { "Library", "var/lib/dpkg", "var/mobile/Library/MobileInstallation" }) {
            // The iterator throws when the folder does not exist, so the root has to be installed
            // before this is called.
            for (const auto& entry : fs::recursive_directory_iterator(m_root / folder)) {
                struct stat info { };
                if (entry.is_regular_file() && ::stat(entry.path().c_str(), &info) == 0)
                    found[entry.path()] = { info.st_ino, info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec };
            }
        }
        return found;
    }
    // Runs a headless host until its one-line script is done and returns its status and output.
    // The index only keeps the logs of several runs apart.
    RunResult startPhotos(int index = 0)
    {
        return HostProcess({ "photos", "--root", m_root, "--headless", "--script", writeScript("wait-idle\n") },
            m_dir / ("photos" + std::to_string(index) + ".txt"))
            .wait();
    }
};

TEST_F(InstallTest, AHostStartingOnAnInstalledRootRewritesNothing)
{
    const auto before = stamps();
    ASSERT_FALSE(before.empty());
    auto run = startPhotos();
    ASSERT_EQ(run.status, 0) << run.output;
    for (const auto& [path, stamp] : stamps()) {
        // Also guards the lookup below, which would throw for a path that was not there before.
        ASSERT_TRUE(before.count(path)) << path << " is new";
        EXPECT_TRUE(stamp == before.at(path)) << path << " was written again";
    }
}

TEST_F(InstallTest, OutOfDateFilesAreReplacedByNewFilesNeverRewrittenInPlace)
{
    const std::vector<fs::path> files = {
        m_root / "Library/MobileSubstrate/DynamicLibraries/Quillora8.dylib",
        m_root / "Library/Application Support/Quillora8/icons/qilIcon.png",
        m_root / "Library/PreferenceBundles/Quillora8Prefs.bundle/Info.plist",
    };
    // Shorter than the real files, so a larger size after the install is enough to show that the
    // content was replaced.
    const std::string stale = "an older version";
    std::vector<int> held;
    for (const auto& file : files) {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the descriptor is opened.
        std::ofstream(file, std::ios::trunc) << stale;
        // A running host that mapped the old file keeps what it mapped.
        held.push_back(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(held.back(), 0);
    }
    ASSERT_EQ(quillora({ "install", "--root", m_root }).status, 0);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_GT(fs::file_size(files[i]), stale.size());
        // One byte longer than the 16 of the stale text: a read that returns exactly 16 shows that
        // the old file neither shrank nor grew.
        std::string old(stale.size() + 1, '\0');
        // The descriptor stays with the old inode after a rename puts another file at the path, so
        // it still reads the stale text. An install that wrote in place would change what is read
        // here.
        EXPECT_EQ(::pread(held[i], old.data(), old.size(), 0), ssize_t(stale.size()));
        EXPECT_EQ(old.substr(0, stale.size()), stale);
        ::close(held[i]);
    }
    auto run = startPhotos();
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(InstallTest, HostsStartingTogetherOnOneRootAllRun)
{
    constexpr int kHosts = 8;
    // All hosts read this one script. Waiting for "Filter" after the tap makes each of them open
    // the editor, not merely start.
    const auto script = writeScript("wait-idle 60\ntap qilIcon\nwait-text \"Filter\" 60\n");
    std::vector<std::unique_ptr<HostProcess>> hosts;
    for (int i = 0; i < kHosts; ++i) {
        hosts.push_back(std::make_unique<HostProcess>(
            std::vector<std::string> { "photos", "--root", m_root, "--headless", "--script", script },
            m_dir / ("host" + std::to_string(i) + ".txt")));
    }
    // Waiting happens in a loop of its own; inside the first loop each host would end before the
    // next one started.
    for (auto& host : hosts) {
        auto run = host->wait();
        EXPECT_EQ(run.status, 0) << run.output;
        // Checked apart from the status, so a host that ends with 0 but printed this message still
        // fails.
        EXPECT_EQ(run.output.find("not loaded"), std::string::npos) << run.output;
    }
}

TEST_F(InstallTest, ABrokenAppRegistryNeitherStopsThePhotosHostNorIsTouched)
{
    // The leading slash has to go: joining a path with an absolute one discards the left side and
    // would leave the device root.
    const auto registry = m_root / std::string(qv::InstalledApps::kRegistryPath).substr(1);
    // Cut off inside the array, so it cannot be parsed as a property list.
    const std::string broken = "<?xml version=\"1.0\"?><plist><dict><key>Apps</key><array>";
    std::ofstream(registry, std::ios::trunc) << broken;
    auto run = startPhotos();
    EXPECT_EQ(run.status, 0) << run.output;
    std::ifstream in(registry);
    std::stringstream kept;
    kept << in.rdbuf();
    // The text must match exactly; a registry repaired or replaced by the host would fail here.
    EXPECT_EQ(kept.str(), broken);
}

TEST(QuilloraCommand, AnEmptyRootIsRefusedByEveryCommand)
{
    const std::vector<std::vector<std::string>> commands = {
        { "install" },
        { "photos", "--headless" },
        { "settings", "--headless" },
        { "library" },
        { "library", "import", "photo.jpg" },
        { "prefs", "get", "Enabled" },
        { "prefs", "set", "Enabled", "false" },
        { "notify", "post", "com.example.note" },
    };
    TempDeviceRoot scratch { TempDeviceRoot::Options { .deviceRoot = false } };
    // Taken by copy, because the option is inserted into the list.
    for (auto args : commands) {
        // Goes right after the command and before any subcommand: library --root "" import
        // photo.jpg.
        args.insert(args.begin() + 1, { "--root", "" });
        SCOPED_TRACE(args.front());
        auto run = HostProcess(args, scratch.path() + "/log.txt").wait();
        // Status 2 alone could come from another usage mistake, so the message must also name the
        // option.
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("--root"), std::string::npos) << run.output;
    }
}

TEST(QuilloraCommand, AskedForHelpItPrintsTheUsageAndSucceeds)
{
    TempDeviceRoot scratch { TempDeviceRoot::Options { .deviceRoot = false } };
    // The last entry asks for help behind a command, which must print the usage and not start a
    // host.
    const std::vector<std::vector<std::string>> asks = { { "help" }, { "--help" }, { "-h" }, { "photos", "--help" } };
    for (const auto& args : asks) {
        SCOPED_TRACE(args.back());
        auto run = HostProcess(args, scratch.path() + "/log.txt").wait();
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(run.output.starts_with("usage: quillora install")) << run.output;
    }
    // Without a command it is still a mistake.
    EXPECT_EQ(HostProcess({}, scratch.path() + "/log.txt").wait().status, 2);
}

} // namespace
