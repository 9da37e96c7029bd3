/*
 * Checks the named colour palette and the helper functions that build on it. Small readers turn a
 * colour into red, green, blue and alpha or into a brightness, and the tests compare those numbers
 * within tiny tolerances. Where the identity of a colour object matters, shared pointers are
 * compared instead, which tells one shared object from two equal ones. The tests need no phone and
 * no fixture.
 */
#include "platform/graphics/UIColor.h"
#include "settings/UIColor+ColorExtras.h"
#include "settings/UIColor+MoreColors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Rgba {
    double red, green, blue, alpha;
};

// A null colour, or one that cannot give its components, records a failure and leaves the result
// at zeros, so the caller goes on without a crash.
Rgba components(const std::shared_ptr<UIColor>& color)
{
    Rgba c {};
    EXPECT_TRUE(color && color->getRed(&c.red, &c.green, &c.blue, &c.alpha));
    return c;
}

// Components run from 0 to 1 and are scaled by 255 here, so expectations can be written as whole
// numbers. Alpha is compared unscaled.
void expectRgb255(const std::shared_ptr<UIColor>& color, int red, int green, int blue, double alpha = 1.0)
{
    const Rgba c = components(color);
    EXPECT_NEAR(c.red * 255, red, 1e-6);
    EXPECT_NEAR(c.green * 255, green, 1e-6);
    EXPECT_NEAR(c.blue * 255, blue, 1e-6);
    EXPECT_NEAR(c.alpha, alpha, 1e-9);
}

double brightnessOf(const std::shared_ptr<UIColor>& color)
{
    CGFloat h = 0, s = 0, b = 0, a = 0;
    EXPECT_TRUE(color && color->getHue(&h, &s, &b, &a));
    return b;
}

} // namespace

TEST(MoreColors, PaletteHasEveryNameOnceInOrderWithItsValues)
{
    const auto& list = MoreColors::namedColors();
    ASSERT_EQ(list.size(), 307u);
    EXPECT_EQ(list.front().name, "tableCellNonEditableTextColor");
    EXPECT_EQ(list.back().name, "zinnwaldite");
    std::set<std::string_view> names;
    for (const auto& entry : list)
        names.insert(entry.name);
    // A set drops duplicates, so equal sizes mean that no name occurs twice among the 307.
    EXPECT_EQ(names.size(), list.size());

    struct Case {
        // Holds the accessor function itself, so the colours are checked through the calls that
        // other code makes and not through the list.
        std::shared_ptr<UIColor> (*color)();
        int red, green, blue;
    };
    const Case cases[] = {
        { MoreColors::tableCellNonEditableTextColor, 81, 102, 145 },
        { MoreColors::aliceBlue, 240, 248, 255 },
        { MoreColors::black, 0, 0, 0 },
        { MoreColors::white, 255, 255, 255 },
        { MoreColors::green, 0, 255, 0 },
        { MoreColors::rybViolet, 2, 71, 54 },
        { MoreColors::tan, 210, 180, 140 },
        { MoreColors::zinnwaldite, 235, 194, 175 },
    };
    for (const auto& c : cases)
        expectRgb255(c.color(), c.red, c.green, c.blue);
}

// The comparisons are between pointers. Two random colours must be separate objects even if chance
// gives them the same components.
TEST(MoreColors, NamedColourIsOneObjectRandomColourIsNew)
{
    EXPECT_EQ(MoreColors::aliceBlue(), MoreColors::aliceBlue());
    auto first = MoreColors::randomColor();
    auto second = MoreColors::randomColor();
    EXPECT_NE(first, second);
    const Rgba c = components(first);
    for (double v : { c.red, c.green, c.blue }) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    EXPECT_EQ(c.alpha, 1.0);
}

// A length of 2 means two runs of five, so ten entries; entry 7 is run[2], red. Comparing by
// pointer works because a named colour is one shared object.
TEST(ColorExtras, ListRepeatsFivePaletteColoursPerRun)
{
    const auto list = listOfRandomColorWithLength(2);
    const std::shared_ptr<UIColor> run[]
        = { MoreColors::white(), MoreColors::black(), MoreColors::red(), MoreColors::blue(), MoreColors::green() };
    ASSERT_EQ(list.size(), 10u);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i], run[i % 5]) << i;
    for (long length : { 0L, -1L, -1000000L })
        EXPECT_TRUE(listOfRandomColorWithLength(length).empty()) << length;
}

TEST(ColorExtras, LighterIsCappedDarkerIsScaledColourlessGivesNothing)
{
    auto color = UIColor::colorWithHue(0.5, 0.4, 0.9, 0.7);
    EXPECT_NEAR(brightnessOf(lighterColor(color)), 1.0, 1e-9);
    EXPECT_NEAR(brightnessOf(darkerColor(color)), 0.675, 1e-9);
    EXPECT_NEAR(brightnessOf(lighterColor(UIColor::colorWithHue(0.5, 0.4, 0.5, 1))), 0.65, 1e-9);
    CGFloat h = 0, s = 0, b = 0, a = 0;
    ASSERT_TRUE(darkerColor(color)->getHue(&h, &s, &b, &a));
    EXPECT_NEAR(h, 0.5, 1e-9);
    EXPECT_NEAR(s, 0.4, 1e-9);
    EXPECT_NEAR(a, 0.7, 1e-9);

    EXPECT_EQ(lighterColor(nullptr), nullptr);
    EXPECT_EQ(darkerColor(nullptr), nullptr);
}

TEST(ColorExtras, StockRandomColoursComeFromTheirPairs)
{
    struct Case {
        std::shared_ptr<UIColor> (*pick)();
        // Red, green and blue are on the 0 to 255 scale, while alpha is on the 0 to 1 scale. The
        // second colour { 1, 1, 1, 1 } is thus nearly black and opaque, not white.
        Rgba first, second;
    };
    const Case cases[] = {
        { OVTColorPicker_randomColor, { 0, 0, 0, 1.0 / 255 }, { 1, 1, 1, 1 } },
        { Extras_randomColor, { 209, 0, 0, 1.0 / 255 }, { 50, 100, 100, 1 } },
    };
    for (const auto& c : cases) {
        std::set<UIColor*> seen;
        for (int i = 0; i < 200; ++i) {
            auto color = c.pick();
            seen.insert(color.get());
            const Rgba got = components(color);
            // One colour of each pair has an alpha of 1/255 and the other of 1, so alpha alone
            // tells which one was drawn.
            const Rgba& want = got.alpha < 0.5 ? c.first : c.second;
            EXPECT_NEAR(got.red * 255, want.red, 1e-6);
            EXPECT_NEAR(got.green * 255, want.green, 1e-6);
            EXPECT_NEAR(got.blue * 255, want.blue, 1e-6);
            EXPECT_NEAR(got.alpha, want.alpha, 1e-9);
        }
        // Exactly two objects, both reached (a miss has odds of 2^-199).
        EXPECT_EQ(seen.size(), 2u);
    }
}
