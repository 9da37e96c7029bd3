/*
 * Checks the settings row by itself: how its properties are stored and converted, how its icon is
 * loaded, and that it doesn't own its target. No table is needed, since each test asks the row
 * directly.
 */
#include "ServicesTestSupport.h"

#include "platform/graphics/UIImage.h"
#include "platform/services/PSListController.h"
#include "platform/services/PSSpecifier.h"

namespace {
class PSSpecifierTest : public ServicesTest { };
} // namespace

TEST_F(PSSpecifierTest, PropertiesStoreReadAndForget)
{
    auto row = PSSpecifier::preferenceSpecifierNamed("Filter", nullptr,
        "setPreferenceValue:specifier:", "readPreferenceValue:", nullptr, PSCellType::Switch, nullptr);
    EXPECT_EQ(row->name(), "Filter");
    EXPECT_EQ(row->cellType(), PSCellType::Switch);
    EXPECT_EQ(row->getter(), "readPreferenceValue:");
    EXPECT_TRUE(row->propertyForKey("key").isNull());
    row->setProperty("FILTER", "key");
    EXPECT_EQ(row->propertyForKey("key"), Value("FILTER"));
    // Setting null erases the entry, so the map is empty again and holds no null.
    row->setProperty(Value(), "key");
    EXPECT_TRUE(row->propertyForKey("key").isNull());
    EXPECT_TRUE(row->properties().empty());

    struct Case {
        Value value;
        bool flag;
    };
    // Strings, numbers and booleans all serve as flags. "1", "YES" and any nonzero number shown
    // here are true; an empty string, an array and a missing value are false.
    const Case flags[] = { { "1", true }, { "YES", true }, { "0", false }, { "", false }, { true, true },
        { int64_t(0), false }, { int64_t(7), true }, { Value::array(), false }, { Value(), false } };
    for (const auto& c : flags) {
        row->setProperty(c.value, "hasIcon");
        EXPECT_EQ(row->boolPropertyForKey("hasIcon"), c.flag) << c.value.description();
    }
    // A number reads as text too, so a property works whichever way it was written.
    row->setProperty(int64_t(1), "footerAlignment");
    EXPECT_EQ(row->stringPropertyForKey("footerAlignment"), "1");
    EXPECT_EQ(row->stringPropertyForKey("missing"), std::nullopt);
}

TEST_F(PSSpecifierTest, IconLoadsFromADevicePathAndAMissingOneLeavesNone)
{
    put("/Library/PreferenceBundles/T.bundle/Icon.png", qv::encodePNG(*testImage(4, 2)).value());
    put("/Library/PreferenceBundles/T.bundle/Broken.png", { 0x89, 'P', 'N', 'G', 1, 2, 3 });
    auto row = PSSpecifier::groupSpecifierWithName("g");
    row->setupIconImageWithPath("/Library/PreferenceBundles/T.bundle/Icon.png");
    ASSERT_NE(row->iconImage(), nullptr);
    EXPECT_EQ(row->iconImage()->size().width, 4);
    // The first path is tried while the good icon is still set, so a failed load must clear the
    // old icon and not leave it.
    for (const char* path : { "/Library/PreferenceBundles/T.bundle/Broken.png", "/nowhere.png", "", "/../../etc" }) {
        row->setupIconImageWithPath(path);
        EXPECT_EQ(row->iconImage(), nullptr) << path;
    }
}

TEST_F(PSSpecifierTest, TargetIsNotKeptAliveByItsRow)
{
    auto target = std::make_shared<PSListController>();
    auto row = PSSpecifier::preferenceSpecifierNamed("x", target, {}, {}, nullptr, PSCellType::Button, nullptr);
    // This was the only owner. The row must now answer null instead of a dangling pointer.
    target.reset();
    EXPECT_EQ(row->target(), nullptr);
}
