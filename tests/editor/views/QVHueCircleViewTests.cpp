/*
 * Checks the hue wheel: the knob's angle round the centre is the hue, its distance from the centre
 * the brightness, and the ring shows the saturation. The fixture's wheel is 160 points wide, so
 * expected positions are worked out from a centre at (80, 80) and a radius of 64. Points, colours
 * and separate components all end up as one knob position plus a saturation and an alpha, and each
 * accepted change in the counted tests is reported once. A subclass that notes redraw requests
 * shows when the ring is redrawn. Other tests read rendered pixels or use injected touches.
 */
#include "editor/views/QVCircleView.h"
#include "editor/views/QVHueCircleView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/TouchDispatcher.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// For values that are exact but for the rounding of the trigonometry.
constexpr double kEps = 1e-9;

struct Counter : QVHueCircleViewDelegate {
    int calls { 0 };
    void hueCircleViewDidChange(QVHueCircleView&) override { ++calls; }
};

// Remembers whether anything asked for a redraw since the last look.
class WatchedWheel : public QVHueCircleView {
public:
    using QVHueCircleView::QVHueCircleView;
    // Notes the request and passes it on, so the wheel still behaves as it would without the
    // watching.
    void setNeedsDisplay() override
    {
        m_asked = true;
        QVHueCircleView::setNeedsDisplay();
    }
    // Reads and clears the note in one step, so each check covers just the calls made since the
    // one before.
    bool takeAsked() { return std::exchange(m_asked, false); }

private:
    bool m_asked { false };
};

std::array<CGFloat, 4> rgba(const std::shared_ptr<UIColor>& color)
{
    std::array<CGFloat, 4> c {};
    EXPECT_TRUE(color && color->getRed(&c[0], &c[1], &c[2], &c[3]));
    return c;
}

// Premultiplied BGRA at a point of the wheel rendered at scale 1.
std::array<int, 4> pixelAt(QVHueCircleView& view, CGPoint point)
{
    // One pixel per point, so the point serves directly as column and row; it must lie inside the
    // bounds. The context starts clear, which makes places nobody draws on read as four zeros.
    UIGraphicsBeginImageContextWithOptions(view.bounds().size, false, 1);
    view.layer()->renderInContext(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto bgra = image->CGImage()->premultipliedBGRA();
    const uint8_t* p = bgra->data() + (size_t(point.y) * image->CGImage()->width() + size_t(point.x)) * 4;
    return { p[0], p[1], p[2], p[3] };
}

class QVHueCircleViewTest : public ::testing::Test {
protected:
    std::shared_ptr<QVHueCircleView> wheel { QVHueCircleView::create(CGRectMake(0, 0, 160, 160)) };
    std::shared_ptr<Counter> counter { std::make_shared<Counter>() };
    void SetUp() override { wheel->setDelegate(counter); }
    CGPoint knob() const { return wheel->circleView()->center(); }
};

} // namespace

TEST_F(QVHueCircleViewTest, AFreshWheelHasABlackKnobAtTheCentreOfAFortyPercentRing)
{
    // Four tenths of the width of 160, the distance at which brightness reaches 1.
    EXPECT_DOUBLE_EQ(wheel->circleRadius(), 64);
    EXPECT_EQ(knob().x, 80);
    EXPECT_EQ(knob().y, 80);
    EXPECT_EQ(wheel->circleView()->bounds().size.width, 40);
    EXPECT_TRUE(wheel->color()->isEqual(UIColor::blackColor()));
    // The centre has no angle, and the wheel gives 1.0 there, the same as straight to the right.
    EXPECT_DOUBLE_EQ(wheel->hue(), 1.0);
    EXPECT_DOUBLE_EQ(wheel->brightness(), 0);
    EXPECT_EQ(wheel->colorSaturation(), 1.0);
    EXPECT_EQ(wheel->colorAlpha(), 1.0);
}

TEST_F(QVHueCircleViewTest, TheKnobsAngleIsTheHueAndItsDistanceTheBrightness)
{
    struct Case {
        CGPoint touch;
        double hue;
        double brightness;
        CGPoint knob;
    };
    // A touch at (112, 80) is 32 of 64 points from the centre, so its brightness is 0.5. Angles
    // run clockwise, which puts straight down at 0.25. The touch at (-1000, -1000) points up and
    // left, five eighths of a turn, and is pulled in to 64 / √2 = 45.25 points from the centre on
    // both axes.
    const Case cases[] = {
        { { 112, 80 }, 1.0, 0.5, { 112, 80 } }, // right of the centre: 1.0, never 0
        { { 80, 112 }, 0.25, 0.5, { 80, 112 } }, // below (y grows downwards)
        { { 48, 80 }, 0.5, 0.5, { 48, 80 } },
        { { 80, 16 }, 0.75, 1.0, { 80, 16 } }, // on the ring
        { { 80, 80 }, 1.0, 0.0, { 80, 80 } },
        { { 400, 80 }, 1.0, 1.0, { 144, 80 } }, // outside: onto the ring at the touch's angle
        { { -1000, -1000 }, 0.625, 1.0, { 80 - 64 / std::sqrt(2.0), 80 - 64 / std::sqrt(2.0) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.touch.x << "," << c.touch.y);
        wheel->setCircleViewToPoint(c.touch);
        EXPECT_NEAR(wheel->hue(), c.hue, kEps);
        EXPECT_NEAR(wheel->brightness(), c.brightness, kEps);
        // The tolerance above would let a hair more than 1 through, and this does not: a touch
        // outside must never give a brightness beyond the range.
        EXPECT_LE(wheel->brightness(), 1.0);
        EXPECT_NEAR(knob().x, c.knob.x, 1e-6);
        EXPECT_NEAR(knob().y, c.knob.y, 1e-6);
        const auto knobColor = rgba(wheel->color());
        // Touches set hue and brightness alone, so saturation and alpha keep their starting value
        // of 1.
        const auto expected = rgba(UIColor::colorWithHue(c.hue, 1, c.brightness, 1));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(knobColor[i], expected[i], 1e-6);
    }
    EXPECT_EQ(counter->calls, int(std::size(cases)));
}

TEST_F(QVHueCircleViewTest, SetColorPlacesTheKnobFromTheHsbOrWhiteForm)
{
    struct Case {
        const char* name;
        std::shared_ptr<UIColor> color;
        CGPoint knob;
        double saturation;
        double alpha;
    };
    // Grey 0.5 has no hue and is placed as hue 1.0 at half brightness, so the knob is at 80 + 32 =
    // 112. Black goes to the centre with saturation 1, which keeps the ring in full colour instead
    // of turning it white.
    const Case cases[] = {
        { "black keeps a full ring", UIColor::colorWithRed(0, 0, 0, 1), { 80, 80 }, 1.0, 1.0 },
        { "white-form black", UIColor::colorWithWhite(0, 0.5), { 80, 80 }, 1.0, 0.5 },
        { "grey halfway on the right", UIColor::colorWithWhite(0.5, 1), { 112, 80 }, 0.0, 1.0 },
        { "red on the ring", UIColor::colorWithRed(1, 0, 0, 0.25), { 144, 80 }, 1.0, 0.25 },
        { "hue a quarter", UIColor::colorWithHue(0.25, 0.5, 0.5, 1), { 80, 112 }, 0.5, 1.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wheel->setColor(c.color);
        EXPECT_NEAR(knob().x, c.knob.x, 1e-6);
        EXPECT_NEAR(knob().y, c.knob.y, 1e-6);
        EXPECT_NEAR(wheel->colorSaturation(), c.saturation, 1e-6);
        EXPECT_NEAR(wheel->colorAlpha(), c.alpha, 1e-6);
        const auto shown = rgba(wheel->color());
        const auto given = rgba(c.color);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(shown[i], given[i], 1e-6);
    }
    EXPECT_EQ(counter->calls, int(std::size(cases)));
}

TEST_F(QVHueCircleViewTest, AColourWithoutHsbOrWhiteFormChangesNothingButRedraws)
{
    // A wheel of its own, but reporting to the fixture's counter.
    auto watched = std::make_shared<WatchedWheel>(CGRectMake(0, 0, 100, 100));
    watched->setDelegate(counter);
    watched->setColor(UIColor::colorWithHue(0.5, 0.5, 0.5, 0.5));
    const CGPoint before = watched->circleView()->center();
    const auto color = watched->color();
    // Setting up has already reported and asked for a redraw, so both records are cleared before
    // the calls under test.
    counter->calls = 0;
    watched->takeAsked();

    const std::shared_ptr<UIColor> unreadable[]
        = { UIColor::colorWithPatternImage(std::make_shared<UIImage>()), nullptr };
    for (const auto& c : unreadable) {
        watched->setColor(c);
        // A redraw is asked for even though the colour is refused, while knob, colour object and
        // report count stay as they were.
        EXPECT_TRUE(watched->takeAsked());
        EXPECT_EQ(watched->circleView()->center().x, before.x);
        EXPECT_EQ(watched->circleView()->center().y, before.y);
        EXPECT_EQ(watched->color(), color);
        EXPECT_EQ(watched->colorSaturation(), 0.5);
        EXPECT_EQ(counter->calls, 0);
    }
}

TEST_F(QVHueCircleViewTest, TheRingRedrawsForSaturationOnlyNeverForAKnobMove)
{
    auto watched = std::make_shared<WatchedWheel>(CGRectMake(0, 0, 100, 100));
    // Clears requests made while the wheel was being built.
    watched->takeAsked();
    watched->setCircleViewToPoint({ 10, 10 });
    watched->setColorAlpha(0.5);
    EXPECT_TRUE(watched->takeAsked()) << "alpha and saturation setters always ask";
    // Hue, brightness and alpha all change here, but the saturation was 1 already and the ring
    // depends on none of the others.
    watched->setColorWithHue(0.3, 1.0, 0.7, 1.0);
    EXPECT_FALSE(watched->takeAsked()) << "same saturation: the ring is unchanged";
    // A new saturation from a call must not leave the ring showing the old one.
    watched->setColorWithHue(0.3, 0.2, 0.7, 1.0);
    EXPECT_TRUE(watched->takeAsked());
    // The ring's radius follows the size, from 40 to 48 points, so a new frame needs a new
    // drawing.
    watched->setFrame(CGRectMake(0, 0, 120, 120));
    EXPECT_TRUE(watched->takeAsked());
}

TEST_F(QVHueCircleViewTest, AlphaChangesTheKnobsColourButNotItsPlace)
{
    wheel->setColorWithHue(0.25, 1, 1, 1);
    const CGPoint before = knob();
    counter->calls = 0;
    wheel->setColorAlpha(0.3);
    EXPECT_EQ(knob().x, before.x);
    EXPECT_EQ(knob().y, before.y);
    EXPECT_NEAR(rgba(wheel->color())[3], 0.3, 1e-6);
    EXPECT_EQ(counter->calls, 1);
}

TEST_F(QVHueCircleViewTest, NonFiniteOrOutOfRangeInputKeepsTheKnobOnTheWheel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double h, s, b, a;
        double brightness, saturation, alpha;
    };
    // Values beyond the range go to its nearest end: brightness 5 becomes 1 and alpha -1 becomes
    // 0. NaN brightness and alpha become 0. Where brightness ends at 0 the saturation is 1, as for
    // black.
    const Case cases[] = {
        { nan, nan, nan, nan, 0, 1, 0 },
        { inf, -inf, 5, 2, 1, 0, 1 },
        { 0.5, 3, -2, -1, 0, 1, 0 },
    };
    for (const auto& c : cases) {
        wheel->setColorWithHue(c.h, c.s, c.b, c.a);
        EXPECT_TRUE(std::isfinite(knob().x) && std::isfinite(knob().y));
        EXPECT_NEAR(wheel->brightness(), c.brightness, 1e-9);
        EXPECT_EQ(wheel->colorSaturation(), c.saturation);
        EXPECT_EQ(wheel->colorAlpha(), c.alpha);
    }
    const CGPoint before = knob();
    counter->calls = 0;
    // One bad coordinate is enough for the whole point to be ignored, with no move and no report.
    wheel->setCircleViewToPoint({ nan, 10 });
    wheel->setCircleViewToPoint({ 10, inf });
    EXPECT_EQ(knob().x, before.x);
    EXPECT_EQ(counter->calls, 0);

    // With no size the radius is 0, and distance over radius has no meaning. Brightness must read
    // 0, which NaN would not equal.
    auto empty = QVHueCircleView::create(CGRectZero);
    empty->setCircleViewToPoint({ 30, 40 });
    empty->setColorWithHue(0.5, 0.5, 1, 1);
    EXPECT_EQ(empty->brightness(), 0);
    EXPECT_EQ(empty->circleRadius(), 0);
}

TEST_F(QVHueCircleViewTest, TheRingRunsClockwiseFromRedAndShowsTheSaturation)
{
    // Ring at radius 64, 6.4 wide; the knob sits at the centre, out of the way.
    struct Case {
        CGPoint point;
        std::array<int, 4> bgra;
    };
    // Channels are blue, green, red, alpha: hue 0.25 is half red and full green, hence 0, 255,
    // 127. The ring covers distances of 60.8 to 67.2 and the knob reaches 20, so the point 40
    // below the centre lies in the clear gap between them.
    const Case full[] = {
        { { 144, 80 }, { 0, 0, 255, 255 } }, // right: red
        { { 80, 144 }, { 0, 255, 127, 255 } }, // below: hue 0.25
        { { 16, 80 }, { 255, 255, 0, 255 } }, // left: cyan
        { { 80, 80 + 40 }, { 0, 0, 0, 0 } }, // inside the ring
    };
    for (const auto& c : full) {
        const auto p = pixelAt(*wheel, c.point);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p[i], c.bgra[i], 6) << c.point.x << "," << c.point.y << " channel " << i;
    }
    // The ring turns white although the knob sits at brightness 0, so it is drawn at full
    // brightness wherever the knob is.
    wheel->setColorSaturation(0);
    const auto white = pixelAt(*wheel, { 144, 80 });
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(white[i], 255);
}

TEST(QVHueCircleViewTouches, TapsAndKnobDragsMoveTheKnobAndStayInsideTheRing)
{
    // Clears what other tests left on the shared main run loop and puts it on a hand-driven clock.
    qv::RunLoop::main().reset();
    qv::RunLoop::main().useManualClock(100);
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto fingers = std::make_unique<qv::TouchInjector>(window);
    auto wheel = QVHueCircleView::create(CGRectMake(0, 0, 160, 160));
    // Moved within the window, which puts the wheel's centre at (100, 180) in window points.
    wheel->setFrame(CGRectMake(20, 100, 160, 160));
    window->addSubview(wheel);

    // Lands 32 points below the centre, so a quarter turn at half brightness.
    fingers->tap({ 20 + 80, 100 + 80 + 32 });
    EXPECT_NEAR(wheel->hue(), 0.25, 1e-6);
    EXPECT_NEAR(wheel->brightness(), 0.5, 1e-6);

    // Grab the knob and drag it far out to the right: it stops on the ring.
    fingers->down(1, { 100, 212 });
    // Runs along the height of the centre to x = 300, which is 200 points to its right and outside
    // the wheel's own edge at 180. The drag must still be followed there, and the knob stops at 80
    // + 64 = 144 in the wheel's points.
    for (int x = 100; x <= 300; x += 20)
        fingers->move(1, { CGFloat(x), 180 });
    fingers->up(1);
    EXPECT_NEAR(wheel->hue(), 1.0, 1e-6);
    EXPECT_NEAR(wheel->brightness(), 1.0, 1e-9);
    EXPECT_NEAR(wheel->circleView()->center().x, 144, 1e-6);

    // The injector was built on the window and goes before it; resetting the loop last leaves no
    // manual clock for later tests.
    fingers.reset();
    window.reset();
    qv::RunLoop::main().reset();
}
