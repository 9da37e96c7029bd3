/*
 * Checks the conversion between colour text and colours, then the colour screen that keeps such
 * text in a preferences file. The converter tests call the two functions directly. The screen
 * tests bind a screen to a domain and a key, act on it through button titles, the picker or the
 * crop toggle, and compare the stored text with what they expect. takePosts() gives the notices
 * posted since it was last called, so a test has to call it after a first change before it counts
 * the next.
 */
#include "SettingsTestSupport.h"

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIPasteboard.h"
#include "settings/OVTColorViewController.h"
#include "settings/OVTHexColor.h"

#include <cstdio>
#include <fstream>

namespace {

struct HexCase {
    const char* text;
    int red, green, blue;
};

TEST(HexColorTest, ReadsTheRestAfterTheFirstCharacterAsOneBase16Number)
{
    // The first character is dropped whatever it is, and the low 24 bits of the rest give the
    // colour. So "#FFF" is 0x000FFF, that is red 0, green 15, blue 255, and "#12345678" keeps
    // 0x345678. Text that does not start as a number gives 0. The bytes C3 A9 are one UTF-8
    // character and are dropped together; the literal is split there because a hex escape would
    // otherwise run on into the digits.
    const HexCase cases[] = {
        { "#0d589d", 13, 88, 157 },
        { "#0D589D", 13, 88, 157 },
        { "#FFF", 0, 15, 255 },
        { "#", 0, 0, 0 },
        { "", 0, 0, 0 },
        { "#zz1122", 0, 0, 0 },
        { "x0x112233", 0x11, 0x22, 0x33 },
        { "#12345678", 0x34, 0x56, 0x78 },
        { "\xC3\xA9"
          "102030",
            0x10, 0x20, 0x30 },
        { "\xC3", 0, 0, 0 },
    };
    for (const auto& c : cases) {
        CGFloat r = -1, g = -1, b = -1, a = -1;
        ASSERT_TRUE(qv::colorFromHexString(c.text)->getRed(&r, &g, &b, &a)) << c.text;
        EXPECT_NEAR(r * 255, c.red, 1e-6) << c.text;
        EXPECT_NEAR(g * 255, c.green, 1e-6) << c.text;
        EXPECT_NEAR(b * 255, c.blue, 1e-6) << c.text;
        EXPECT_EQ(a, 1.0) << c.text;
    }
}

TEST(HexColorTest, WritesTruncatedUpperCaseComponentsWithoutAlpha)
{
    EXPECT_EQ(qv::hexStringFromColor(UIColor::colorWithRed(1, 0, 0, 1)), "#FF0000");
    // 0.5 * 255 is 127.5, which is cut to 127 (7F) where rounding would give 80; the alpha of 0.2
    // leaves no trace in the text.
    EXPECT_EQ(qv::hexStringFromColor(UIColor::colorWithRed(0.5, 0.5, 0.5, 0.2)), "#7F7F7F");
    EXPECT_EQ(qv::hexStringFromColor(UIColor::colorWithRed(2, -1, 0, 1)), "#FF0000");
    EXPECT_EQ(qv::hexStringFromColor(UIColor::colorWithWhite(1, 1)), "#FFFFFF");
    EXPECT_EQ(qv::hexStringFromColor(nullptr), std::nullopt);
    // Cutting must not lose a step on the way back: 13 / 255 * 255 has to come out as 13, not 12.
    EXPECT_EQ(qv::hexStringFromColor(qv::colorFromHexString("#0d589d")), "#0D589D");
}

class ColorScreenTest : public SettingsTest {
protected:
    // The domain, key and notice name are set before viewWillAppear, so the screen has them when
    // it appears. The appearance and layout calls are made by hand because nothing here presents
    // the screen.
    std::shared_ptr<OVTColorViewController> open(const std::string& key, bool notify = true)
    {
        auto screen = OVTColorViewController::create();
        screen->setTweakDefaults(kPrefsDomain);
        screen->setCellKey(key);
        if (notify)
            screen->setCallNotification(std::string(kPrefsChanged));
        screen->view()->setFrame(CGRectMake(0, 0, 320, 504));
        screen->viewWillAppear(false);
        screen->viewWillLayoutSubviews();
        return screen;
    }
    // A missing key and a value that is not text both give "<absent>", which no colour text can
    // equal.
    static std::string stored(const std::string& key) { return prefs()[key].asString().value_or("<absent>"); }
};

TEST_F(ColorScreenTest, FirstOpeningStoresTheFixedColourQuietly)
{
    auto screen = open("naviItemsTintKey");
    EXPECT_EQ(stored("naviItemsTintKey"), "#1D2225");
    EXPECT_EQ(qv::hexStringFromColor(screen->colorChip()->backgroundColor()), "#1D2225");
    EXPECT_EQ(takePosts(), 0);
    EXPECT_EQ(screen->title(), "Colors");
}

TEST_F(ColorScreenTest, PresetStoresItsTextAndPostsOnlyWhenTheTextChanged)
{
    Value existing = Value::dictionary();
    existing.set("Enabled", true);
    // The lower case matters: a screen that wrote its colour back on opening would leave "#00FF00"
    // and be noticed.
    existing.set("ScrollViewBar", "#00ff00");
    writePrefs(existing);
    auto screen = open("ScrollViewBar");
    EXPECT_EQ(stored("ScrollViewBar"), "#00ff00") << "opening writes nothing back";
    EXPECT_EQ(takePosts(), 0);

    struct Step {
        const char* button;
        const char* text;
        int posts;
    };
    // The steps build on one another: the second Red finds its text already stored and posts
    // nothing, and Cancel and an unknown title leave the White before them in place.
    const Step steps[] = { { "Red", "#FF0000", 1 }, { "Red", "#FF0000", 0 }, { "Blue", "#0000FF", 1 },
        { "White", "#FFFFFF", 1 }, { "Cancel", "#FFFFFF", 0 }, { "Nonsense", "#FFFFFF", 0 } };
    for (const auto& step : steps) {
        screen->alertButtonTapped(step.button, std::nullopt);
        EXPECT_EQ(stored("ScrollViewBar"), step.text) << step.button;
        EXPECT_EQ(takePosts(), step.posts) << step.button;
    }
    EXPECT_TRUE(prefs()["Enabled"].boolValue().value_or(false));
}

// Opening a colour screen only shows what is stored: over a sweep of colours, in both crop modes, the file stays
// byte for byte as it was and nothing is announced, however often the screen is opened. The wheel holds the stored
// colour exactly, so the first change a person makes (here the crop toggle) stores the same colour text.
TEST_F(ColorScreenTest, ReopeningNeverChangesAStoredColour)
{
    std::vector<std::string> colours = { "#1D2225", "#0D589D", "#3d85c6", "#00ff00", "#FFF", "#zz", "#", "#7F7F7F",
        "#FFFFFF", "#000000", "#010101", "#FEFEFE" };
    for (int r = 0; r < 256; r += 64)
        for (int g = 5; g < 256; g += 51)
            for (int b = 11; b < 256; b += 43) {
                char text[8];
                std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
                colours.emplace_back(text);
            }
    for (size_t i = 0; i < colours.size(); ++i) {
        const std::string& colour = colours[i];
        const bool crop = i % 2 == 1;
        Value file = Value::dictionary();
        file.set("Enabled", true);
        file.set("ScrollViewBar", colour);
        file.set("cropToCircle_key", crop);
        writePrefs(file);
        // The bytes are kept rather than the parsed values, so a rewrite with equal content but
        // another layout would fail too.
        const auto before = qv::readFile(kPrefsFile);
        ASSERT_TRUE(before);
        std::shared_ptr<OVTColorViewController> screen;
        for (int visit = 0; visit < 2; ++visit) {
            screen = open("ScrollViewBar");
            EXPECT_EQ(qv::readFile(kPrefsFile), before) << colour << " visit " << visit;
            EXPECT_EQ(takePosts(), 0) << colour;
        }
        // The text the colour has after a trip through both converters: "#FFF" becomes "#000FFF"
        // and "#zz" becomes "#000000".
        const std::string canonical = *qv::hexStringFromColor(qv::colorFromHexString(colour));
        EXPECT_EQ(qv::hexStringFromColor(screen->colorPicker()->selectionColor()), canonical) << colour;
        EXPECT_EQ(screen->colorPicker()->cropToCircle(), crop) << colour;
        EXPECT_FLOAT_EQ(screen->brightnessSlider()->value(), float(screen->colorPicker()->brightness())) << colour;

        // Turning the crop mode over stores the colour in its canonical text. A stored "#3d85c6"
        // changes to "#3D85C6" and posts once; "#0D589D" stays equal and posts nothing, though the
        // crop flag changed.
        screen->refreshType();
        EXPECT_EQ(stored("ScrollViewBar"), canonical) << colour;
        EXPECT_EQ(takePosts(), canonical == colour ? 0 : 1) << colour;
    }
}

TEST_F(ColorScreenTest, SetColorTakesOnlyTextThatBeginsWithANumberSign)
{
    auto screen = open("imageTintKey");
    screen->alertButtonTapped("Set Color", std::string("#00ff00"));
    EXPECT_EQ(stored("imageTintKey"), "#00FF00");
    for (const char* ignored : { "00ff00", "", " #0000ff" }) {
        screen->alertButtonTapped("Set Color", std::string(ignored));
        EXPECT_EQ(stored("imageTintKey"), "#00FF00") << ignored;
    }
    screen->alertButtonTapped("Set Color", std::nullopt);
    // A lone "#" passes the check on the first character and reads as 0, which is black.
    screen->alertButtonTapped("Set Color", std::string("#"));
    EXPECT_EQ(stored("imageTintKey"), "#000000");
}

TEST_F(ColorScreenTest, OpacityShowsOnTheChipButIsNotStoredAndCopyGivesTheText)
{
    auto screen = open("NavigationBar");
    screen->alertButtonTapped("Red", std::nullopt);
    takePosts();
    screen->colorPicker()->setOpacity(0.25);
    CGFloat r, g, b, a;
    ASSERT_TRUE(screen->colorChip()->backgroundColor()->getRed(&r, &g, &b, &a));
    EXPECT_NEAR(a, 0.25, 1e-9);
    EXPECT_EQ(stored("NavigationBar"), "#FF0000");
    EXPECT_EQ(takePosts(), 0);
    UIPasteboard::generalPasteboard()->setString("before");
    screen->alertButtonTapped("Copy", std::nullopt);
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "#FF0000");
}

TEST_F(ColorScreenTest, CropToggleStoresTheFlagAndKeepsTheColour)
{
    auto screen = open("NavigationBar");
    screen->alertButtonTapped("Red", std::nullopt);
    screen->refreshType();
    // The fallback is the wrong answer here and in the last check of this test, so a missing flag
    // fails both.
    EXPECT_TRUE(prefs()["cropToCircle_key"].boolValue().value_or(false));
    EXPECT_EQ(stored("NavigationBar"), "#FF0000");

    auto next = open("NavigationBar");
    EXPECT_TRUE(next->colorPicker()->cropToCircle());
    next->refreshType();
    EXPECT_FALSE(prefs()["cropToCircle_key"].boolValue().value_or(true));
}

TEST_F(ColorScreenTest, AnUnreadableFileIsNeverReplaced)
{
    ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
    const std::string garbage = "not a property list";
    // The stream is a temporary, so it is closed, and the text is on disk, before the screen
    // opens.
    std::ofstream(m_root.real(kPrefsFile)) << garbage;
    auto screen = open("NavigationBar");
    screen->alertButtonTapped("Red", std::nullopt);
    screen->refreshType();
    std::ifstream in(m_root.real(kPrefsFile));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    EXPECT_EQ(takePosts(), 0);
}

TEST_F(ColorScreenTest, BadDomainsAndKeysWriteNothing)
{
    auto keyless = open("");
    keyless->alertButtonTapped("Red", std::nullopt);
    EXPECT_FALSE(qv::fileExists(kPrefsFile));
    // As part of a file path, the second domain would climb out of its folder and the third would
    // name a folder inside it.
    for (const char* domain : { "", "../../etc/x", "a/b" }) {
        auto screen = OVTColorViewController::create();
        screen->setTweakDefaults(domain);
        screen->setCellKey("NavigationBar");
        screen->viewWillAppear(false);
        screen->alertButtonTapped("Red", std::nullopt);
    }
    EXPECT_FALSE(qv::fileExists(kPrefsFile));
}

} // namespace
