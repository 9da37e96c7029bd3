// The whole road in separate processes, as on a device: `quillora install` lays out a temporary device root, the
// Photos host starts headless with a script, a second process changes the preferences and posts the change.
#include "HostTestSupport.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UIImage.h"
#include "platform/services/PhotoLibrary.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PhotosHostTest : public HostTest {
protected:
    // Every file in the media folders is the photo of a library row: no half of a save is left behind.
    void expectOnlyPhotosOfTheLibrary()
    {
        std::set<fs::path> named;
        for (const auto& asset : assets())
            named.insert(m_root / asset.file.substr(1));
        for (const auto& entry : fs::recursive_directory_iterator(m_root / "var/mobile/Media/DCIM")) {
            if (!entry.is_directory()) {
                EXPECT_TRUE(named.count(entry.path())) << entry.path() << " belongs to no photo";
            }
        }
    }
};

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text that follows `prefix` on its line of the output.
std::string afterOnLine(const std::string& output, const std::string& prefix)
{
    const auto start = output.find(prefix);
    if (start == std::string::npos)
        return {};
    const auto from = start + prefix.size();
    return output.substr(from, output.find('\n', from) - from);
}

// The size of the image that a view covering the whole screen shows, in a dump; null when none does.
nlohmann::json imageOnScreen(const std::string& dumped)
{
    std::function<nlohmann::json(const nlohmann::json&)> find = [&](const nlohmann::json& node) -> nlohmann::json {
        if (node.contains("image") && node["frame"] == nlohmann::json({ 0.0, 0.0, 320.0, 568.0 }))
            return node["image"];
        for (const auto& child : node.value("children", nlohmann::json::array()))
            if (auto image = find(child); !image.is_null())
                return image;
        return nullptr;
    };
    const auto tree = nlohmann::json::parse(dumped, nullptr, false);
    if (tree.is_discarded())
        return nullptr;
    for (const auto& window : tree["windows"])
        if (auto image = find(window); !image.is_null())
            return image;
    return nullptr;
}

// The editor opens on the newest photo and Done saves it; the script ends there, as a person closing the app would.
const char* kDoneAndQuit = "tap qilIcon\nwait-text \"Done\" 60\ntap \"Done\"\n";

const char* kEditAndShare = R"(
tap qilIcon
wait-text "Filter"
tap "Filter"
wait-idle
tap "OK"
wait-idle
tap "Done"
wait-text "OpenIN ..." 60
wait-idle
dump sheet
tap "OpenIN ..."
wait-text "Viewer"
wait-idle
tap "Viewer"
wait-idle 60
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

TEST_F(PhotosHostTest, AHostEndingRightAfterDoneStillSavesTheWholePhoto)
{
    // A 12-megapixel photo takes long enough to encode and store that the script is over well before.
    const auto bytes = qv::encodeJPEG(*testimages::solid(4000, 3000, { 90, 140, 200, 255 })->CGImage(), 90);
    ASSERT_TRUE(bytes);
    const auto photo = m_dir / "big.jpg";
    std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), long(bytes->size()));
    ASSERT_EQ(quillora({ "library", "--root", m_root, "import", photo }).status, 0);
    const auto before = assets();

    auto run = quillora({ "photos", "--root", m_root, "--headless", "--script", writeScript(kDoneAndQuit) });
    ASSERT_EQ(run.status, 0) << run.output;
    const auto after = assets();
    ASSERT_EQ(after.size(), before.size() + 1) << run.output;
    EXPECT_EQ(after.back().pixelWidth, 4000);
    EXPECT_EQ(after.back().pixelHeight, 3000);
    expectOnlyPhotosOfTheLibrary();
}

TEST_F(PhotosHostTest, ASaveThatFailedEndsTheHostWithAnErrorThatSaysWhy)
{
    // The next photo opens a new media folder, where a file stands: the photo cannot be stored.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(
            sqlite3_open((m_root / std::string(qv::PhotoLibrary::kDatabasePath).substr(1)).c_str(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "UPDATE counters SET value = 9999 WHERE name = 'file'", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    std::ofstream(m_root / "var/mobile/Media/DCIM/101APPLE") << "not a folder";
    const auto before = assets();
    auto run = quillora({ "photos", "--root", m_root, "--headless", "--script", writeScript(kDoneAndQuit) });
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("not saved: the photo could not be written"), std::string::npos) << run.output;
    EXPECT_EQ(assets().size(), before.size());
}

TEST_F(PhotosHostTest, SwitchFlippedByAnotherProcessReachesTheRunningHostsNextEditor)
{
    // The host opens the editor once the change has reached it; meanwhile this process writes the preferences and
    // posts.
    auto script = writeScript(std::string(kScriptStartLine)
        + "wait-notification com.ovantrex.Quillora8Prefs.preferences-changed 120\n"
          "tap qilIcon\nwait-text \"Adjustment\" 20\ndump editor\n");
    HostProcess host({ "photos", "--root", m_root, "--headless", "--script", script, "--screenshots", m_dir / "shots" },
        m_dir / "host.txt");
    ASSERT_NO_FATAL_FAILURE(waitForScriptStart());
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
    auto script = writeScript("wait-idle\ndump browser\ntap 300 42\nwait-idle\ndump sheet\n");
    auto run
        = quillora({ "photos", "--root", m_root, "--headless", "--script", script, "--screenshots", m_dir / "shots" });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dump("browser").find("qilIcon"), std::string::npos);
    EXPECT_NE(dump("sheet").find("\"Quillora\""), std::string::npos);
}

// The first thing a person runs: the built-in demo. Its last screen shows the photo it saved, counted, and a second
// run edits the same original photo again rather than the first run's result.
TEST_F(PhotosHostTest, TheBuiltInDemoEndsOnItsEditedPhotoAndEditsTheSameOriginalEveryRun)
{
    const size_t photos = assets().size();
    std::vector<std::string> saved;
    for (size_t run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        auto result = quillora({ "photos", "--root", m_root, "--headless", "--screenshots", m_dir / "shots" });
        ASSERT_EQ(result.status, 0) << result.output;
        const std::string count = std::to_string(photos + run);
        EXPECT_NE(dump("06-sent").find("\"" + count + " of " + count + "\""), std::string::npos);
        EXPECT_NE(fileText(m_dir / "shots/01-browser.png"), fileText(m_dir / "shots/06-sent.png"));

        // Printed paths are files of this machine.
        const std::string file = afterOnLine(result.output, "saved photo: ");
        EXPECT_TRUE(fs::is_regular_file(file)) << result.output;
        saved.push_back(fileText(file));
        const std::string sent = afterOnLine(result.output, "photos: delivered ");
        const auto to = sent.find(" to ");
        ASSERT_NE(to, std::string::npos) << result.output;
        EXPECT_TRUE(fs::path(sent.substr(0, to)).is_absolute()) << sent;
        EXPECT_TRUE(fs::is_regular_file(sent.substr(to + 4))) << sent;

        // The host's notification socket went with it.
        for (const auto& entry : fs::directory_iterator(m_root / "var/run/notify"))
            ADD_FAILURE() << entry.path() << " is left behind";
    }
    EXPECT_EQ(saved[0], saved[1]);
}

TEST_F(PhotosHostTest, TheBrowserShowsAPhotoThatAnotherProcessAdds)
{
    const auto bytes = qv::encodeJPEG(*testimages::solid(300, 100, { 200, 60, 30, 255 })->CGImage(), 90);
    ASSERT_TRUE(bytes);
    const auto photo = m_dir / "wide.jpg";
    std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), long(bytes->size()));
    const std::string count = std::to_string(assets().size() + 1);
    auto script = writeScript(
        std::string(kScriptStartLine) + "wait-text \"" + count + " of " + count + "\" 120\nwait-idle\ndump browser\n");
    HostProcess host({ "photos", "--root", m_root, "--headless", "--script", script, "--screenshots", m_dir / "shots" },
        m_dir / "host.txt");
    ASSERT_NO_FATAL_FAILURE(waitForScriptStart());
    ASSERT_EQ(quillora({ "library", "--root", m_root, "import", photo }).status, 0);
    auto run = host.wait();
    ASSERT_EQ(run.status, 0) << run.output;
    // The page on screen holds the new photo.
    EXPECT_EQ(imageOnScreen(dump("browser")), nlohmann::json({ 300.0, 100.0 }));
}

TEST_F(PhotosHostTest, ABrowserUncoveredByTheEditorShowsItsWholePhotoAgain)
{
    // Large enough that the browser keeps only a reduced copy while the editor covers it.
    const auto bytes = qv::encodeJPEG(*testimages::meadowPhoto(2000, 1500)->CGImage(), 90);
    ASSERT_TRUE(bytes);
    const auto photo = m_dir / "meadow.jpg";
    std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), long(bytes->size()));
    ASSERT_EQ(quillora({ "library", "--root", m_root, "import", photo }).status, 0);
    const auto id = std::to_string(assets().back().id);
    auto script = writeScript("wait-idle\nscreenshot before\ntap qilIcon\nwait-text \"Cancel\" 60\nwait-idle\n"
                              "tap \"Cancel\"\nwait-idle\nscreenshot after\ndump browser\n");
    auto run = quillora({ "photos", "--root", m_root, "--headless", "--script", script, "--screenshots",
        m_dir / "shots", "--asset", id });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(imageOnScreen(dump("browser")), nlohmann::json({ 2000.0, 1500.0 }));
    const std::string before = fileText(m_dir / "shots/before.png");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, fileText(m_dir / "shots/after.png"));
}

TEST_F(PhotosHostTest, ScriptFailureNamesTheLine)
{
    auto script = writeScript("wait-idle\ntap \"No Such Button\"\n");
    auto run = quillora({ "photos", "--root", m_root, "--headless", "--script", script });
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
}

} // namespace
