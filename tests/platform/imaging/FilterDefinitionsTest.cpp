/*
 * Runs named filters over small bitmaps and compares the result with values from a formula, a
 * hand-worked table or a reference spline. A test builds a bitmap and hands it to filtered, which
 * loads the filter's defaults before applying the given values, so inputs a test leaves out keep
 * their defaults. The output is then rendered and read back as 8-bit codes. Some expectations
 * apply to the encoded codes directly, while those for linear light go through throughLinear. The
 * ToneCurveTable tests skip images and call qv::toneCurveTable itself.
 */
#include "ImagingTestSupport.h"
#include "platform/imaging/NaturalCubicSpline.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

using namespace imagingtest;

namespace {

struct NeutralCase {
    const char* name;
    // An empty list means that the filter's defaults alone must be neutral.
    std::vector<std::pair<std::string, CIFilter::Value>> values;
};

// The filter and the inputs it is given, as "CIPixellate inputScale=0.5".
std::string describe(const NeutralCase& c)
{
    std::ostringstream text;
    text << c.name;
    for (const auto& [key, value] : c.values) {
        text << ' ' << key;
        // Only numbers show their value, at three significant digits, so 2 * M_PI appears as 6.28;
        // other kinds show just their key. This text feeds the test names, which GoogleTest
        // requires to be unique, so two cases of one filter must differ in what is printed here.
        if (const double* number = std::get_if<double>(&value))
            text << '=' << std::setprecision(3) << *number;
    }
    return text.str();
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as NeutralCase.
void PrintTo(const NeutralCase& c, std::ostream* out) { *out << describe(c); }

class NeutralInputs : public ::testing::TestWithParam<NeutralCase> { };

// Compares exact codes with no tolerance: a neutral setting may not lose even one step to rounding
// between the input bitmap and the rendered one.
TEST_P(NeutralInputs, LeaveEveryPixelAsItWas)
{
    auto input = colourful();
    auto output = filtered(GetParam().name, input, GetParam().values);
    ASSERT_TRUE(output);
    // Glows grow the extent; the image itself sits at the origin.
    auto rendered = renderOver(output, CGRectMake(0, 0, 16, 16));
    ASSERT_TRUE(rendered);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(pixel(rendered, x, y), pixel(input, x, y)) << GetParam().name << " at " << x << "," << y;
}

// Besides plain defaults and zero intensities, the list holds edge values: a full turn of the hue
// must land back on the same codes, pixel cells of one pixel or less must change nothing, and 256
// levels must keep all 256 codes apart.
INSTANTIATE_TEST_SUITE_P(Filters, NeutralInputs,
    ::testing::Values(NeutralCase { "CISepiaTone", { { kCIInputIntensityKey, 0.0 } } },
        NeutralCase { "CIHueAdjust", {} }, NeutralCase { "CIHueAdjust", { { kCIInputAngleKey, 2 * M_PI } } },
        NeutralCase { "CIHighlightShadowAdjust", {} }, NeutralCase { "CIColorControls", {} },
        NeutralCase { "CIExposureAdjust", {} }, NeutralCase { "CIGammaAdjust", {} }, NeutralCase { "CIToneCurve", {} },
        NeutralCase { "CIAffineTransform", {} }, NeutralCase { "CIVignetteEffect", { { kCIInputIntensityKey, 0.0 } } },
        NeutralCase { "CIBloom", { { kCIInputIntensityKey, 0.0 } } },
        NeutralCase { "CIGloom", { { kCIInputIntensityKey, 0.0 } } },
        NeutralCase { "CIPixellate", { { kCIInputScaleKey, 1.0 } } },
        NeutralCase { "CIPixellate", { { kCIInputScaleKey, 0.5 } } },
        NeutralCase { "CIPixellate", { { kCIInputScaleKey, 0.0 } } },
        NeutralCase { "CIColorPosterize", { { "inputLevels", 256.0 } } }),
    [](const ::testing::TestParamInfo<NeutralCase>& info) { return testCaseName(describe(info.param)); });

// These two filters apply the sRGB transfer curve to the stored code itself. 128 / 255 is 0.502,
// which decodes to 0.2159, or code 55; encoding 0.502 gives 0.7366, or code 188. Black and white
// are fixed points both ways.
TEST(ToneCurveFilters, MidGreyGoesTo55And188)
{
    struct Case {
        const char* name;
        int in, out;
    } cases[] = { { "CISRGBToneCurveToLinear", 128, 55 }, { "CILinearToSRGBToneCurve", 128, 188 },
        { "CISRGBToneCurveToLinear", 0, 0 }, { "CILinearToSRGBToneCurve", 255, 255 },
        { "CISRGBToneCurveToLinear", 255, 255 }, { "CILinearToSRGBToneCurve", 0, 0 } };
    for (const auto& c : cases) {
        auto out = render(filtered(c.name, solid(2, 2, { c.in, c.in, c.in })));
        ASSERT_TRUE(out);
        EXPECT_EQ(pixel(out, 1, 1), (RGBA { c.out, c.out, c.out })) << c.name << " " << c.in;
    }
}

TEST(ColorInvert, EveryCodeBecomesItsComplement)
{
    // Red rises and green falls through all 256 codes. Blue steps by 7, which shares no factor
    // with 256, so it also visits each code once, in a different order, and a mixed-up channel
    // shows.
    auto ramp = makeImage(256, 1, [](int x, int) { return RGBA { x, 255 - x, (x * 7) % 256 }; });
    auto out = render(filtered("CIColorInvert", ramp));
    ASSERT_TRUE(out);
    for (int x = 0; x < 256; ++x) {
        RGBA in = pixel(ramp, x, 0);
        ASSERT_EQ(pixel(out, x, 0), (RGBA { 255 - in.r, 255 - in.g, 255 - in.b })) << x;
    }
}

// A third of a turn about the grey diagonal carries red to green and green to blue. Grey lies on
// the axis, so it must come back unchanged.
TEST(HueAdjust, TurnsAboutTheGreyAxis)
{
    auto image = makeImage(3, 1, [](int x, int) {
        return x == 0 ? RGBA { 255, 0, 0 } : x == 1 ? RGBA { 0, 255, 0 } : RGBA { 90, 90, 90 };
    });
    auto out = render(filtered("CIHueAdjust", image, { { kCIInputAngleKey, 2 * M_PI / 3 } }));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(out, 0, 0), (RGBA { 0, 255, 0 }));
    EXPECT_EQ(pixel(out, 1, 0), (RGBA { 0, 0, 255 }));
    EXPECT_EQ(pixel(out, 2, 0), (RGBA { 90, 90, 90 }));
}

TEST(LinearLightFilters, MatchTheirDefinitions)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, CIFilter::Value>> values;
        // The expected operation on a linear value between 0 and 1. It may exceed 1, because
        // throughLinear clamps the result before encoding it.
        std::function<double(double)> op;
    };
    const Case cases[] = {
        { "CIExposureAdjust", { { kCIInputEVKey, 1.0 } }, [](double v) { return 2 * v; } },
        { "CIExposureAdjust", { { kCIInputEVKey, -2.0 } }, [](double v) { return v / 4; } },
        { "CIGammaAdjust", { { "inputPower", 2.0 } }, [](double v) { return v * v; } },
        { "CIGammaAdjust", { { "inputPower", 0.25 } }, [](double v) { return std::pow(v, 0.25); } },
    };
    for (const auto& c : cases)
        for (int code : { 0, 1, 13, 64, 128, 200, 255 }) {
            auto out = render(filtered(c.name, solid(1, 1, { code, code, code }), c.values));
            ASSERT_TRUE(out);
            // For one stop up, code 128 decodes to 0.2159, doubles to 0.4317 and encodes to 176.
            // Code 200 decodes to 0.578, doubles past 1 and is clamped to 255.
            int expected = throughLinear(code, c.op);
            // A tolerance of zero demands the exact code.
            EXPECT_NEAR(pixel(out, 0, 0).r, expected, 0) << c.name << " " << code;
        }
}

TEST(ColorControls, SaturationZeroIsGreyAndContrastPivotsOnMidGrey)
{
    auto out = render(filtered("CIColorControls", colourful(), { { kCIInputSaturationKey, 0.0 } }));
    ASSERT_TRUE(out);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            RGBA p = pixel(out, x, y);
            ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
        }
    // Brightness adds and contrast scales about 127.5, on encoded codes. Contrast 2 takes 64 to
    // (64 - 127.5) * 2 + 127.5 = 0.5, rounded to 1, and contrast 0.5 takes 0 to 63.75, rounded to
    // 64. Brightness 0.25 adds 63.75, so 64 becomes 128.
    struct Case {
        double brightness, contrast;
        int in, out;
    } cases[] = { { 0, 2, 128, 129 }, { 0, 2, 64, 1 }, { 0, 0.5, 0, 64 }, { 0.25, 1, 64, 128 }, { -1, 1, 255, 0 } };
    for (const auto& c : cases) {
        auto o = render(filtered("CIColorControls", solid(1, 1, { c.in, c.in, c.in }),
            { { kCIInputBrightnessKey, c.brightness }, { kCIInputContrastKey, c.contrast } }));
        EXPECT_NEAR(pixel(o, 0, 0).r, c.out, 1) << c.brightness << " " << c.contrast << " " << c.in;
    }
}

TEST(ColorPosterize, RampKeepsExactlyTheLevels)
{
    auto ramp = makeImage(256, 1, [](int x, int) { return RGBA { x, x, x }; });
    for (double levels : { 2.0, 4.0, 10.0 }) {
        auto out = render(filtered("CIColorPosterize", ramp, { { "inputLevels", levels } }));
        // A set drops repeats, so its size is the number of distinct output codes over the whole
        // ramp. Only that count and the presence of both ends are checked, not how the levels are
        // spaced.
        std::set<int> seen;
        for (int x = 0; x < 256; ++x)
            seen.insert(pixel(out, x, 0).r);
        EXPECT_EQ(seen.size(), size_t(levels));
        EXPECT_TRUE(seen.count(0) && seen.count(255));
    }
    // Levels below two (the slider's negation gone wrong) still posterize to two instead of failing.
    auto out = render(filtered("CIColorPosterize", ramp, { { "inputLevels", -3.0 } }));
    ASSERT_TRUE(out);
    // With two levels only black and white remain, so a dark code must fall to 0 and a bright one
    // rise to 255.
    EXPECT_EQ(pixel(out, 10, 0).r, 0);
    EXPECT_EQ(pixel(out, 250, 0).r, 255);
}

TEST(SepiaTone, WarmsGreysAndKeepsTheirOrder)
{
    auto out = render(filtered("CISepiaTone", makeImage(3, 1, [](int x, int) {
        // Gives the greys 40, 100 and 160, far enough from both ends that the tint has room to
        // separate the channels.
        int v = 40 + 60 * x;
        return RGBA { v, v, v };
    })));
    RGBA previous {};
    for (int x = 0; x < 3; ++x) {
        RGBA p = pixel(out, x, 0);
        EXPECT_GT(p.r, p.g);
        EXPECT_GT(p.g, p.b);
        // The first grey has no predecessor to compare with.
        if (x) {
            EXPECT_GT(p.g, previous.g);
        }
        previous = p;
    }
}

// Highlight 1 with shadow 0 is the neutral pair. A positive shadow amount lifts dark tones and a
// negative one deepens them, while a highlight amount below 1 darkens bright tones. Pure black and
// pure white must stay put.
TEST(HighlightShadowAdjust, MovesOnlyTheTonesItNames)
{
    struct Case {
        double highlight, shadow;
        int in;
        int direction; // -1 darker, 0 same, +1 lighter
    } cases[] = { { 1, 1, 60, 1 }, { 1, -1, 60, -1 }, { 1, 1, 0, 0 }, { 1, 1, 255, 0 }, { 0, 0, 200, -1 },
        { 0, 0, 255, 0 }, { 1, 0.5, 30, 1 } };
    for (const auto& c : cases) {
        // Cases that should move use a tinted colour, such as 60, 30, 60, so the hue check below
        // has a gap between the channels to test. Cases that should not move use a plain grey.
        RGBA colour = c.direction ? RGBA { c.in, c.in / 2, c.in } : RGBA { c.in, c.in, c.in };
        auto out = render(filtered("CIHighlightShadowAdjust", solid(1, 1, colour),
            { { "inputHighlightAmount", c.highlight }, { "inputShadowAmount", c.shadow } }));
        RGBA p = pixel(out, 0, 0);
        int d = p.r - c.in;
        // The difference of the two comparisons is the sign of d: a drop of 12 gives 0 - 1 = -1.
        // Only the direction is fixed, not the amount.
        EXPECT_EQ((d > 0) - (d < 0), c.direction) << c.highlight << " " << c.shadow << " " << c.in << " -> " << p.r;
        if (c.direction) {
            EXPECT_LT(p.g, p.r); // hue kept: green stays below red and blue
        }
    }
}

TEST(VignetteEffect, LightAtTheCentreDarkBeyondTheRadius)
{
    auto out = render(filtered("CIVignetteEffect", solid(300, 200, { 200, 200, 200 }),
        { { kCIInputCenterKey, CIVector::vectorWithX(150, 100) }, { kCIInputRadiusKey, 100.0 },
            { kCIInputIntensityKey, 0.9 } }));
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(out, 150, 100), (RGBA { 200, 200, 200 }));
    EXPECT_EQ(pixel(out, 150, 60), (RGBA { 200, 200, 200 })); // within radius * (1 - falloff)
    // This corner lies about 180 pixels from the centre, well past the radius of 100, so the full
    // intensity applies and a tenth of the linear light remains: 200 falls to about 68.
    EXPECT_NEAR(pixel(out, 0, 0).r, throughLinear(200, [](double v) { return 0.1 * v; }), 1);
    // About 98 pixels from the centre, just inside the radius, the light must already have dropped
    // but not yet as far as in the corner.
    EXPECT_LT(pixel(out, 150, 1).r, 200);
    EXPECT_GT(pixel(out, 150, 1).r, pixel(out, 0, 0).r);
}

TEST(ToneCurve, FollowsItsPointsThroughTheEncodedTones)
{
    auto ramp = makeImage(256, 1, [](int x, int) { return RGBA { x, x, x }; });
    // Only the middle point is raised; the other four stay at their defaults, which the reference
    // table below spells out.
    auto out = render(filtered("CIToneCurve", ramp, { { "inputPoint2", CIVector::vectorWithX(0.5, 0.75) } }));
    // Code 128 sits almost on the raised point at x = 0.5, and 0.75 * 255 is 191.25.
    EXPECT_NEAR(pixel(out, 128, 0).r, 192, 1);
    EXPECT_EQ(pixel(out, 0, 0).r, 0);
    EXPECT_EQ(pixel(out, 255, 0).r, 255);
    // Every tone follows the spline through the points, including its swell past the raised point.
    auto table = qv::toneCurveTable({ { 0, 0 }, { 0.25, 0.25 }, { 0.5, 0.75 }, { 0.75, 0.75 }, { 1, 1 } }, 256);
    for (int x = 0; x < 256; ++x)
        ASSERT_NEAR(pixel(out, x, 0).r, 255 * table[size_t(x)], 1) << x;
    // Codes 160 and 191 are x = 0.63 and 0.75. The points on either side of that stretch share y =
    // 0.75, so a curve that did not overshoot would give both the same tone.
    EXPECT_GT(pixel(out, 160, 0).r, pixel(out, 191, 0).r) << "the spline swells between the two equal points";

    // A curve whose points rise steadily gives tones that never fall.
    auto rising = render(filtered("CIToneCurve", ramp, { { "inputPoint2", CIVector::vectorWithX(0.5, 0.6) } }));
    for (int x = 1; x < 256; ++x)
        ASSERT_GE(pixel(rising, x, 0).r, pixel(rising, x - 1, 0).r) << x;
}

TEST(ToneCurveTable, HandlesDegeneratePoints)
{
    // Entry i of n stands for x = i / (n - 1), so the identity table holds that same fraction.
    auto identity = [](const std::vector<float>& t) {
        for (size_t i = 0; i < t.size(); ++i)
            if (std::fabs(t[i] - float(i) / float(t.size() - 1)) > 1e-6f)
                return false;
        return true;
    };
    EXPECT_TRUE(identity(qv::toneCurveTable({ { 0, 0 }, { 0.25, 0.25 }, { 0.5, 0.5 }, { 0.75, 0.75 }, { 1, 1 } }, 64)));
    // Each point has one coordinate that is not finite, so neither counts and the result equals
    // that of an empty list.
    EXPECT_TRUE(identity(qv::toneCurveTable({ { NAN, 3 }, { 0.5, INFINITY } }, 16)));
    EXPECT_TRUE(identity(qv::toneCurveTable({}, 16)));
    auto t = qv::toneCurveTable({ { 1, 1 }, { 0, 0 }, { 0.5, 0.9 }, { 0.5, 0.5 } }, 3); // unsorted, duplicate x
    // Three entries sample x = 0, 0.5 and 1, so this one falls on the duplicated x and must give
    // 0.5, not 0.9.
    EXPECT_FLOAT_EQ(t[1], 0.5f);
    // Outside the first and last points the curve holds their values, so x = 0 gives 0.2 and x = 1
    // gives 0.8.
    auto flat = qv::toneCurveTable({ { 0.25, 0.2 }, { 0.75, 0.8 } }, 5);
    EXPECT_FLOAT_EQ(flat[0], 0.2f);
    EXPECT_FLOAT_EQ(flat[4], 0.8f);
}

TEST(ToneCurveTable, ReadsTheSplinesOverThePointIndexAsACurveOfX)
{
    // Evenly spaced x keep x straight; y is the natural spline through 0, 1, 0, which is 0.6875 half way between.
    auto hump = qv::toneCurveTable({ { 0, 0 }, { 0.5, 1 }, { 1, 0 } }, 5);
    EXPECT_NEAR(hump[1], 0.6875, 1e-3);
    EXPECT_NEAR(hump[2], 1, 1e-6);
    EXPECT_NEAR(hump[3], 0.6875, 1e-3);
    // Crowded middle points make the x spline run back for a while; y is read where x first gets there, and every
    // value stays a tone.
    auto crowded = qv::toneCurveTable({ { 0, 0 }, { 0.45, 0.1 }, { 0.5, 0.9 }, { 0.55, 0.95 }, { 1, 1 } }, 1025);
    for (float v : crowded)
        ASSERT_TRUE(v >= 0 && v <= 1) << v;
    // Both splines are built from values alone, so their parameter s is the point index, from 0 to
    // 4.
    qv::NaturalCubicSpline xs(std::vector<double> { 0, 0.45, 0.5, 0.55, 1 });
    qv::NaturalCubicSpline ys(std::vector<double> { 0, 0.1, 0.9, 0.95, 1 });
    double s = 0;
    // The walk has to start at 0 and take small steps, because x passes 0.5 more than once. It
    // first gets there near s = 1.29, where y is about 0.32, long before the point at index 2 with
    // its y of 0.9.
    while (xs.value(s) < 0.5)
        s += 1e-5;
    // With 1025 entries, index 512 is x = 512 / 1024, exactly 0.5.
    EXPECT_NEAR(crowded[512], ys.value(s), 2e-3);
    // Above the top: clamped to white.
    auto high = qv::toneCurveTable({ { 0, 0 }, { 0.25, 0.9 }, { 0.5, 1 }, { 0.75, 1 }, { 1, 1 } }, 256);
    // Unclamped, the spline would reach about 1.017 between the second and third points.
    EXPECT_EQ(*std::max_element(high.begin(), high.end()), 1.0f);
}

// The three channels must match exactly after rounding to 8 bits, even for strongly coloured input
// pixels.
TEST(PhotoEffects, GreyLooksAreGrey)
{
    auto input = colourful();
    for (const char* name : { "CIPhotoEffectMono", "CIPhotoEffectNoir", "CIPhotoEffectTonal" }) {
        auto out = render(filtered(name, input));
        ASSERT_TRUE(out) << name;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                RGBA p = pixel(out, x, y);
                ASSERT_TRUE(p.r == p.g && p.g == p.b) << name << " " << x << "," << y;
            }
    }
}

// Fixes only the character of each look, through inequalities between channels or against loose
// limits, so its exact colours can be tuned without touching this test.
TEST(PhotoEffects, ColourLooksHaveTheirCharacter)
{
    auto greys = makeImage(3, 1, [](int x, int) {
        int v = x * 127 + (x == 2);
        return RGBA { v, v, v };
    }); // 0, 127, 255
    auto muted = solid(1, 1, { 150, 110, 90 });
    // Renders the filtered bitmap anew on each call and returns one pixel of its top row.
    auto look
        = [&](const char* name, const CGImageRef& image, int x) { return pixel(render(filtered(name, image)), x, 0); };
    // The gap between the strongest and weakest channel serves as a measure of saturation; the
    // muted colour starts at 150 - 90 = 60.
    auto spread = [](RGBA p) { return std::max({ p.r, p.g, p.b }) - std::min({ p.r, p.g, p.b }); };

    EXPECT_GT(look("CIPhotoEffectInstant", greys, 1).r, look("CIPhotoEffectInstant", greys, 1).b); // warm
    EXPECT_LT(look("CIPhotoEffectProcess", greys, 1).r, look("CIPhotoEffectProcess", greys, 1).b); // cool
    EXPECT_GT(look("CIPhotoEffectTransfer", greys, 1).r, look("CIPhotoEffectTransfer", greys, 1).b); // warm
    EXPECT_GT(look("CIPhotoEffectTransfer", greys, 0).g, 10); // vintage: blacks lifted
    EXPECT_GT(look("CIPhotoEffectFade", greys, 0).g, 20); // faded blacks
    EXPECT_LT(look("CIPhotoEffectFade", greys, 2).g, 245); // and whites
    EXPECT_GT(spread(look("CIPhotoEffectChrome", muted, 0)), spread(pixel(muted, 0, 0))); // more saturated
    EXPECT_LT(spread(look("CIPhotoEffectFade", muted, 0)), spread(pixel(muted, 0, 0)));
}

} // namespace
