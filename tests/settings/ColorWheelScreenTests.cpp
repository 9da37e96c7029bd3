// The colour screen on the phone, touched as a person touches it: what the wheel draws, what a tap on it stores, and
// how its sliders answer fingers.
#include "SettingsTestSupport.h"

#include "platform/graphics/UIColor.h"
#include "settings/OVTColorViewController.h"
#include "settings/OVTHexColor.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using Pixel = qv::ScreenImage::Pixel;

::testing::AssertionResult near(const Pixel& pixel, int r, int g, int b, int tolerance = 3)
{
    if (std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance && std::abs(pixel.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << pixel.r << ", " << pixel.g << ", " << pixel.b
                                         << ") is not near (" << r << ", " << g << ", " << b << ")";
}

class ColorWheelScreenTest : public SettingsScreenTest {
protected:
    void openWith(const char* colour)
    {
        Value file = Value::dictionary();
        file.set("NavigationBar", colour);
        writePrefs(file);
        screen = OVTColorViewController::create();
        screen->setTweakDefaults(kPrefsDomain);
        screen->setCellKey("NavigationBar");
        screen->setCallNotification(std::string(kPrefsChanged));
        show(screen);
        takePosts();
        auto rect = driver->visibleRect(*screen->colorPicker());
        ASSERT_TRUE(rect);
        wheel = *rect;
    }
    // A point of the wheel on screen: `radii` of its radius from the centre at `turns` counterclockwise from the
    // right.
    CGPoint at(double turns, double radii) const
    {
        const double radius = std::min(wheel.size.width, wheel.size.height) / 2;
        const double angle = turns * 2 * std::numbers::pi;
        return { CGRectGetMidX(wheel) + radius * radii * std::cos(angle),
            CGRectGetMidY(wheel) - radius * radii * std::sin(angle) };
    }
    Pixel pixelAt(CGPoint point) { return device->renderScreen().pixelAtPoint(point).value_or(Pixel {}); }
    static std::string stored() { return prefs()["NavigationBar"].asString().value_or("<absent>"); }
    CGPoint thumbCentre(const UISlider& slider)
    {
        const CGRect track = slider.trackRectForBounds(slider.bounds());
        const CGRect thumb = slider.thumbRectForBounds(slider.bounds(), track, slider.value());
        auto rect = driver->visibleRect(slider);
        return { rect->origin.x + CGRectGetMidX(thumb), rect->origin.y + CGRectGetMidY(thumb) };
    }

    std::shared_ptr<OVTColorViewController> screen;
    CGRect wheel {};
};

TEST_F(ColorWheelScreenTest, TheWheelDrawsHuesAtItsBrightnessAndATapStoresTheColourUnderTheFinger)
{
    openWith("#FFFFFF");
    struct Probe {
        double turns;
        int r, g, b;
    };
    // Full saturation on the rim, by hue counterclockwise from the right; white in the middle at full brightness.
    const Probe rim[] = { { 0, 255, 0, 0 }, { 1.0 / 6, 255, 255, 0 }, { 1.0 / 3, 0, 255, 0 }, { 0.5, 0, 255, 255 },
        { 2.0 / 3, 0, 0, 255 }, { 5.0 / 6, 255, 0, 255 } };
    for (const auto& probe : rim)
        EXPECT_TRUE(near(pixelAt(at(probe.turns, 0.97)), probe.r, probe.g, probe.b, 12)) << probe.turns;
    EXPECT_TRUE(near(pixelAt(at(0.1, 0.02)), 255, 255, 255, 12));

    struct Tap {
        double turns, radii;
    };
    for (const Tap tap : { Tap { 0.12, 0.6 }, Tap { 0.55, 0.9 }, Tap { 0.8, 0.3 } }) {
        const Pixel shown = pixelAt(at(tap.turns, tap.radii));
        driver->tap(at(tap.turns, tap.radii));
        CGFloat r = 0, g = 0, b = 0, a = 0;
        ASSERT_TRUE(qv::colorFromHexString(stored())->getRed(&r, &g, &b, &a));
        EXPECT_TRUE(near(shown, int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255))))
            << stored();
        EXPECT_EQ(takePosts(), 1) << stored();
    }

    // The whole square is a field until the crop mode keeps only the circle.
    const CGPoint corner { wheel.origin.x + 3, wheel.origin.y + 3 };
    const Pixel square = pixelAt(corner);
    EXPECT_GT(std::max({ square.r, square.g, square.b }) - std::min({ square.r, square.g, square.b }), 200)
        << "fully saturated";
    screen->refreshType();
    device->runUntilIdle();
    EXPECT_FALSE(near(pixelAt(corner), square.r, square.g, square.b, 40));
}

TEST_F(ColorWheelScreenTest, SlidersMoveOnlyFromTheirThumbAndTheWheelFollowsTheBrightness)
{
    openWith("#FF0000");
    auto brightness = screen->brightnessSlider();
    auto rect = driver->visibleRect(*brightness);
    ASSERT_TRUE(rect);
    const CGFloat y = CGRectGetMidY(*rect);
    ASSERT_FLOAT_EQ(brightness->value(), 1);

    // A drag that starts on the track away from the thumb moves nothing and stores nothing; starting near the
    // screen's left edge, it does not swipe the screen away either. Nor does a drag across the wheel.
    driver->drag({ rect->origin.x + 20, y }, { CGRectGetMaxX(*rect) - 60, y }, 0.5);
    EXPECT_FLOAT_EQ(brightness->value(), 1);
    EXPECT_EQ(stored(), "#FF0000");
    EXPECT_EQ(takePosts(), 0);
    EXPECT_EQ(navigation->topViewController(), screen);
    driver->drag(at(0.5, 0.95), at(0, 0.95), 0.5);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(stored().substr(0, 3), "#FF") << "the drag ends on red: " << stored();
    EXPECT_GT(takePosts(), 0);
    screen->colorPicker()->setSelectionColor(UIColor::colorWithRed(1, 0, 0, 1));
    takePosts();

    // From the thumb to the middle: half brightness, stored, and the wheel is drawn at it.
    const CGPoint thumb = thumbCentre(*brightness);
    driver->drag(thumb, { CGRectGetMidX(*rect), y }, 0.5);
    EXPECT_NEAR(brightness->value(), 0.5, 0.02);
    EXPECT_NEAR(screen->colorPicker()->brightness(), brightness->value(), 1e-6);
    EXPECT_EQ(stored().substr(0, 3), "#7F") << stored();
    EXPECT_GT(takePosts(), 0) << "each step of the drag that changed the text";
    EXPECT_TRUE(near(pixelAt(at(1.0 / 3, 0.97)), 0, 128, 0, 12)) << "green on the rim at half brightness";

    // A tap on the wheel right after picks the colour under the finger at that brightness.
    const Pixel shown = pixelAt(at(2.0 / 3, 0.7));
    driver->tap(at(2.0 / 3, 0.7));
    CGFloat r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(qv::colorFromHexString(stored())->getRed(&r, &g, &b, &a));
    EXPECT_TRUE(near(shown, int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255))))
        << stored();
    EXPECT_GT(b, r);
    EXPECT_EQ(takePosts(), 1);
    EXPECT_NEAR(brightness->value(), 0.5, 0.02) << "the brightness stays";
}

} // namespace
