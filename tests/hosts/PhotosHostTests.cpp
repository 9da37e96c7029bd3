// The whole road in separate processes, as on a device: `quillora install` lays out a temporary device root, the
// Photos host starts headless with a script, a second process changes the preferences and posts the change.
#include "support/TempDeviceRoot.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/UIImage.h"
#include "platform/services/PhotoLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kQuillora = std::string(QV_BINARY_DIR) + "/hosts/quillora";

struct RunResult {
    int status { -1 };
    std::string output;
};

class HostProcess {
public:
    HostProcess(const std::vector<std::string>& args, const fs::path& log)
        : m_log(log)
    {
        std::vector<std::string> all { kQuillora };
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // No display: the host must not open a window in a test.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, kQuillora.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    RunResult wait()
    {
        RunResult run;
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid)
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        return run;
    }

private:
    fs::path m_log;
    pid_t m_pid { -1 };
};

class PhotosHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kQuillora)) << "build the quillora target first";
        ASSERT_TRUE(m_scratch.ok());
        m_dir = m_scratch.path();
        m_root = m_dir / "root";
        ASSERT_EQ(quillora({ "install", "--root", m_root }).status, 0);
    }
    void TearDown() override { DevicePaths::setRoot(""); }
    RunResult quillora(std::vector<std::string> args)
    {
        return HostProcess(args, m_dir / ("log" + std::to_string(m_runs++) + ".txt")).wait();
    }
    fs::path writeScript(const std::string& text)
    {
        auto path = m_dir / ("script" + std::to_string(m_runs) + ".txt");
        std::ofstream(path) << text;
        return path;
    }
    std::vector<qv::PhotoAsset> assets()
    {
        DevicePaths::setRoot(m_root);
        auto library = qv::PhotoLibrary::open();
        return library ? library->assets() : std::vector<qv::PhotoAsset> {};
    }
    std::string dump(const std::string& name)
    {
        std::ifstream in(m_dir / "shots" / (name + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TempDeviceRoot m_scratch { TempDeviceRoot::Options { .deviceRoot = false } };
    fs::path m_dir;
    fs::path m_root;
    int m_runs { 0 };
};

const char* kEditAndShare = R"(
tap qilIcon
wait 1
tap "Filter"
wait 1
tap "OK"
wait 1.5
tap "Done"
wait 2
dump sheet
tap "OpenIN ..."
wait 1.5
tap "Viewer"
wait 2
)";

TEST_F(PhotosHostTest, EditSavesUprightFullSizeAndSendsTheJPEGAsTheAlbumOptionSays)
{
    for (bool album : { true, false }) {
        SCOPED_TRACE(album ? "album option on" : "album option off");
        ASSERT_EQ(quillora({ "prefs", "--root", m_root, "set", "SAlbum", album ? "true" : "false" }).status, 0);
        const auto before = assets();
        ASSERT_FALSE(before.empty());
        // The newest demo photo is stored turned (EXIF orientation 6): 400 x 600 stored, 600 x 400 shown.
        const auto& original = before.back();
        const bool quarter = original.orientation == 2 || original.orientation == 3;
        const int64_t shownWidth = quarter ? original.pixelHeight : original.pixelWidth;
        const int64_t shownHeight = quarter ? original.pixelWidth : original.pixelHeight;

        auto run = quillora({ "photos", "--root", m_root, "--headless", "--script", writeScript(kEditAndShare),
            "--screenshots", m_dir / "shots", "--asset", std::to_string(original.id) });
        ASSERT_EQ(run.status, 0) << run.output;

        const auto after = assets();
        ASSERT_EQ(after.size(), before.size() + 1) << run.output;
        const auto& saved = after.back();
        EXPECT_EQ(saved.orientation, 0);
        EXPECT_EQ(saved.pixelWidth, shownWidth);
        EXPECT_EQ(saved.pixelHeight, shownHeight);
        const bool inAlbum = std::find(saved.albums.begin(), saved.albums.end(), "Quillora8") != saved.albums.end();
        EXPECT_EQ(inAlbum, album);

        const std::string sheet = dump("sheet");
        EXPECT_NE(sheet.find("OpenIN ..."), std::string::npos);
        EXPECT_NE(sheet.find("\"Quillora\""), std::string::npos);

        DevicePaths::setRoot(m_root);
        auto inbox = qv::contentsOfDirectory("/var/mobile/Applications/com.example.photoviewer/Documents/Inbox");
        ASSERT_FALSE(inbox.empty()) << run.output;
        auto delivered = UIImage::imageWithContentsOfFile(
            "/var/mobile/Applications/com.example.photoviewer/Documents/Inbox/" + inbox.back());
        ASSERT_TRUE(delivered);
        EXPECT_EQ(delivered->size().width, shownWidth);
        // The temporary JPEG behind the send is gone.
        EXPECT_TRUE(qv::contentsOfDirectory("/tmp").empty());
        for (const auto& file : inbox)
            qv::removeItem("/var/mobile/Applications/com.example.photoviewer/Documents/Inbox/" + file);
    }
}

TEST_F(PhotosHostTest, SwitchFlippedByAnotherProcessReachesTheRunningHostsNextEditor)
{
    // The host waits before opening the editor; meanwhile this process writes the preferences and posts.
    auto script = writeScript("wait 6\ntap qilIcon\nwait 1.5\ndump editor\n");
    HostProcess host({ "photos", "--root", m_root, "--headless", "--script", script, "--screenshots", m_dir / "shots" },
        m_dir / "host.txt");
    // The host observes once it has loaded the library: its socket appears in the notify folder.
    const auto notifyFolder = m_root / "var/run/notify";
    for (int i = 0; i < 400 && (!fs::exists(notifyFolder) || fs::is_empty(notifyFolder)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(quillora({ "prefs", "--root", m_root, "set", "FILTER", "false" }).status, 0);
    auto run = host.wait();
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string tree = dump("editor");
    EXPECT_EQ(tree.find("\"Filter\""), std::string::npos);
    EXPECT_NE(tree.find("\"Adjustment\""), std::string::npos);
}

TEST_F(PhotosHostTest, MasterSwitchOffHidesTheEditButtonButTheShareSheetStillOffersEditing)
{
    ASSERT_EQ(quillora({ "prefs", "--root", m_root, "set", "Enabled", "false" }).status, 0);
    // The share button is the browser's own right-hand item.
    auto script = writeScript("wait 0.5\ndump browser\ntap 300 42\nwait 1.5\ndump sheet\n");
    auto run
        = quillora({ "photos", "--root", m_root, "--headless", "--script", script, "--screenshots", m_dir / "shots" });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dump("browser").find("qilIcon"), std::string::npos);
    EXPECT_NE(dump("sheet").find("\"Quillora\""), std::string::npos);
}

TEST_F(PhotosHostTest, ScriptFailureNamesTheLine)
{
    auto script = writeScript("wait 0.2\ntap \"No Such Button\"\n");
    auto run = quillora({ "photos", "--root", m_root, "--headless", "--script", script });
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
}

} // namespace
