// The Settings host as a person meets it, in processes of its own on a device root that `quillora install` laid
// out: the settings bundle found and loaded by name, the pane in English and Arabic with the installed version,
// and changes reaching a Photos host that runs at the same time.
#include "HostTestSupport.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/uikit/UISlider.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

namespace {

// Both constants are device paths, not host paths: the tests that read them call
// DevicePaths::setRoot(m_root) first.
constexpr const char* kBundle = "/Library/PreferenceBundles/Quillora8Prefs.bundle";
constexpr const char* kPreferences = "/User/Library/Preferences/com.ovantrex.Quillora8Prefs.plist";

// Adds two views of a host's result to HostTest: a dump as JSON, and the preferences file as it
// lies on the device root. Both are read in the test's own process, after a host has written them.
class SettingsHostTest : public HostTest {
protected:
    // With exceptions turned off, a malformed dump becomes a discarded JSON value instead of a
    // throw.
    nlohmann::json dumpJson(const std::string& name) { return nlohmann::json::parse(dump(name), nullptr, false); }
    // Reads the file afresh on each call, so a call before and one after a host run can be
    // compared. A file that is missing or is not a dictionary gives an empty Value.
    Value preferences()
    {
        DevicePaths::setRoot(m_root);
        return qv::dictionaryWithContentsOfFile(kPreferences).value_or(Value());
    }
};

// The centre of the control of `className` on the row of the label showing `text`, from a dump.
std::optional<CGPoint> controlNextTo(const nlohmann::json& tree, const std::string& text, const std::string& className)
{
    // The walk collects the first matching label but all controls of the class, because a control
    // may come before its label in the tree. They are paired by position afterwards.
    std::optional<nlohmann::json> label;
    std::vector<nlohmann::json> controls;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& node) {
        if (node.value("text", "") == text && !label)
            label = node;
        if (node.value("class", "") == className)
            controls.push_back(node);
        // The node is const, so reading by key requires the key to exist: every node of a dump
        // must carry "children", even when it has none.
        for (const auto& child : node["children"])
            visit(child);
    };
    for (const auto& window : tree["windows"])
        visit(window);
    if (!label)
        return std::nullopt;
    // A frame is x, y, width, height, and label and control frames must share one coordinate
    // space. A label at y 100 with height 20 has its middle at 110; a switch at y 95 with height
    // 31 spans 95 to 126, so it is on that row and its own centre, y 110.5, is returned.
    const double y = (*label)["frame"][1].get<double>() + (*label)["frame"][3].get<double>() / 2;
    for (const auto& control : controls) {
        const auto& f = control["frame"];
        if (f[1].get<double>() <= y && y <= f[1].get<double>() + f[3].get<double>())
            return CGPointMake(
                f[0].get<double>() + f[2].get<double>() / 2, f[1].get<double>() + f[3].get<double>() / 2);
    }
    return std::nullopt;
}

// Rounds to whole points, halves away from zero, so y 110.5 is tapped at 111. The closing newline
// lets the result be joined to further script lines.
std::string tapAt(CGPoint point)
{
    return "tap " + std::to_string(std::lround(point.x)) + " " + std::to_string(std::lround(point.y)) + "\n";
}

// The wait comes first so that the tap is not sent before the row is on screen. Scripts that work
// inside the pane begin with this.
const char* kOpenPane = "wait-text \"Quillora8\" 10\ntap \"Quillora8\"\n";

// The first half inspects what install has already laid out; the second alters that root, installs
// again and checks what survived.
TEST_F(SettingsHostTest, InstallStagesTheBundleAndTheVersionAndKeepsARefreshedProfile)
{
    DevicePaths::setRoot(m_root);
    const auto info = qv::dictionaryWithContentsOfFile(std::string(kBundle) + "/Info.plist");
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["CFBundleExecutable"].asString(), "Quillora8Prefs");
    EXPECT_EQ((*info)["NSPrincipalClass"].asString(), "Quillora8PrefsListController");
    EXPECT_EQ((*info)["CFBundleDisplayName"].asString(), "Quillora8");
    EXPECT_TRUE(qv::fileExists(std::string(kBundle) + "/Quillora8Prefs"));
    EXPECT_TRUE(qv::fileExists(std::string(kBundle) + "/Images/QilCell.png"));
    // The newline in the search text makes the whole package name match, not merely the start of a
    // longer one.
    EXPECT_NE(qv::readTextFile("/var/lib/dpkg/status").value_or("").find("Package: com.ovantrex.Quillora8\n"),
        std::string::npos);

    // A profile that a refresh replaced, and another package in the database, outlive a second install.
    const std::string profile = std::string(kBundle) + "/oVTProfile/info.json";
    ASSERT_TRUE(qv::writeFileAtomically(profile, std::string("{\"refreshed\": true}")));
    // A blank line ends a record in the dpkg status file, so this text can be put in front of the
    // existing records without running into them.
    const std::string other = "Package: com.example.other\nStatus: install ok installed\nVersion: 2.0\n\n";
    ASSERT_TRUE(qv::writeFileAtomically("/var/lib/dpkg/status", other + *qv::readTextFile("/var/lib/dpkg/status")));
    ASSERT_EQ(quillora({ "install", "--root", m_root }).status, 0);
    DevicePaths::setRoot(m_root);
    EXPECT_EQ(qv::readTextFile(profile), "{\"refreshed\": true}");
    const std::string status = qv::readTextFile("/var/lib/dpkg/status").value_or("");
    EXPECT_NE(status.find("Package: com.example.other\n"), std::string::npos);
    // The first and the last occurrence being at the same place means the second install did not
    // append another record.
    EXPECT_EQ(status.find("Package: com.ovantrex.Quillora8\n"), status.rfind("Package: com.ovantrex.Quillora8\n"))
        << "recorded once";
}

TEST_F(SettingsHostTest, HeadlessWithoutAScriptOpensThePaneAndLeavesAScreenshot)
{
    // No script is passed, and the test never names settings-list.png to the host, so both opening
    // the pane and naming the picture are the host's own default.
    auto run = quillora({ "settings", "--root", m_root, "--headless", "--screenshots", m_dir / "shots" });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(m_dir / "shots" / "settings-list.png"));
}

// Each language gets a host of its own, which dumps the list twice: once as it opens and once
// after scrolling to the end.
TEST_F(SettingsHostTest, ThePaneShowsItsListInTheDevicesLanguageWithTheInstalledVersion)
{
    struct Case {
        const char* language;
        // Texts of the top of the list, then of its bottom, where the version row is.
        std::vector<std::string> top, bottom;
    };
    const Case cases[] = {
        { "en", { "Enable", "Filter", "Adjustment" }, { "Version", "About Developer" } },
        { "ar", { "تفعيل", "فلتر", "توضيح" }, { "الاصدار", "حول المطور" } },
    };
    for (const auto& c : cases) {
        const std::string name = std::string("pane-") + c.language;
        // For "en" this writes the dumps pane-en-top and pane-en-bottom. The first text of the
        // list shows that the pane has opened in the right language. Each drag moves the finger up
        // by 400 points, and the version text is awaited before the second dump so that it is not
        // taken too early.
        auto script = writeScript(std::string(kOpenPane) + "wait-text \"" + c.top.front() + "\" 10\nscreenshot " + name
            + "\ndump " + name
            + "-top\ndrag 160 500 160 100 0.5\ndrag 160 500 160 100 0.5\ndrag 160 500 160 100 0.5\n"
              "wait-text \"8.0-1\" 20\nscreenshot "
            + name + "-bottom\ndump " + name + "-bottom\n");
        auto run = quillora({ "settings", "--root", m_root, "--headless", "--language", c.language, "--script", script,
            "--screenshots", m_dir / "shots" });
        ASSERT_EQ(run.status, 0) << run.output;
        // std::pair turns both literals into const char*, so the two pairs have one type and can
        // share a list although the literals differ in length.
        for (const auto& [part, texts] : { std::pair { "-top", c.top }, std::pair { "-bottom", c.bottom } }) {
            const std::string tree = dump(name + part);
            for (const auto& text : texts)
                EXPECT_NE(tree.find("\"" + text + "\""), std::string::npos) << c.language << ": " << text;
        }
        EXPECT_NE(dump(name + "-bottom").find("\"8.0-1\""), std::string::npos) << "the version itself";
    }
}

// Three runs: one to locate the switch, a Photos host left waiting in the background, and one that
// flips the switch while Photos waits.
TEST_F(SettingsHostTest, ASwitchFlippedInSettingsReachesTheRunningPhotosHostsNextEditor)
{
    // Where the Filter switch is.
    auto look = quillora({ "settings", "--root", m_root, "--headless", "--screenshots", m_dir / "shots", "--script",
        writeScript(std::string(kOpenPane) + "wait-text \"Filter\" 10\ndump pane\n") });
    ASSERT_EQ(look.status, 0) << look.output;
    const auto filterSwitch = controlNextTo(dumpJson("pane"), "Filter", "UISwitch");
    ASSERT_TRUE(filterSwitch);

    // The Photos host opens its editor once the change has reached it.
    HostProcess photos({ "photos", "--root", m_root, "--headless", "--screenshots", m_dir / "shots", "--script",
                           writeScript(std::string(kScriptStartLine)
                               + "wait-notification com.ovantrex.Quillora8Prefs.preferences-changed 120\n"
                                 "tap qilIcon\nwait-text \"Adjustment\" 20\ndump editor\n") },
        m_dir / "photos.txt");
    // The flip must not come before Photos is running its script, or the notification could be
    // posted with nobody waiting for it. The macro is needed because a fatal failure inside a
    // helper ends only the helper.
    ASSERT_NO_FATAL_FAILURE(waitForScriptStart());
    auto flip = quillora({ "settings", "--root", m_root, "--headless", "--screenshots", m_dir / "shots", "--script",
        writeScript(std::string(kOpenPane) + "wait-text \"Filter\" 10\n" + tapAt(*filterSwitch)) });
    ASSERT_EQ(flip.status, 0) << flip.output;
    // Install leaves FILTER on, so a single tap turns it off.
    EXPECT_EQ(preferences()["FILTER"].asBool(), false);

    // The editor dump is complete only once the Photos host has ended.
    auto run = photos.wait();
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string editor = dump("editor");
    EXPECT_EQ(editor.find("\"Filter\""), std::string::npos);
    // Finding Adjustment shows that the tool list was there, so the absent Filter is not just an
    // empty dump.
    EXPECT_NE(editor.find("\"Adjustment\""), std::string::npos);
}

// The frame of the first view of a class (showing the text, when one is given), from a dump.
std::optional<CGRect> frameOf(const nlohmann::json& tree, const std::string& className, const std::string& text = {})
{
    std::optional<CGRect> found;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& node) {
        // An empty text means no filter on text. Once something is found, the walk goes on but the
        // first match in depth-first order stays.
        if (!found && node.value("class", "") == className && (text.empty() || node.value("text", "") == text)) {
            const auto& f = node["frame"];
            found = CGRectMake(f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>());
        }
        for (const auto& child : node["children"])
            visit(child);
    };
    for (const auto& window : tree["windows"])
        visit(window);
    return found;
}

// Follows one colour through the whole chain: picked in Settings, stored as text in the
// preferences, then looked for in the pixels of the editor's bar buttons.
TEST_F(SettingsHostTest, AColourPickedOnTheWheelForTheBarItemsColoursTheEditorsBarButtons)
{
    ASSERT_EQ(quillora({ "prefs", "--root", m_root, "set", "enableColors", "true" }).status, 0);
    // The colour screen of "NavigationBar-Items", at the bottom of the list.
    const std::string openScreen = std::string(kOpenPane)
        + "wait-text \"Enable\" 10\ndrag 160 500 160 100 0.5\ndrag 160 500 160 100 0.5\ndrag 160 500 160 100 0.5\n"
          "wait-text \"NavigationBar-Items\" 10\ntap \"NavigationBar-Items\"\nwait-text \"Back\" 10\nwait-idle\n";
    // This run only measures. The run that picks goes through the same openScreen steps, so the
    // frames found here still hold there.
    auto look = quillora({ "settings", "--root", m_root, "--headless", "--screenshots", m_dir / "shots", "--script",
        writeScript(openScreen + "dump colours\n") });
    ASSERT_EQ(look.status, 0) << look.output;
    const auto tree = dumpJson("colours");
    const auto wheel = frameOf(tree, "OVTColorWheelView");
    const auto brightness = frameOf(tree, "OVTColorWheelSlider");
    ASSERT_TRUE(wheel && brightness);
    const std::string before = preferences()["naviItemsTintKey"].asString().value_or("");

    // The brightness thumb (it sits at the stored colour's brightness) to the end, then a point near the wheel's
    // right edge. A slider follows only a finger that comes down on its thumb.
    ASSERT_EQ(before.size(), 7u);
    const unsigned long stored = std::stoul(before.substr(1), nullptr, 16);
    // Brightness is the largest channel over 255, as in HSV. For "#0D589D" the channels are 13, 88
    // and 157, which gives about 0.62.
    const double level = double(std::max({ stored >> 16 & 0xFF, stored >> 8 & 0xFF, stored & 0xFF })) / 255;
    // The thumb's centre travels from half a diameter inside the left edge to half a diameter
    // inside the right. With x 20, width 280, a diameter of 30 and level 0.5 it would be at 20 +
    // 15 + 125 = 160.
    const double thumbX = brightness->origin.x + UISlider::kThumbDiameter / 2
        + level * (brightness->size.width - UISlider::kThumbDiameter);
    const double sliderY = CGRectGetMidY(*brightness);
    // Brightness goes up before the hue is picked, since a dark level would make colours on the
    // wheel hard to tell apart. The drag and the tap both end a little inside the right edge so
    // that they still hit their views.
    const std::string pick = "drag " + std::to_string(std::lround(thumbX)) + " " + std::to_string(std::lround(sliderY))
        + " " + std::to_string(std::lround(CGRectGetMaxX(*brightness) - 2)) + " " + std::to_string(std::lround(sliderY))
        + " 0.5\n" + tapAt(CGPointMake(CGRectGetMaxX(*wheel) - 25, CGRectGetMidY(*wheel)))
        + "wait-idle\nscreenshot picked\n";
    auto picked = quillora({ "settings", "--root", m_root, "--headless", "--screenshots", m_dir / "shots", "--script",
        writeScript(openScreen + pick) });
    ASSERT_EQ(picked.status, 0) << picked.output;
    const std::string chosen = preferences()["naviItemsTintKey"].asString().value_or("");
    ASSERT_EQ(chosen.size(), 7u);
    // An unchanged colour would make the pixel check below prove nothing about the pick.
    ASSERT_NE(chosen, before);
    const unsigned long rgb = std::stoul(chosen.substr(1), nullptr, 16);
    const int want[3] = { int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF) };

    auto run = quillora({ "photos", "--root", m_root, "--headless", "--screenshots", m_dir / "shots", "--script",
        writeScript("tap qilIcon\nwait-text \"Cancel\" 10\nwait-idle\nscreenshot editor\ndump editor\n") });
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream png(m_dir / "shots" / "editor.png", std::ios::binary);
    const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(png), {} };
    auto decoded = qv::decodeImage(bytes);
    ASSERT_TRUE(decoded && decoded->image);
    const auto pixels = decoded->image->premultipliedBGRA();
    const size_t width = decoded->image->width();
    const auto editor = dumpJson("editor");
    for (const char* title : { "Cancel", "Done" }) {
        const auto label = frameOf(editor, "UILabel", title);
        ASSERT_TRUE(label) << title;
        int chosenInk = 0, systemBlue = 0;
        // The screenshot has two pixels to a point, so frames are doubled: y 30 with height 21
        // covers pixel rows 60 to 101.
        for (int y = int(label->origin.y * 2); y < int(CGRectGetMaxY(*label) * 2); ++y) {
            for (int x = int(label->origin.x * 2); x < int(CGRectGetMaxX(*label) * 2); ++x) {
                const uint8_t* p = pixels->data() + (size_t(y) * width + size_t(x)) * 4;
                // Pixels are stored blue, green, red, alpha while want is red, green, blue, hence
                // the crossed indices. The tolerance admits near-solid ink; the blended edges of
                // the letters mostly fall outside it.
                chosenInk
                    += std::abs(p[2] - want[0]) < 24 && std::abs(p[1] - want[1]) < 24 && std::abs(p[0] - want[2]) < 24;
                // Counts the default tint, for example blue 255, green 122, red 0. One such pixel
                // would mean that the title was not fully recoloured.
                systemBlue += p[0] > 200 && p[2] < 60 && p[1] > 90 && p[1] < 150;
            }
        }
        EXPECT_GT(chosenInk, 20) << title << " in " << chosen;
        EXPECT_EQ(systemBlue, 0) << title;
    }
}

// Each set has to read the file, change one key and write it back, so writers that overlap without
// coordination would lose each other's keys. Eight threads run 25 sets each, making 200 distinct
// keys such as key3_7 with the value "#7".
TEST_F(SettingsHostTest, OverlappingPrefsSetsFromEightProcessesKeepEveryKey)
{
    constexpr int kProcesses = 8;
    constexpr int kKeysEach = 25;
    std::vector<std::thread> runners;
    // One slot for each thread, sized before any starts, so the counters need no lock.
    std::vector<int> failures(kProcesses, 0);
    for (int p = 0; p < kProcesses; ++p) {
        // The index is captured by value because the loop goes on changing it; what is captured by
        // reference outlives the joins below.
        runners.emplace_back([&, p] {
            for (int k = 0; k < kKeysEach; ++k) {
                const std::string key = "key" + std::to_string(p) + "_" + std::to_string(k);
                // Every process gets its own log, as several run at the same moment.
                const auto log = m_dir / ("set" + std::to_string(p) + "_" + std::to_string(k) + ".txt");
                if (HostProcess({ "prefs", "--root", m_root, "set", key, "#" + std::to_string(k) }, log).wait().status)
                    ++failures[size_t(p)];
            }
        });
    }
    // All writers must have ended before the counters and the file are read.
    for (auto& runner : runners)
        runner.join();
    EXPECT_EQ(failures, std::vector<int>(kProcesses, 0));
    const Value stored = preferences();
    for (int p = 0; p < kProcesses; ++p) {
        for (int k = 0; k < kKeysEach; ++k) {
            const std::string key = "key" + std::to_string(p) + "_" + std::to_string(k);
            EXPECT_EQ(stored[key].asString(), "#" + std::to_string(k)) << key;
        }
    }
    EXPECT_EQ(stored["FILTER"].asBool(), true) << "the keys install wrote are kept too";
}

} // namespace
