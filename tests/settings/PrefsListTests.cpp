/*
 * Checks the preferences list directly: its labels, row order, stored values, icon tints and the
 * colour screen it opens. Lists are created by class name, and rows are looked up by their key
 * property and driven through their setter or through selection. What comes out is then read back
 * from the prefs file, the count of posted notifications or the navigation stack. Language and
 * stored colours are set up before the list is made, because the tests look at what a newly made
 * list picks up.
 */
#include "SettingsTestSupport.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/services/PSSpecifier.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/OVTColorViewController.h"
#include "settings/OVTHexColor.h"
#include "settings/PSSpecifier+Actions.h"
#include "settings/Quillora8BannerCell.h"
#include "settings/Quillora8PrefsListController.h"

#include <array>
#include <fstream>

namespace {

class PrefsListTest : public SettingsTest {
protected:
    void TearDown() override
    {
        // Preferred languages and idiom live in one shared object, so a test that sets Arabic or
        // Pad would otherwise pass that on to the tests after it.
        DeviceSettings::shared().reset();
        SettingsTest::TearDown();
    }
    static std::shared_ptr<Quillora8PrefsListController> makeList()
    {
        // Made by name, as the Settings app finds the bundle's entry.
        return qv_cast<Quillora8PrefsListController>(
            NSClassFromString("Quillora8PrefsListController")->createInstance());
    }
    // Returns the first row whose key matches, or null when there is none. Several callers
    // dereference the result at once, so they must pass a key the list really has.
    static std::shared_ptr<PSSpecifier> rowWithKey(Quillora8PrefsListController& list, const std::string& key)
    {
        for (const auto& row : list.specifiers()) {
            if (row->propertyForKey("key").asString() == key)
                return row;
        }
        return nullptr;
    }
};

TEST_F(PrefsListTest, LabelsFollowThePreferredLanguage)
{
    struct Case {
        std::vector<std::string> languages;
        const char* enable;
        const char* navigation;
    };
    // Only the first language counts, and it must be exactly "ar": a later "ar" changes nothing,
    // and "ar-SA" gets English just as an empty list does.
    const Case cases[] = {
        { { "ar" }, "تفعيل", "البار العلوي" },
        { { "ar", "en" }, "تفعيل", "البار العلوي" },
        { { "en", "ar" }, "Enable", "NavigationBar" },
        { { "ar-SA" }, "Enable", "NavigationBar" },
        { {}, "Enable", "NavigationBar" },
    };
    for (const auto& c : cases) {
        DeviceSettings::shared().setPreferredLanguages(c.languages);
        // A new list for each case, made after the languages are set, so no labels carry over from
        // the case before.
        auto list = makeList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(rowWithKey(*list, "Enabled")->name(), c.enable);
        EXPECT_EQ(rowWithKey(*list, "NavigationBar")->name(), c.navigation);
    }
    // The Arabic text chosen at creation names version 8.0. The one set through the language sheet
    // does not, so the two must not be merged.
    DeviceSettings::shared().setPreferredLanguages({ "ar" });
    EXPECT_EQ(makeList()->labels().shareTextString,
        "استخدم اداة #Quillora8 8.0 للاي فون بواسطة @oVantrex لأهم مميزات تعديل الصور بتطبيق الصور الاساسي");
}

TEST_F(PrefsListTest, ListHasTheRowsInOrderBuiltOnce)
{
    auto list = makeList();
    // A copy of the row pointers, kept so that the last check can compare it with a second call.
    const auto rows = list->specifiers();
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0]->stringPropertyForKey("headerCellClass"), "Quillora8BannerCell");
    const char* switchKeys[] = { "Enabled", "FILTER", "ADJUSTMENT", "EFFECT", "BLUR", "ROTATE", "CLIPPING", "RESIZE",
        "CURVE", "STICKER", "EMOTICON", "TEXT", "BEMO", "SPLASH", "DRAW" };
    // Rows 0 and 1 come before the switches, so the 15 keys fill rows 2 to 16: "Enabled" is row 2
    // and "DRAW" is row 16.
    for (size_t i = 0; i < std::size(switchKeys); ++i) {
        EXPECT_EQ(rows[2 + i]->cellType(), PSCellType::Switch);
        EXPECT_EQ(rows[2 + i]->stringPropertyForKey("key"), switchKeys[i]);
        EXPECT_EQ(rows[2 + i]->stringPropertyForKey("PostNotification"), kPrefsChanged);
    }
    EXPECT_EQ(rows[18]->stringPropertyForKey("key"), "SAlbum");
    EXPECT_EQ(rows[20]->stringPropertyForKey("key"), "enableColors");
    // Rows 21 to 24 are the four colour links, and they share one action. The screen learns which
    // colour it edits from the row's key.
    for (size_t i = 21; i < 25; ++i) {
        EXPECT_EQ(rows[i]->cellType(), PSCellType::Link);
        EXPECT_EQ(specifierAction(rows[i]), SEL("openColorPicker:"));
    }
    EXPECT_EQ(rows[26]->cellType(), PSCellType::TitleValue);
    // One and the same specifier object stands at both places, not two equal ones.
    EXPECT_EQ(rows[1], rows[19]);
    // Pointers are compared here, so rebuilding the rows on the second call would fail even if the
    // new rows looked the same.
    EXPECT_EQ(list->specifiers(), rows);
}

TEST_F(PrefsListTest, SwitchFlipRewritesTheWholeFileAndPosts)
{
    Value existing = Value::dictionary();
    // Two values that the flip below does not touch. They show that rewriting the file carries
    // over the keys already in it.
    existing.set("NavigationBar", "#FFFFFF");
    existing.set("FILTER", true);
    writePrefs(existing);
    auto list = makeList();
    auto blur = rowWithKey(*list, "BLUR");
    // A key missing from the file reads as null, not as false.
    EXPECT_TRUE(list->valueForSpecifier(blur).isNull());
    EXPECT_TRUE(list->valueForSpecifier(rowWithKey(*list, "FILTER")).boolValue().value_or(false));

    PSListController::sendSetter(blur, Value(true));
    const Value stored = prefs();
    EXPECT_TRUE(stored["BLUR"].boolValue().value_or(false));
    EXPECT_TRUE(stored["FILTER"].boolValue().value_or(false));
    EXPECT_EQ(stored["NavigationBar"].asString(), "#FFFFFF");
    // Taking the count also clears it, so a later call sees only newer posts.
    EXPECT_EQ(takePosts(), 1);
    EXPECT_TRUE(list->valueForSpecifier(blur).boolValue().value_or(false));
}

TEST_F(PrefsListTest, FirstFlipCreatesTheFileAndAnUnreadableOneIsKept)
{
    auto list = makeList();
    PSListController::sendSetter(rowWithKey(*list, "SAlbum"), Value(true));
    // Only the flipped key is written; the other switches get no default entries in the new file.
    EXPECT_EQ(prefs().asDictionary()->size(), 1u);
    EXPECT_EQ(takePosts(), 1);

    // A property list cut off in the middle of a tag. The temporary stream closes at the end of
    // the statement, so the bytes are on disk before the setter runs.
    std::ofstream(m_root.real(kPrefsFile), std::ios::trunc) << "<plist><dict><key>";
    PSListController::sendSetter(rowWithKey(*list, "DRAW"), Value(true));
    std::ifstream in(m_root.real(kPrefsFile));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<plist><dict><key>");
    // The refused value is not held in memory either: the row still reads as null after being set
    // to true.
    EXPECT_TRUE(list->valueForSpecifier(rowWithKey(*list, "DRAW")).isNull());
    // Nothing reached the file, so nothing is announced.
    EXPECT_EQ(takePosts(), 0);
}

TEST_F(PrefsListTest, ColourRowOpensTheColourScreenForItsKey)
{
    auto list = makeList();
    auto navigation = UINavigationController::initWithRootViewController(list);
    // Pushes go to the Settings app's navigation controller, the last of its split view controller's.
    list->selectSpecifier(rowWithKey(*list, "naviItemsTintKey"));
    EXPECT_EQ(navigation->topViewController(), list) << "no split view controller, no push";
    auto split = std::make_shared<UISplitViewController>();
    // The navigation controller is the only entry and therefore also the last, which is the one
    // the push goes to.
    split->setViewControllers({ navigation });
    list->selectSpecifier(rowWithKey(*list, "naviItemsTintKey"));
    auto screen = qv_cast<OVTColorViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    // The key comes from the row, while the domain and the notification are those of the whole
    // list.
    EXPECT_EQ(screen->cellKey(), "naviItemsTintKey");
    EXPECT_EQ(screen->tweakDefaults(), kPrefsDomain);
    EXPECT_EQ(screen->callNotification(), kPrefsChanged);
}

TEST_F(PrefsListTest, ColourRowIconsShowTheStoredColour)
{
    Value existing = Value::dictionary();
    existing.set("NavigationBar", "#FF0000");
    existing.set("imageTintKey", "");
    writePrefs(existing);
    auto list = makeList();
    struct Case {
        std::string label;
        const char* hex;
    };
    const auto& l = list->labels();
    // The lookup goes by label, not by key. A colour row with no stored colour gives black, while
    // a label that belongs to no colour row gives the fixed blue #3D85C6.
    const Case cases[] = { { l.naviBarEnableString, "#FF0000" }, { l.scroBarItemsEnableString, "#000000" },
        { l.scroBarEnableString, "#000000" }, { l.filterEnableString, "#3D85C6" }, { "", "#3D85C6" } };
    for (const auto& c : cases)
        EXPECT_EQ(qv::hexStringFromColor(list->iconTintForLabel(c.label)), c.hex) << c.label;
}

TEST_F(PrefsListTest, YearRangeAndBannerHeight)
{
    // The first year stands alone instead of showing as a range from 2014 to 2014.
    EXPECT_EQ(Quillora8PrefsListController::dynamicYearFor(2014), "2014");
    EXPECT_EQ(Quillora8PrefsListController::dynamicYearFor(2015), "2014 - 2015");
    auto cell = qv_cast<Quillora8BannerCell>(NSClassFromString("Quillora8BannerCell")->createInstance());
    ASSERT_TRUE(cell && cell->initWithSpecifier(nullptr));
    EXPECT_EQ(cell->preferredHeightForWidth(320), 192);
    // The same cell at the same width now doubles from 192 to 384, so the idiom has to be read at
    // each call and not remembered from initialisation.
    DeviceSettings::shared().setIdiom(UIUserInterfaceIdiom::Pad);
    EXPECT_EQ(cell->preferredHeightForWidth(320), 384);
}

// The blue, green, red of an image's centre pixel.
std::array<int, 3> centreOf(const std::shared_ptr<UIImage>& image)
{
    const auto cg = image->CGImage();
    // Null data and a row length of 0 leave allocation and row size to the context. Alpha first in
    // little-endian 32-bit order puts the bytes in memory as blue, green, red, alpha.
    auto context = CGBitmapContextCreate(nullptr, cg->width(), cg->height(), 8, 0, CGColorSpaceCreateDeviceRGB(),
        CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little);
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(cg->width()), CGFloat(cg->height())), cg);
    // Steps by the context's own row length, since rows may be padded. For an 8 by 8 image this is
    // row 4, column 4: four row lengths plus 16 bytes.
    const auto* p = static_cast<const uint8_t*>(CGBitmapContextGetData(context))
        + (cg->height() / 2) * CGBitmapContextGetBytesPerRow(context) + (cg->width() / 2) * 4;
    return { p[0], p[1], p[2] };
}

TEST_F(PrefsListTest, ShownRowIconsAreTintedWithTheirColours)
{
    // Opaque white in every pixel, so the centre of the finished icon shows the tint alone. A row
    // takes 8 * 4 = 32 bytes.
    std::vector<uint8_t> white(8 * 8 * 4, 255);
    auto png = qv::encodePNG(*CGImage::createWithPixels(8, 8, qv::PixelFormat::BGRA, 32, std::move(white)));
    ASSERT_TRUE(png);
    ASSERT_TRUE(qv::createDirectory("/Library/PreferenceBundles/Quillora8Prefs.bundle/Images", true));
    ASSERT_TRUE(qv::writeFileAtomically("/Library/PreferenceBundles/Quillora8Prefs.bundle/Images/QilCell.png", *png));
    Value existing = Value::dictionary();
    existing.set("NavigationBar", "#FF0000");
    writePrefs(existing);

    auto list = makeList();
    // A table makes cells only for visible rows, so the view is made tall enough for the rows
    // looked up below to have one after layout.
    list->view()->setFrame(CGRectMake(0, 0, 320, 5000));
    list->table()->layoutSubviews();
    struct Case {
        const char* key;
        std::array<int, 3> bgr;
    };
    // The expected bytes run blue, green, red: #FF0000 becomes 0, 0, 255, and #3D85C6 becomes 198,
    // 133, 61.
    for (const Case& c : { Case { "NavigationBar", { 0, 0, 255 } }, Case { "FILTER", { 198, 133, 61 } } }) {
        auto path = list->indexPathForSpecifier(rowWithKey(*list, c.key));
        ASSERT_TRUE(path);
        auto cell = list->table()->cellForRowAtIndexPath(*path);
        ASSERT_TRUE(cell && cell->imageView() && cell->imageView()->image()) << c.key;
        EXPECT_EQ(centreOf(cell->imageView()->image()), c.bgr) << c.key;
    }
}

} // namespace
