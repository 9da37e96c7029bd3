/*
 * Exercises a slider's value rules, its thumb dragging, its image and tint choices, and its
 * drawing. The drag tests share one piece of geometry: a 260-point slider with a 28-point thumb
 * leaves 232 points of travel, so a finger movement of d points changes the value by d / 232 in
 * the default range 0 to 1. A drag has to begin on the thumb, which is why the touches start at a
 * computed thumb centre. Events are counted through an EventLog attached before the gesture.
 */
#include "UIControlTestSupport.h"
#include "support/SyntheticImages.h"

#include "platform/uikit/UISlider.h"

#include <cmath>
#include <limits>

using namespace controls_test;

namespace {

// The field order matters, because the expected results are written as brace lists: minimum,
// maximum, value.
struct Range {
    float minimum, maximum, value;
};

Range rangeOf(const UISlider& s) { return { s.minimumValue(), s.maximumValue(), s.value() }; }

// The pill the tools put their sliders on: 280 x 30 with the slider 10 points in.
std::shared_ptr<UISlider> sliderOnPill(UIView& parent, CGPoint center, CGFloat angle)
{
    // The slider's centre lies at 10 + 130 = 140 along the pill, which is also the pill's centre.
    // Turning the pill about its centre therefore leaves the thumb at value 0.5 exactly on the
    // given point.
    auto pill = std::make_shared<UIView>(CGRectMake(0, 0, 280, 30));
    auto slider = std::make_shared<UISlider>(CGRectMake(10, 0, 260, 30));
    pill->addSubview(slider);
    parent.addSubview(pill);
    pill->setCenter(center);
    pill->setTransform(CGAffineTransformMakeRotation(angle));
    return slider;
}

} // namespace

TEST(UISliderValue, ClampsTheDevicesWay)
{
    using Step = std::function<void(UISlider&)>;
    // The steps run in order on a fresh slider, since the outcome depends on which limit is set
    // first.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Range expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The limit set last wins: it pushes the other limit out of its way, and the value is then
    // clamped into the new range. In the posterize row, a maximum of -2 first gives (-2, -2, -2),
    // a minimum of -10 gives (-10, -2, -2), and the value -4 then fits. Infinity is clamped like a
    // large number, but NaN leaves all three numbers as they were.
    const Case cases[] = {
        { "defaults", {}, { 0, 1, 0 } },
        { "value above the maximum", { [](UISlider& s) { s.setValue(3); } }, { 0, 1, 1 } },
        { "value below the minimum", { [](UISlider& s) { s.setValue(-3); } }, { 0, 1, 0 } },
        { "minimum above the value moves the value",
            { [](UISlider& s) { s.setMaximumValue(10); }, [](UISlider& s) { s.setValue(2); },
                [](UISlider& s) { s.setMinimumValue(5); } },
            { 5, 10, 5 } },
        { "maximum below the value moves the value",
            { [](UISlider& s) { s.setValue(0.8f); }, [](UISlider& s) { s.setMaximumValue(0.5f); } },
            { 0, 0.5f, 0.5f } },
        { "minimum above the maximum raises the maximum", { [](UISlider& s) { s.setMinimumValue(4); } }, { 4, 4, 4 } },
        { "maximum below the minimum lowers the minimum", { [](UISlider& s) { s.setMaximumValue(-2); } },
            { -2, -2, -2 } },
        { "maximum, then minimum, then value (posterize)",
            { [](UISlider& s) { s.setMaximumValue(-2); }, [](UISlider& s) { s.setMinimumValue(-10); },
                [](UISlider& s) { s.setValue(-4); } },
            { -10, -2, -4 } },
        { "not a number is ignored",
            { [](UISlider& s) { s.setValue(0.5f); }, [nan](UISlider& s) { s.setValue(nan); },
                [nan](UISlider& s) { s.setMinimumValue(nan); }, [nan](UISlider& s) { s.setMaximumValue(nan); } },
            { 0, 1, 0.5f } },
        { "infinity clamps", { [](UISlider& s) { s.setValue(std::numeric_limits<float>::infinity()); } }, { 0, 1, 1 } },
    };
    for (auto& c : cases) {
        UISlider slider(CGRectMake(0, 0, 200, 30));
        for (auto& step : c.steps)
            step(slider);
        // The state is read once after the last step, and the row's text names the failing case.
        auto r = rangeOf(slider);
        EXPECT_FLOAT_EQ(r.minimum, c.expected.minimum) << c.what;
        EXPECT_FLOAT_EQ(r.maximum, c.expected.maximum) << c.what;
        EXPECT_FLOAT_EQ(r.value, c.expected.value) << c.what;
    }
}

TEST_F(UIKitTest, ValueSetByCodeSendsNoEvent)
{
    auto slider = std::make_shared<UISlider>(CGRectMake(10, 100, 260, 30));
    window->addSubview(slider);
    EventLog log;
    log.attach(*slider);
    // The limits move the value too: 0.2 rises to 0.5 when the minimum does, and a maximum of 0.6
    // leaves it there. Neither these corrections nor the animated set may send an event.
    slider->setValue(0.7f);
    slider->setValue(0.2f, true);
    slider->setMinimumValue(0.5f);
    slider->setMaximumValue(0.6f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(UIKitTest, ContinuousSliderReportsEveryMoveOthersOnlyAtTheEnd)
{
    for (bool continuous : { true, false }) {
        auto slider = std::make_shared<UISlider>(CGRectMake(10, 100, 260, 30));
        window->addSubview(slider);
        slider->setContinuous(continuous);
        EventLog log;
        log.attach(*slider);
        // Value 0: the thumb's centre is 14 points in, at x = 24 in the window.
        fingers->down(1, { 24, 115 });
        fingers->move(1, { 60, 115 });
        fingers->move(1, { 100, 115 });
        // Read before the finger lifts, to show that the value follows the finger in both modes
        // and that the modes differ only in when they report. Continuous reports the two moves and
        // adds nothing at the lift; the other reports once, at the lift.
        float during = slider->value();
        fingers->up(1);
        // The thumb travels 260 - 28 points for the range 0..1.
        EXPECT_NEAR(slider->value(), 76.0f / 232, 1e-4);
        EXPECT_FLOAT_EQ(during, slider->value());
        EXPECT_EQ(log.count("changed"), continuous ? 2u : 1u);
        // The next round puts a new slider in the same place, so the old one must not stay there
        // to take its touches.
        slider->removeFromSuperview();
    }
}

TEST_F(UIKitTest, TouchOnTheTrackAwayFromTheThumbDoesNotJump)
{
    auto slider = std::make_shared<UISlider>(CGRectMake(10, 100, 260, 30));
    window->addSubview(slider);
    EventLog log;
    log.attach(*slider);
    // The thumb is centred at x = 24, far from this touch. The control still tracks the finger and
    // reports the lift inside, but the 20-point move does not change the value.
    fingers->down(1, { 200, 115 });
    fingers->move(1, { 220, 115 });
    fingers->up(1);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_EQ(log.count("changed"), 0u);
    EXPECT_EQ(log.count("up-inside"), 1u);
}

TEST_F(UIKitTest, GrabbingTheThumbOffCentreKeepsItUnderTheFinger)
{
    auto slider = std::make_shared<UISlider>(CGRectMake(10, 100, 260, 30));
    window->addSubview(slider);
    slider->setValue(0.5f);
    // Thumb centre at 10 + 14 + 116 = 140; grab it 10 points to the right.
    fingers->down(1, { 150, 115 });
    // The 10-point grab offset is kept for the whole drag, so a one-point move adds 1 / 232
    // instead of first centring the thumb on the finger. Moving on to x = 400 runs past the end of
    // the track and stops at 1.
    fingers->move(1, { 151, 115 });
    EXPECT_NEAR(slider->value(), 0.5f + 1.0f / 232, 1e-4);
    fingers->move(1, { 400, 115 });
    EXPECT_FLOAT_EQ(slider->value(), 1);
    fingers->up(1);
}

TEST_F(UIKitTest, UprightSliderOnATurnedPillGrowsUpward)
{
    // The pill turned by -pi/2 stands 30 wide and 280 tall around (100, 300): the slider's minimum is at the
    // bottom. The thumb at value 0.5 is at the pill's centre.
    auto slider = sliderOnPill(*window, { 100, 300 }, -M_PI / 2);
    slider->setValue(0.5f);
    EventLog log;
    log.attach(*slider);
    fingers->down(1, { 100, 300 });
    // Up the screen is along the slider towards its maximum: 58 points of the 232-point travel add
    // 0.25.
    fingers->move(1, { 100, 242 });
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4);
    // Sideways movement is across the slider and changes nothing.
    fingers->move(1, { 110, 242 });
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4);
    fingers->move(1, { 100, 500 });
    EXPECT_FLOAT_EQ(slider->value(), 0);
    fingers->up(1);
    // Counts the move to 0.75 and the move to 0. The sideways move left the value alone and so
    // sent nothing, and neither did the lift.
    EXPECT_EQ(log.count("changed"), 2u);

    // A touch on the upright track away from the thumb does nothing.
    fingers->down(1, { 100, 200 });
    fingers->move(1, { 100, 190 });
    fingers->up(1);
    EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(UIKitTest, CancelledDragOfANonContinuousSliderReportsTheValueItShows)
{
    auto panel = addView(CGRectMake(0, 0, 320, 400));
    auto slider = std::make_shared<UISlider>(CGRectMake(10, 100, 260, 30));
    panel->addSubview(slider);
    slider->setContinuous(false);
    EventLog log;
    log.attach(*slider);
    fingers->down(1, { 24, 115 });
    fingers->move(1, { 60, 115 });
    // A cancel does not restore the value from before the drag. The slider keeps about 36 / 232,
    // and since the moves were not reported, the one "changed" event has to come with the cancel.
    fingers->cancelAll();
    EXPECT_GT(slider->value(), 0);
    EXPECT_EQ(log.count("changed"), 1u);
    EXPECT_EQ(log.count("cancel"), 1u);
}

TEST(UISliderLook, TintsReplaceTheirPartsImages)
{
    // Tints and images for the same part replace one another, so the last call decides. An empty
    // image is not the same as no image: it still counts as set and gives its part no size,
    // whereas a null image means the default look.
    UISlider slider(CGRectMake(0, 0, 200, 34));
    auto empty = std::make_shared<UIImage>();
    // The colour picker's order: tints, then empty track images: the track is invisible, the thumb is the default.
    slider.setMinimumTrackTintColor(UIColor::clearColor());
    slider.setMaximumTrackTintColor(UIColor::clearColor());
    slider.setMinimumTrackImage(empty, UIControlStateNormal);
    slider.setMaximumTrackImage(empty, UIControlStateNormal);
    EXPECT_EQ(slider.currentMinimumTrackImage(), empty);
    EXPECT_EQ(slider.trackRectForBounds(slider.bounds()).size.height, 0);
    // The splash tool's order: empty thumb image, then a thumb tint, which brings the default thumb back.
    slider.setThumbImage(empty, UIControlStateNormal);
    EXPECT_EQ(slider.thumbRectForBounds(slider.bounds(), slider.trackRectForBounds(slider.bounds()), 0).size.width, 0);
    slider.setThumbTintColor(UIColor::whiteColor());
    EXPECT_EQ(slider.currentThumbImage(), nullptr);
    EXPECT_EQ(slider.thumbRectForBounds(slider.bounds(), slider.trackRectForBounds(slider.bounds()), 0).size,
        CGSizeMake(UISlider::kThumbDiameter, UISlider::kThumbDiameter));
}

// A state without its own image uses the one for the normal state. Clearing the normal image
// removes that fallback as well, so the disabled state ends with null.
TEST(UISliderLook, ThumbImagesFallBackToNormal)
{
    UISlider slider;
    auto normal = testimages::filled({ 10, 10 }, UIColor::redColor());
    auto highlighted = testimages::filled({ 12, 12 }, UIColor::greenColor());
    slider.setThumbImage(normal, UIControlStateNormal);
    slider.setThumbImage(highlighted, UIControlStateHighlighted);
    EXPECT_EQ(slider.thumbImageForState(UIControlStateHighlighted), highlighted);
    EXPECT_EQ(slider.thumbImageForState(UIControlStateDisabled), normal);
    EXPECT_EQ(slider.thumbImageForState(UIControlStateSelected), normal);
    slider.setThumbImage(nullptr, UIControlStateNormal);
    EXPECT_EQ(slider.thumbImageForState(UIControlStateDisabled), nullptr);
}

TEST_F(UIKitTest, DefaultSliderDrawsTrackAndThumb)
{
    window->setBackgroundColor(UIColor::blackColor());
    auto slider = std::make_shared<UISlider>(CGRectMake(10, 10, 200, 30));
    window->addSubview(slider);
    slider->setValue(0.25f);
    // Thumb centre: 10 + 14 + 172 / 4 = 67; track rows 24 and 25.
    Screen screen(*window, 240, 60);
    expectPixel(screen.at(30, 24), { 0, 122, 255, 255 }, "minimum track", 12);
    expectPixel(screen.at(180, 24), { 183, 183, 183, 255 }, "maximum track", 12);
    expectPixel(screen.at(67, 25), { 255, 255, 255, 255 }, "thumb over the track", 12);
    // Ten points below the thumb's centre is still inside the 14-point radius of the default knob,
    // but outside a 10-point image. The same pixel later proves that the knob is gone.
    expectPixel(screen.at(67, 35), { 255, 255, 255, 255 }, "thumb body", 12);
    expectPixel(screen.at(180, 15), { 0, 0, 0, 255 }, "above the track", 12);

    // A thumb image replaces the knob; a 10-point thumb travels 190 points: its centre is at 10 + 47.5 + 5.
    slider->setThumbImage(testimages::filled({ 10, 10 }, UIColor::redColor()), UIControlStateNormal);
    // The pixels are taken again after the change. The image covers about x 57.5 to 67.5 and y 20
    // to 30, so (62, 25) lies inside it.
    Screen withImage(*window, 240, 60);
    expectPixel(withImage.at(62, 25), { 255, 0, 0, 255 }, "thumb image", 12);
    expectPixel(withImage.at(67, 35), { 0, 0, 0, 255 }, "no knob", 12);
}
