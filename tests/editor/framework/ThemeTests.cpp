/*
 * Checks how the theme finds texts, images and preferences by writing bundles, PNG icons and a
 * preference file under a temporary device root, then asking the theme and the tool nodes for
 * them. The device root and the main bundle are both process-wide: the fixture's member swaps the
 * first and TearDown clears the second. Several tests ask before the files exist and again
 * afterwards, so they also prove that an earlier answer is not kept.
 */
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVPreferences.h"
#include "editor/tools/sticker/QVStickerTool.h"
#include "editor/tools/text/QVTextTool.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIImage.h"

#include "support/TempDeviceRoot.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kBundle = "/Library/Application Support/Quillora8/Quillora8.bundle";
constexpr const char* kHost = "/Applications/Host.app";

class Theme : public ::testing::Test {
protected:
    // Without this the host bundle would stay the main bundle in later tests, after its folder has
    // been removed with the device root.
    void TearDown() override { NSBundle::setMainBundle(nullptr); }

    static void writeText(const std::string& path, const std::string& text)
    {
        // Cutting at the last slash leaves the folder, so ".../en.lproj/Localizable.strings"
        // creates ".../en.lproj". A failed ASSERT leaves only this helper; the calling test runs
        // on.
        ASSERT_TRUE(qv::createDirectory(path.substr(0, path.rfind('/')), true));
        ASSERT_TRUE(qv::writeFileAtomically(path, text));
    }
    // "Shared" stands in both files with different texts, so the answer tells which bundle was
    // asked first. "EditorOnly" is missing from the host and shows the fall through to the
    // editor's bundle.
    static void makeBundles()
    {
        writeText(std::string(kBundle) + "/en.lproj/Localizable.strings",
            "\"Shared\" = \"from the editor\";\n\"EditorOnly\" = \"editor text\";\n");
        writeText(std::string(kHost) + "/en.lproj/Localizable.strings", "\"Shared\" = \"from the host\";\n");
        NSBundle::setMainBundle(NSBundle::bundleWithPath(kHost));
    }
    // A small opaque picture of one colour, as a PNG file.
    static void writeIcon(const std::string& path, uint8_t red, uint8_t green, uint8_t blue)
    {
        std::vector<uint8_t> pixels;
        // Four pixels of four bytes make 16 bytes, which matches the 2 x 2 size and the 8 bytes
        // per row given below.
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), { red, green, blue, 255 });
        auto image
            = UIImage::imageWithCGImage(CGImage::createWithPixels(2, 2, qv::PixelFormat::RGBAStraight, 8, pixels));
        auto png = UIImagePNGRepresentation(image);
        ASSERT_TRUE(png);
        ASSERT_TRUE(qv::createDirectory(path.substr(0, path.rfind('/')), true));
        ASSERT_TRUE(qv::writeFileAtomically(path, *png));
    }
    // Every pixel of the image as premultiplied B, G, R, A; fails when they differ.
    static std::array<uint8_t, 4> onlyColor(const std::shared_ptr<UIImage>& image)
    {
        // A null image answers four zeros. The expected colours in these tests have alpha 255, so
        // a missing icon shows up as a mismatch instead of a crash.
        std::array<uint8_t, 4> first {};
        if (!image)
            return first;
        auto bgra = image->CGImage()->premultipliedBGRA();
        std::copy_n(bgra->begin(), 4, first.begin());
        for (size_t i = 0; i < bgra->size(); i += 4)
            EXPECT_TRUE(std::equal(first.begin(), first.end(), bgra->begin() + i)) << "pixel " << i / 4;
        return first;
    }
    // With a null tint the key is left out of the file altogether, which is how a test gets the
    // missing-tint case.
    static void setPreferences(bool enableColors, const char* tint)
    {
        ASSERT_TRUE(qv::createDirectory("/User/Library/Preferences", true));
        Value preferences = Value::dictionary();
        preferences.set(QVPreferences::kEnableColors, enableColors);
        if (tint)
            preferences.set(QVPreferences::kImageTint, tint);
        ASSERT_TRUE(qv::writeToFile(preferences, QVPreferences::kPath));
    }

    // Each test gets its own fixture object and so an empty root. It is destroyed after TearDown
    // has run.
    TempDeviceRoot m_root;
};

TEST_F(Theme, TextsComeFromTheHostThenTheBundleThenTheDefault)
{
    // Going down the rows: the host wins over the editor's bundle, the bundle wins over the
    // default, the default answers when neither has the key, and with an empty default the key
    // itself comes back.
    struct Case {
        const char* key;
        const char* defaultValue;
        const char* withBundles;
        const char* withoutBundles;
    } cases[] = {
        { "Shared", "default", "from the host", "default" },
        { "EditorOnly", "default", "editor text", "default" },
        { "Missing", "default", "default", "default" },
        { "QVImageEditor_DoneBtnTitle", "", "QVImageEditor_DoneBtnTitle", "QVImageEditor_DoneBtnTitle" },
    };
    // This round must run before makeBundles; the second round then shows that the failed lookups
    // were not remembered.
    for (auto& c : cases)
        EXPECT_EQ(QVImageEditorTheme::localizedString(c.key, c.defaultValue), c.withoutBundles) << c.key;
    makeBundles();
    for (auto& c : cases)
        EXPECT_EQ(QVImageEditorTheme::localizedString(c.key, c.defaultValue), c.withBundles) << c.key;
}

TEST_F(Theme, BundleIsLookedUpOnEveryCall)
{
    EXPECT_FALSE(QVImageEditorTheme::bundle());
    EXPECT_FALSE(QVImageEditorTheme::bundlePath());
    makeBundles();
    auto bundle = QVImageEditorTheme::bundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundlePath(), kBundle);
    EXPECT_EQ(QVStickerTool::defaultStickerPath(), std::string(kBundle) + "/QVStickerTool/stickers");
    // The node is made after the bundles exist, because the sticker path is among its options only
    // when the bundle can be found.
    auto sticker = QVImageToolInfo::toolInfoForToolClass(QVStickerTool::staticClass());
    ASSERT_TRUE(sticker);
    EXPECT_EQ(sticker->optionalInfo()["stickerPath"].asString(), std::string(kBundle) + "/QVStickerTool/stickers");
}

TEST_F(Theme, ImagesComeFromTheClassFolder)
{
    // Creating the icon's folders also creates the bundle folder, which is enough for the image
    // lookup; no strings file or main bundle is needed.
    writeIcon(std::string(kBundle) + "/QVTextTool/black/btn_font.png", 0, 0, 255);
    EXPECT_TRUE(QVImageEditorTheme::imageNamed(QVTextTool::staticClass(), "btn_font.png"));
    EXPECT_FALSE(QVImageEditorTheme::imageNamed(QVTextTool::staticClass(), "missing.png"));
    // The same file name fails for another class, since the class name is part of the folder that
    // is searched.
    EXPECT_FALSE(QVImageEditorTheme::imageNamed(QVStickerTool::staticClass(), "btn_font.png"));
    EXPECT_FALSE(QVImageEditorTheme::imageNamed(nullptr, "btn_font.png"));
    EXPECT_FALSE(QVImageEditorTheme::imageNamed(QVTextTool::staticClass(), ""));
    // The tool is created without a node, so no option can name a file for the key and the file
    // name passed in is used.
    auto tool = std::dynamic_pointer_cast<QVImageToolBase>(QVTextTool::staticClass()->createInstance());
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->imageForKey("fontIconAssetsName", "btn_font.png"));
}

TEST_F(Theme, IconIsTintedWhenColoursAreOnAndReadAfreshEachTime)
{
    auto text = QVImageToolInfo::toolInfoForToolClass(QVTextTool::staticClass());
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->iconImage()) << "no icon file";
    // The node knows its icon path even while no file is there, so the test asks it where to put
    // the blue picture.
    writeIcon(*text->iconImagePath(), 0, 0, 255);

    // The bytes run blue, green, red, alpha, so blue is 255, 0, 0, 255 and red is 0, 0, 255, 255.
    const std::array<uint8_t, 4> blue { 255, 0, 0, 255 }, red { 0, 0, 255, 255 }, black { 0, 0, 0, 255 };
    EXPECT_EQ(onlyColor(text->iconImage()), blue) << "no preferences";
    // The same node is asked after each change of the preferences. An icon or tint kept from the
    // call before would fail the next line.
    setPreferences(true, "#FF0000");
    EXPECT_EQ(onlyColor(text->iconImage()), red);
    setPreferences(false, "#FF0000");
    EXPECT_EQ(onlyColor(text->iconImage()), blue);
    setPreferences(true, nullptr);
    EXPECT_EQ(onlyColor(text->iconImage()), black) << "a missing tint is opaque black";

    text->setIconImagePath(std::nullopt);
    EXPECT_FALSE(text->iconImage());
}

} // namespace
