// The stock filters: their table, availability, menu order, the vignette's inputs and what each does to pixels.

#include "editor/framework/QVImageToolInfo.h"
#include "editor/tools/filter/QVDefaultEmptyFilter.h"
#include "editor/tools/filter/QVFilterTool.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/imaging/CIVector.h"
#include "platform/runtime/ObjCRuntime.h"

#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using testimages::RGBA;

// Looks a filter class up by name and narrows it to the type that carries the filter table.
// Callers check the pointer before using it and never free it.
const QVDefaultEmptyFilterClass* filterClass(const std::string& name)
{
    return metaclass<QVDefaultEmptyFilterClass>(NSClassFromString(name));
}

// Lists the filter titles in menu order for a system version. It leaves that version set, so tests
// calling it depend on the fixture's reset.
std::vector<std::string> filterMenu(const char* version)
{
    // Availability is judged against this setting, so it comes before the subtools are requested.
    DeviceSettings::shared().setSystemVersion(version);
    auto tool = metaclass<QVFilterToolClass>(NSClassFromString("QVFilterTool"));
    std::vector<std::string> titles;
    // Without the class the list is empty, so the test fails on a comparison instead of crashing.
    if (!tool)
        return titles;
    // The filter tool itself needs 5.0; its child nodes are asked of its class directly.
    auto node = std::make_shared<QVImageToolInfo>();
    node->setSubtools(tool->subtools());
    for (auto& child : node->sortedSubtools())
        titles.push_back(child->title());
    return titles;
}

class Filters : public ::testing::Test {
protected:
    // Runs even when an assertion ends a test early, so the simulated version never reaches the
    // next test.
    void TearDown() override { DeviceSettings::shared().reset(); }
};

// Each row is checked twice, in the raw table and through the class's own methods, so a class that
// looks up the wrong row is caught even when the table is right.
TEST_F(Filters, EachClassFindsItsOwnRow)
{
    struct Row {
        const char* className;
        const char* filterName;
        const char* title;
        double version;
        double dockedNum;
    };
    // Rows are in docked order, 0 to 13. Version is the lowest system version that offers the
    // filter, with 0 for one that is available everywhere.
    const Row rows[] = {
        { "QVDefaultEmptyFilter", "QVDefaultEmptyFilter", "None", 0, 0 },
        { "QVDefaultLinearFilter", "CISRGBToneCurveToLinear", "Linear", 7, 1 },
        { "QVDefaultVignetteFilter", "CIVignetteEffect", "Vignette", 7, 2 },
        { "QVDefaultInstantFilter", "CIPhotoEffectInstant", "Instant", 7, 3 },
        { "QVDefaultProcessFilter", "CIPhotoEffectProcess", "Process", 7, 4 },
        { "QVDefaultTransferFilter", "CIPhotoEffectTransfer", "Transfer", 7, 5 },
        { "QVDefaultSepiaFilter", "CISepiaTone", "Sepia", 5, 6 },
        { "QVDefaultChromeFilter", "CIPhotoEffectChrome", "Chrome", 7, 7 },
        { "QVDefaultFadeFilter", "CIPhotoEffectFade", "Fade", 7, 8 },
        { "QVDefaultCurveFilter", "CILinearToSRGBToneCurve", "Curve", 7, 9 },
        { "QVDefaultTonalFilter", "CIPhotoEffectTonal", "Tonal", 7, 10 },
        { "QVDefaultNoirFilter", "CIPhotoEffectNoir", "Noir", 7, 11 },
        { "QVDefaultMonoFilter", "CIPhotoEffectMono", "Mono", 7, 12 },
        { "QVDefaultInvertFilter", "CIColorInvert", "Invert", 6, 13 },
    };
    // Kept in a local because the loop holds references to entries inside it.
    const Value table = QVDefaultEmptyFilterClass::defaultFilterInfo();
    // Comparing the counts catches an entry added to the table but not listed here, which the loop
    // alone would not notice.
    EXPECT_EQ(table.count(), std::size(rows));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.className);
        const Value& entry = table[row.className];
        EXPECT_EQ(entry["name"].asString(), row.filterName);
        EXPECT_EQ(entry["title"].asString(), row.title);
        EXPECT_EQ(entry["version"].doubleValue(), row.version);
        EXPECT_EQ(entry["dockedNum"].doubleValue(), row.dockedNum);
        auto cls = filterClass(row.className);
        ASSERT_TRUE(cls);
        // Only the empty filter, docked at 0, derives from the root class directly. The others
        // derive from the empty filter and inherit its table lookup.
        EXPECT_EQ(cls->superclass()->name(), row.dockedNum == 0 ? "QVFilterBase" : "QVDefaultEmptyFilter");
        EXPECT_EQ(cls->filterName(), row.filterName);
        EXPECT_EQ(cls->defaultTitle(), row.title);
        EXPECT_EQ(cls->defaultDockedNumber(), row.dockedNum);
        EXPECT_FALSE(cls->defaultIconImagePath());
        EXPECT_TRUE(cls->conformsToProtocol(kQVFilterBaseProtocol));
    }
    // An unknown key yields a null value and no error.
    EXPECT_TRUE(filterClass("QVDefaultEmptyFilter")->defaultInfoForKey("nope").isNull());
}

// The root class is registered like the others but reports itself unavailable, which keeps it out
// of the menu. Having no table row, its title is simply its class name, and it returns the image
// object it was given.
TEST_F(Filters, TheRootIsNeverOfferedAndLeavesImagesAlone)
{
    auto root = metaclass<QVFilterBaseClass>(NSClassFromString("QVFilterBase"));
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->isAvailable());
    EXPECT_EQ(root->defaultTitle(), "QVFilterBase");
    auto image = testimages::solid(2, 2, { 10, 20, 30, 255 });
    EXPECT_EQ(root->applyFilter(image), image);
}

TEST_F(Filters, TheMenuFollowsTheSystemVersion)
{
    // The list is in docked order, so it also fixes the menu's sequence and not just its contents.
    const std::vector<std::string> all { "None", "Linear", "Vignette", "Instant", "Process", "Transfer", "Sepia",
        "Chrome", "Fade", "Curve", "Tonal", "Noir", "Mono", "Invert" };
    struct Case {
        const char* version;
        std::vector<std::string> titles;
    };
    // The versions sit around the thresholds of 5, 6 and 7. Sepia needs 5, Invert needs 6 and the
    // rest need 7, so 6.1 shows three titles and 8.1 adds nothing to 7.0.
    const Case cases[] = {
        { "4.3", { "None" } },
        { "5.0", { "None", "Sepia" } },
        { "6.1", { "None", "Sepia", "Invert" } },
        { "7.0", all },
        { "8.1", all },
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterMenu(c.version), c.titles) << c.version;
}

// Points are turned into pixels first: 160 x 90 at scale 2 is 320 x 180 pixels, so the centre is
// (160, 90) and the radius 180 / 2 = 90. An empty image gives zeros rather than an error.
TEST_F(Filters, TheVignetteIsCentredOnThePixelsWithHalfTheShorterSide)
{
    struct Case {
        CGSize size;
        CGFloat scale;
        CGPoint center;
        double radius;
    };
    const Case cases[] = {
        { { 3000, 2000 }, 1, { 1500, 1000 }, 1000 },
        { { 50, 50 }, 1, { 25, 25 }, 25 },
        { { 160, 90 }, 2, { 160, 90 }, 90 },
        { { 0, 0 }, 1, { 0, 0 }, 0 },
    };
    for (const auto& c : cases) {
        auto inputs = QVDefaultEmptyFilterClass::vignetteInputs(c.size, c.scale);
        // The checks below go by position, so the count is asserted first. The order is part of
        // what is tested: centre, intensity, radius.
        ASSERT_EQ(inputs.size(), 3u);
        EXPECT_EQ(inputs[0].first, kCIInputCenterKey);
        auto center = std::get<std::shared_ptr<CIVector>>(inputs[0].second);
        EXPECT_EQ(center->CGPointValue(), c.center);
        EXPECT_EQ(inputs[1].first, kCIInputIntensityKey);
        // The tolerance leaves room for 0.9 having been stored as a float.
        EXPECT_NEAR(std::get<double>(inputs[1].second), 0.9, 1e-6);
        EXPECT_EQ(inputs[2].first, kCIInputRadiusKey);
        EXPECT_DOUBLE_EQ(std::get<double>(inputs[2].second), c.radius);
    }
}

// Compares all four channels, alpha included. A difference equal to the tolerance still passes.
bool near(const RGBA& a, const RGBA& b, int tolerance)
{
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// Applies a filter by its class name, the way the filter tool does, and not by its Core Image
// name. The result is null when the name or the image is unusable.
std::shared_ptr<UIImage> through(const std::string& className, const std::shared_ptr<UIImage>& image)
{
    return QVFilterTool::filteredImage(image, className);
}

TEST_F(Filters, ToneCurvesAndInvertMoveGreysAsDefined)
{
    struct Case {
        const char* className;
        RGBA in;
        RGBA out;
    };
    // Linear applies the sRGB decoding curve: 128 / 255 = 0.502 becomes about 0.216, which is 55.
    // Curve is the inverse and gives 0.737, or 188. Both leave 0 and 255 in place, so pure green
    // does not change. Invert subtracts from 255, as in 255 - 200 = 55, and keeps alpha.
    const Case cases[] = {
        { "QVDefaultLinearFilter", { 128, 128, 128, 255 }, { 55, 55, 55, 255 } },
        { "QVDefaultCurveFilter", { 128, 128, 128, 255 }, { 188, 188, 188, 255 } },
        { "QVDefaultLinearFilter", { 0, 255, 0, 255 }, { 0, 255, 0, 255 } },
        { "QVDefaultInvertFilter", { 200, 100, 50, 255 }, { 55, 155, 205, 255 } },
        { "QVDefaultEmptyFilter", { 12, 34, 56, 255 }, { 12, 34, 56, 255 } },
    };
    for (const auto& c : cases) {
        auto out = through(c.className, testimages::solid(4, 3, c.in));
        ASSERT_TRUE(out) << c.className;
        EXPECT_TRUE(near(testimages::at(out, 1, 1), c.out, 1)) << c.className;
    }
}

// A little picture with every kind of colour: a hue ramp across, darker downwards.
std::shared_ptr<UIImage> colourful(CGFloat scale = 1)
{
    return testimages::make(
        12, 6,
        [](size_t x, size_t y) {
            // The bright channel falls by 30 a row, from 255 at the top to 105 in the sixth row,
            // so it never gets down to the 20 of the dim channels.
            const int v = 255 - int(y) * 30;
            // Six hues repeated twice across the twelve columns: red, yellow, green, cyan, blue
            // and magenta.
            switch (x % 6) {
            case 0:
                return RGBA { v, 20, 20, 255 };
            case 1:
                return RGBA { v, v, 20, 255 };
            case 2:
                return RGBA { 20, v, 20, 255 };
            case 3:
                return RGBA { 20, v, v, 255 };
            case 4:
                return RGBA { 20, 20, v, 255 };
            default:
                return RGBA { v, 20, v, 255 };
            }
        },
        scale);
}

// The distance between the strongest and weakest colour channel, a simple measure of saturation.
// It is 0 for a grey; alpha is not counted.
int spread(const RGBA& p) { return std::max({ p[0], p[1], p[2] }) - std::min({ p[0], p[1], p[2] }); }

// The input's pixels have a spread of at least 105 - 20 = 85, so a spread of 1 or less in the
// result means the colour is really gone and only rounding remains.
TEST_F(Filters, GreyLooksComeOutGrey)
{
    auto input = colourful();
    for (const char* name : { "QVDefaultMonoFilter", "QVDefaultNoirFilter", "QVDefaultTonalFilter" }) {
        auto out = through(name, input);
        ASSERT_TRUE(out) << name;
        for (size_t y = 0; y < 6; ++y)
            for (size_t x = 0; x < 12; ++x)
                EXPECT_LE(spread(testimages::at(out, x, y)), 1) << name << " at " << x << "," << y;
    }
}

TEST_F(Filters, ColourLooksHaveTheirCharacter)
{
    const auto grey = testimages::solid(4, 4, { 128, 128, 128, 255 });
    // Red minus blue. The input is a neutral grey with a difference of 0, so the sign shows which
    // way the filter tints: positive is warm, negative is cool.
    auto warmth = [&](const char* name) {
        auto p = testimages::at(through(name, grey), 2, 2);
        return p[0] - p[2];
    };
    EXPECT_GT(warmth("QVDefaultSepiaFilter"), 10);
    EXPECT_GT(warmth("QVDefaultInstantFilter"), 0);
    EXPECT_GT(warmth("QVDefaultTransferFilter"), 0);
    EXPECT_LT(warmth("QVDefaultProcessFilter"), 0);

    const auto black = testimages::solid(4, 4, { 0, 0, 0, 255 });
    auto faded = testimages::at(through("QVDefaultFadeFilter", black), 2, 2);
    // The weakest channel is tested, so lifting just one or two channels would not be enough.
    EXPECT_GT(std::min({ faded[0], faded[1], faded[2] }), 10) << "fade lifts the blacks";

    // The input has a spread of 160 - 90 = 70, which leaves room for the saturation to rise before
    // a channel is clipped.
    const auto muted = testimages::solid(4, 4, { 160, 110, 90, 255 });
    EXPECT_GT(
        spread(testimages::at(through("QVDefaultChromeFilter", muted), 2, 2)), spread(testimages::at(muted, 2, 2)))
        << "chrome is more saturated";
}

TEST_F(Filters, EveryFilterKeepsTheSizeAtScaleOneUpright)
{
    // At scale 2 the 12 x 6 pixels are 6 x 3 points. The filters keep the pixels and return scale
    // 1. The empty filter is not in the list because it returns its input, scale included.
    const auto input = colourful(2);
    for (const char* name : { "QVDefaultLinearFilter", "QVDefaultVignetteFilter", "QVDefaultInstantFilter",
             "QVDefaultProcessFilter", "QVDefaultTransferFilter", "QVDefaultSepiaFilter", "QVDefaultChromeFilter",
             "QVDefaultFadeFilter", "QVDefaultCurveFilter", "QVDefaultTonalFilter", "QVDefaultNoirFilter",
             "QVDefaultMonoFilter", "QVDefaultInvertFilter" }) {
        auto out = through(name, input);
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out->scale(), 1) << name;
        EXPECT_EQ(out->imageOrientation(), UIImageOrientation::Up) << name;
        EXPECT_EQ(testimages::pixelWidth(out), 12u) << name;
        EXPECT_EQ(testimages::pixelHeight(out), 6u) << name;
    }
}

// For 40 x 40 pixels the vignette is centred at (20, 20) with a radius of 20. The corner is about
// 28 pixels away, beyond that radius.
TEST_F(Filters, TheVignetteDarkensTheCornersOnly)
{
    auto out = through("QVDefaultVignetteFilter", testimages::solid(40, 40, { 200, 200, 200, 255 }));
    ASSERT_TRUE(out);
    EXPECT_TRUE(near(testimages::at(out, 20, 20), { 200, 200, 200, 255 }, 2));
    EXPECT_LT(testimages::at(out, 0, 0)[0], 150);
}

TEST_F(Filters, NamesThatAreNotFiltersGiveNoImage)
{
    auto image = testimages::solid(2, 2, { 1, 2, 3, 255 });
    EXPECT_FALSE(through("NoSuchFilter", image));
    // This class does exist, so finding a class by the name is not enough; it also has to be a
    // filter.
    EXPECT_FALSE(through("QVFilterTool", image)) << "a tool is not a filter";
    EXPECT_FALSE(through("QVDefaultSepiaFilter", nullptr));
    // Here the name is a Core Image filter name, passed directly to the class that runs the
    // filter, so it tests a lookup later than the class name.
    EXPECT_FALSE(QVDefaultEmptyFilterClass::filteredImage(image, "CINoSuchFilter"));
    EXPECT_EQ(through("QVDefaultEmptyFilter", image), image);
    // The null pointer is given its type to select the overload that takes a tool info; a bare
    // nullptr could also convert to the string parameter.
    EXPECT_FALSE(QVFilterTool::filteredImage(image, std::shared_ptr<QVImageToolInfo>()));
}

} // namespace
