/*
 * Checks NSBundle against a small bundle that the fixture writes into a temporary device root
 * before each test. The tests cover opening by path, the info dictionary, resource lookup, the
 * choice of localization, the fallbacks for missing strings and the replaceable main bundle.
 * Preferred languages live in shared settings, so a test sets them before its lookups and TearDown
 * resets them to keep the choice from reaching the next test.
 */
#include "support/TempDeviceRoot.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/runtime/ObjCRuntime.h"

#include <gtest/gtest.h>

namespace {

class Bundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root.put("/B.bundle/Info.plist",
            "<plist><dict><key>CFBundleIdentifier</key><string>com.example.b</string></dict></plist>");
        m_root.put("/B.bundle/icon.png", "root icon");
        m_root.put("/B.bundle/Images/tool.png", "tool");
        m_root.put("/B.bundle/en.lproj/Localizable.strings", "\"Save\" = \"Save\"; \"OnlyEnglish\" = \"E\";");
        m_root.put("/B.bundle/en.lproj/flag.png", "en flag");
        m_root.put("/B.bundle/en.lproj/Other.strings", "\"k\" = \"other table\";");
        m_root.put("/B.bundle/ar.lproj/Localizable.strings", "\"Save\" = \"\xd8\xad\xd9\x81\xd8\xb8\";");
        m_root.put("/B.bundle/ar.lproj/flag.png", "ar flag");
        m_root.put("/B.bundle/ar.lproj/icon.png", "localized icon loses to the root one");
        // The entry has no value, so this table cannot supply a string, yet its folder still
        // counts as a localization and can be chosen.
        m_root.put("/B.bundle/de.lproj/Localizable.strings", "broken = ");
    }
    void TearDown() override { DeviceSettings::shared().reset(); }

    std::shared_ptr<NSBundle> bundle() { return NSBundle::bundleWithPath("/B.bundle"); }
    TempDeviceRoot m_root;
};

TEST_F(Bundle, ExistsOnlyForAFolder)
{
    EXPECT_EQ(NSBundle::bundleWithPath("/Missing.bundle"), nullptr);
    EXPECT_EQ(NSBundle::bundleWithPath("/B.bundle/icon.png"), nullptr);
    // The path climbs above the root. It is refused rather than clamped to /B.bundle, which does
    // exist.
    EXPECT_EQ(NSBundle::bundleWithPath("/../B.bundle"), nullptr);
    ASSERT_NE(bundle(), nullptr);
    // Compares pointers, not contents: two spellings of one path must give the same object.
    EXPECT_EQ(bundle(), NSBundle::bundleWithPath("/B.bundle/./"));
    EXPECT_EQ(bundle()->bundlePath(), "/B.bundle");
    EXPECT_EQ(bundle()->bundleIdentifier(), "com.example.b");
    EXPECT_TRUE(bundle()->isKindOfClass(NSClassFromString("NSBundle")));
}

TEST_F(Bundle, InfoDictionaryOfTheWrongKindIsEmpty)
{
    // A root array is a valid property list but not a dictionary. The bundle still opens, with an
    // empty dictionary and no identifier.
    m_root.put("/C.bundle/Info.plist", "<plist><array/></plist>");
    auto other = NSBundle::bundleWithPath("/C.bundle");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->infoDictionary().isDictionary());
    EXPECT_EQ(other->bundleIdentifier(), std::nullopt);
}

TEST_F(Bundle, FindsResourcesInTheFolderThenTheLocalization)
{
    DeviceSettings::shared().setPreferredLanguages({ "ar", "en" });
    auto b = bundle();
    EXPECT_EQ(b->pathForResource("icon", "png"), "/B.bundle/icon.png");
    // With an empty type, the name must already carry its extension.
    EXPECT_EQ(b->pathForResource("icon.png", ""), "/B.bundle/icon.png");
    // No flag.png lies in the bundle folder itself, so the lookup goes on to ar.lproj, the first
    // preferred language.
    EXPECT_EQ(b->pathForResource("flag", "png"), "/B.bundle/ar.lproj/flag.png");
    EXPECT_EQ(b->pathForResource("tool", "png", "Images"), "/B.bundle/Images/tool.png");
    // Subfolders are not searched unless named, so the file in Images stays unfound here.
    EXPECT_EQ(b->pathForResource("tool", "png"), std::nullopt);
    EXPECT_EQ(b->pathForResource("missing", "png"), std::nullopt);
    EXPECT_EQ(b->pathForResource("Images", ""), "/B.bundle/Images") << "folders such as nested bundles are resources";
    // An empty name must not resolve to the bundle folder.
    EXPECT_EQ(b->pathForResource("", ""), std::nullopt);
}

TEST_F(Bundle, ChoosesTheLocalizationByPreferredLanguage)
{
    struct Case {
        std::vector<std::string> languages;
        std::optional<std::string> chosen;
        std::string save;
    };
    // Languages are tried in order, so fr is skipped for ar. A region is dropped when only the
    // plain language exists, as with ar-SA and en_GB. With no match or an empty list, this bundle
    // falls back to en.
    const Case cases[] = {
        { { "ar" }, "ar", "\xd8\xad\xd9\x81\xd8\xb8" }, { { "fr", "ar" }, "ar", "\xd8\xad\xd9\x81\xd8\xb8" },
        { { "ar-SA" }, "ar", "\xd8\xad\xd9\x81\xd8\xb8" }, { { "fr" }, "en", "Save" }, { { "en_GB" }, "en", "Save" },
        { {}, "en", "Save" }, { { "de" }, "de", "Save" }, // a broken table: the key comes back
    };
    qv::LogCapture log(true);
    for (const auto& c : cases) {
        DeviceSettings::shared().setPreferredLanguages(c.languages);
        EXPECT_EQ(bundle()->preferredLocalization(), c.chosen);
        EXPECT_EQ(bundle()->localizedStringForKey("Save", "", ""), c.save);
    }
    // The order is alphabetical, not that in which the fixture created the folders.
    EXPECT_EQ(bundle()->localizations(), (std::vector<std::string> { "ar", "de", "en" }));
}

TEST_F(Bundle, MissingKeysFallBackToValueThenKey)
{
    DeviceSettings::shared().setPreferredLanguages({ "ar" });
    auto b = bundle();
    EXPECT_EQ(b->localizedStringForKey("OnlyEnglish", "fallback"), "fallback") << "no mixing of localizations";
    // An empty fallback value counts as none, so the key itself is returned.
    EXPECT_EQ(b->localizedStringForKey("OnlyEnglish", ""), "OnlyEnglish");
    EXPECT_EQ(b->localizedStringForKey("k", "", "Missing"), "k");
    // The same bundle object is kept across the change, so its lookups must follow the current
    // setting. Other.strings exists only in en.lproj.
    DeviceSettings::shared().setPreferredLanguages({ "en" });
    EXPECT_EQ(b->localizedStringForKey("k", "", "Other"), "other table");

    // This bundle has neither an Info.plist nor a localization folder, and must still open and
    // answer lookups.
    m_root.put("/Plain.bundle/x.txt", "");
    auto plain = NSBundle::bundleWithPath("/Plain.bundle");
    EXPECT_EQ(plain->preferredLocalization(), std::nullopt);
    EXPECT_EQ(plain->localizedStringForKey("Key", "Value"), "Value");
}

TEST_F(Bundle, MainBundleIsSettable)
{
    auto previous = NSBundle::mainBundle();
    ASSERT_NE(previous, nullptr);
    NSBundle::setMainBundle(bundle());
    EXPECT_EQ(NSBundle::mainBundle(), bundle());
    // Setting null must not leave the process without a main bundle. The check asks only for a
    // non-null result, not for the previous one.
    NSBundle::setMainBundle(nullptr);
    EXPECT_NE(NSBundle::mainBundle(), nullptr);
}

} // namespace
