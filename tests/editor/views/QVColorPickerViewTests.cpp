/*
 * Drives the colour picker through its public calls, through slider events and through an injected
 * finger, then checks what it shows, draws and reports. The fixture builds a picker 160 points
 * high and attaches a recorder that keeps the reported colours in order. Sliders, wheel, knob and
 * reported colour describe one state, so many tests change one of them and read the others. Tests
 * that count reports empty the recorder first, because setting a colour from code is reported as
 * well. The touch test builds its own window and runs on the shared main run loop, which it resets
 * before and after.
 */
#include "editor/views/QVCircleView.h"
#include "editor/views/QVColorPickerView.h"
#include "editor/views/QVHueCircleView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/TouchDispatcher.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Keeps the pointers it is handed rather than colour values, so a test can check that the reported
// object is the very one the picker holds.
struct Recorder : QVColorPickerViewDelegate {
    std::vector<std::shared_ptr<UIColor>> colors;
    void colorPickerViewColorDidChange(QVColorPickerView&, const std::shared_ptr<UIColor>& color) override
    {
        colors.push_back(color);
    }
};

// A null or unreadable colour fails the test here but is not dereferenced; the caller still gets
// an array back and carries on.
std::array<CGFloat, 4> rgba(const std::shared_ptr<UIColor>& color)
{
    std::array<CGFloat, 4> c {};
    EXPECT_TRUE(color && color->getRed(&c[0], &c[1], &c[2], &c[3]));
    return c;
}

// Premultiplied BGRA at a point given in the image's points.
std::array<int, 4> pixelAt(const std::shared_ptr<UIImage>& image, CGFloat x, CGFloat y)
{
    const auto& cg = image->CGImage();
    // Pixels per point come from the image itself. In an image 144 points wide with 288 pixels
    // across, x = 5.5 falls in column 11. The point must lie inside the image, as the index below
    // is not checked.
    const CGFloat scale = cg->width() / image->size().width;
    auto bgra = cg->premultipliedBGRA();
    const uint8_t* p = bgra->data() + (size_t(y * scale) * cg->width() + size_t(x * scale)) * 4;
    return { p[0], p[1], p[2], p[3] };
}

// Channels are compared in the order blue, green, red, alpha. The tolerance of 8 out of 255 leaves
// room for rounding and for gradients sampled slightly off their end.
void expectPixel(const std::array<int, 4>& actual, const std::array<int, 4>& expected, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 8) << what << " channel " << i;
}

class QVColorPickerViewTest : public ::testing::Test {
protected:
    // The width passed in is 0 because the picker works out its own from the height, adding 90:
    // 160 gives 250, 180 gives 270 and 0 gives 90.
    std::shared_ptr<QVColorPickerView> picker { QVColorPickerView::create(CGRectMake(0, 0, 0, 160)) };
    std::shared_ptr<Recorder> recorder { std::make_shared<Recorder>() };
    void SetUp() override { picker->setDelegate(recorder); }
    CGPoint knob() const { return picker->hueCircle()->circleView()->center(); }
};

} // namespace

TEST_F(QVColorPickerViewTest, APickerLaysItselfOutFromItsHeight)
{
    EXPECT_EQ(picker->frame().size.width, 250);
    EXPECT_EQ(picker->frame().size.height, 160);
    ASSERT_EQ(picker->subviews().size(), 3u);
    EXPECT_EQ(picker->hueCircle()->frame().size.width, 160);
    EXPECT_EQ(picker->hueCircle()->circleRadius(), 64);
    // The wheel takes the first 160 points across, so the slider centres lie 20 and 60 points to
    // the right of it.
    const std::pair<std::shared_ptr<UISlider>, CGFloat> sliders[]
        = { { picker->saturationSlider(), 180 }, { picker->alphaSlider(), 220 } };
    for (const auto& [slider, x] : sliders) {
        EXPECT_EQ(slider->center().x, x);
        EXPECT_EQ(slider->center().y, 80);
        // The frame is compared with a tolerance, unlike the centres, since the slider stands
        // upright while its track image is 144 wide and 34 high.
        EXPECT_NEAR(slider->frame().size.width, 34, 1e-9) << "upright";
        EXPECT_NEAR(slider->frame().size.height, 144, 1e-9);
        EXPECT_EQ(slider->value(), 1.0f);
        EXPECT_EQ(slider->minimumValue(), 0.0f);
        EXPECT_EQ(slider->maximumValue(), 1.0f);
        ASSERT_TRUE(slider->backgroundColor());
        EXPECT_TRUE(slider->backgroundColor()->patternImage());
    }
    EXPECT_TRUE(picker->color()->isEqual(UIColor::blackColor()));

    auto standard = QVColorPickerView::create();
    EXPECT_EQ(standard->frame().size.width, 270);
    EXPECT_EQ(standard->frame().size.height, 180);

    // Laying out again would stack a second set of controls.
    picker->customeInit();
    picker->awakeFromNib();
    EXPECT_EQ(picker->subviews().size(), 3u);
}

TEST_F(QVColorPickerViewTest, SetColorMovesSlidersAndKnobAndReportsTheColour)
{
    struct Case {
        const char* name;
        std::shared_ptr<UIColor> color;
        float saturationSlider;
        float alphaSlider;
        double hue;
        double brightness;
    };
    // Red, black and the greys all expect hue 1.0, since the wheel gives 1.0 and not 0 for that
    // direction. Black has no saturation of its own and puts the slider at 1, while a grey puts it
    // at 0.
    const Case cases[] = {
        { "black sets the saturation to the top", UIColor::colorWithRed(0, 0, 0, 1), 1.0f, 1.0f, 1.0, 0.0 },
        { "white-form black", UIColor::colorWithWhite(0, 0.4), 1.0f, 0.4f, 1.0, 0.0 },
        { "grey", UIColor::colorWithWhite(0.5, 1), 0.0f, 1.0f, 1.0, 0.5 },
        { "half-clear red", UIColor::colorWithRed(1, 0, 0, 0.5), 1.0f, 0.5f, 1.0, 1.0 },
        { "muted blue", UIColor::colorWithHue(2.0 / 3, 0.25, 0.75, 0.8), 0.25f, 0.8f, 2.0 / 3, 0.75 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->colors.clear();
        picker->setColor(c.color);
        EXPECT_NEAR(picker->saturationComponent(), c.saturationSlider, 1e-6);
        EXPECT_NEAR(picker->alphaComponent(), c.alphaSlider, 1e-6);
        EXPECT_NEAR(picker->hueComponent(), c.hue, 1e-6);
        EXPECT_NEAR(picker->brightnessComponent(), c.brightness, 1e-6);
        // The wheel keeps its own saturation, which must follow the slider or the ring would show
        // a different colour from the track.
        EXPECT_NEAR(picker->hueCircle()->colorSaturation(), c.saturationSlider, 1e-6);
        // Setting a colour touches both sliders and the wheel, yet the owner must hear of it once,
        // not once per part.
        ASSERT_EQ(recorder->colors.size(), 1u) << "a call of the owner's own is reported too";
        EXPECT_EQ(recorder->colors[0], picker->color());
        const auto shown = rgba(picker->color());
        const auto given = rgba(c.color);
        // The colour is read back through the knob's position and the sliders, so it is compared
        // with a tolerance.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(shown[i], given[i], 1e-6);
    }

    recorder->colors.clear();
    // Brightness 0 puts the knob at the centre, so hue 0.5 leaves no trace in its x of 80. The
    // saturation of 0.3 gives way to 1, and the alpha of 0.6 is kept.
    picker->setColorWithHue(0.5, 0.3, 0, 0.6);
    EXPECT_EQ(picker->saturationComponent(), 1.0) << "brightness 0";
    EXPECT_NEAR(picker->alphaComponent(), 0.6, 1e-6);
    EXPECT_EQ(knob().x, 80);
    EXPECT_EQ(recorder->colors.size(), 1u);
}

TEST_F(QVColorPickerViewTest, AnUnreadableColourChangesNothingAndReportsNothing)
{
    // Halves differ from the starting values of 1, so a fall back to the defaults would show up
    // below.
    picker->setColorWithHue(0.25, 0.5, 0.5, 0.5);
    const auto color = picker->color();
    recorder->colors.clear();
    const std::shared_ptr<UIColor> unreadable[]
        = { UIColor::colorWithPatternImage(std::make_shared<UIImage>()), nullptr };
    for (const auto& c : unreadable) {
        picker->setColor(c);
        // Compares pointers: the picker must keep the same colour object, not build an equal one.
        EXPECT_EQ(picker->color(), color);
        EXPECT_NEAR(picker->saturationComponent(), 0.5, 1e-6);
        EXPECT_NEAR(picker->alphaComponent(), 0.5, 1e-6);
        EXPECT_TRUE(recorder->colors.empty());
    }
}

TEST_F(QVColorPickerViewTest, SlidersChangeTheColourButNeverMoveTheKnob)
{
    picker->setColorWithHue(0.25, 1, 1, 1);
    const CGPoint before = knob();
    // Held so that the redraw can be seen as a change of object further down.
    const auto alphaTrack = picker->alphaSlider()->backgroundColor();
    recorder->colors.clear();

    // The value is set from code and the event sent by hand, as a finger's move would do. The two
    // calls together must give a single report.
    picker->alphaSlider()->setValue(0.25f);
    picker->alphaSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(knob().x, before.x);
    EXPECT_EQ(knob().y, before.y);
    ASSERT_EQ(recorder->colors.size(), 1u);
    EXPECT_NEAR(rgba(recorder->colors[0])[3], 0.25, 1e-6);
    // The knob's own colour is the object that was reported, so the two cannot drift apart.
    EXPECT_EQ(recorder->colors[0], picker->hueCircle()->circleView()->color());
    EXPECT_NE(picker->alphaSlider()->backgroundColor(), alphaTrack) << "the alpha track is redrawn";

    // Saturation 0 at brightness 1 is white, and the alpha of 0.25 from the step before must
    // survive. That makes the expected colour (1, 1, 1, 0.25).
    picker->saturationSlider()->setValue(0.0f);
    picker->saturationSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(knob().x, before.x);
    ASSERT_EQ(recorder->colors.size(), 2u);
    const auto grey = rgba(recorder->colors[1]);
    EXPECT_NEAR(grey[0], 1, 1e-6);
    EXPECT_NEAR(grey[1], 1, 1e-6);
    EXPECT_NEAR(grey[2], 1, 1e-6);
    EXPECT_NEAR(grey[3], 0.25, 1e-6);
}

TEST_F(QVColorPickerViewTest, TracksRunFromWhiteToTheHueAndFromClearToTheColour)
{
    picker->setColorWithHue(0, 0.5, 1, 1); // red wheel position, half saturation
    auto saturation = picker->saturationSliderBackground();
    ASSERT_TRUE(saturation);
    // The image lies on its side, 144 by 34, while the upright slider's frame is 34 by 144. Its x
    // therefore runs along the track.
    EXPECT_EQ(saturation->size().width, 144);
    EXPECT_EQ(saturation->size().height, 34);
    expectPixel(pixelAt(saturation, 5.5, 17), { 255, 255, 255, 255 }, "white at the start");
    expectPixel(pixelAt(saturation, 137, 17), { 0, 0, 255, 255 }, "full red at the end, whatever the saturation");
    expectPixel(pixelAt(saturation, 70, 5), { 0, 0, 0, 0 }, "outside the bar");
    expectPixel(pixelAt(saturation, 1, 17), { 0, 0, 0, 0 }, "before the rounded end");

    auto alpha = picker->alphaSliderBackground();
    ASSERT_TRUE(alpha);
    // The colour is (1, 0.5, 0.5): opaque at the end, about a tenth opaque at x = 17.5 over the light squares,
    // which stand in staggered rows (odd squares on the upper row).
    expectPixel(pixelAt(alpha, 137, 17.5), { 128, 128, 255, 255 }, "the opaque colour at the end");
    // At about a tenth opaque, a light square of roughly 230 gives 230 × 0.9 + 25 = 232 in red and
    // 230 × 0.9 + 13 = 220 in green and blue. Five points lower there is no square, which leaves
    // the premultiplied colour itself: 25 in red and alpha, 12 in the others.
    expectPixel(pixelAt(alpha, 17.5, 14.5), { 220, 220, 232, 255 }, "a light square under a faint colour");
    expectPixel(pixelAt(alpha, 17.5, 19.5), { 12, 12, 25, 25 }, "the faint colour alone below it");
    expectPixel(pixelAt(alpha, 22.5, 19.5), { 219, 219, 232, 255 }, "the next square, on the lower row");
}

TEST_F(QVColorPickerViewTest, DegeneratePickersAndAGoneDelegateDoNotCrash)
{
    // With no height there is no track to draw, so both images are null. Setting a colour must
    // still be accepted.
    auto flat = QVColorPickerView::create(CGRectMake(0, 0, 0, 0));
    EXPECT_FALSE(flat->saturationSliderBackground());
    EXPECT_FALSE(flat->alphaSliderBackground());
    flat->setColor(UIColor::redColor());
    EXPECT_EQ(flat->frame().size.width, 90);

    // A picker that was never laid out answers like nil.
    QVColorPickerView bare(CGRectMake(0, 0, 0, 100));
    bare.awakeFromNib();
    bare.setColor(UIColor::redColor());
    EXPECT_FALSE(bare.color());
    EXPECT_EQ(bare.hueComponent(), 0);

    // Drops the fixture's hold on the recorder before the next change, which must still reach the
    // wheel: blue reads back as hue 2/3.
    recorder.reset();
    picker->setColor(UIColor::blueColor());
    EXPECT_NEAR(picker->hueComponent(), 2.0 / 3, 1e-6);
}

TEST(QVColorPickerViewRuntime, ThePickerAndItsWheelAreRuntimeClasses)
{
    // Registration comes first because the lookups below go by name. The wheel is registered with
    // a leading underscore that its C++ name lacks.
    qvRegisterColorPickerViewClasses();
    auto& runtime = ObjCRuntime::shared();
    ASSERT_TRUE(runtime.classNamed("QVColorPickerView"));
    EXPECT_EQ(runtime.classNamed("QVColorPickerView"), QVColorPickerView::staticClass());
    EXPECT_EQ(runtime.classNamed("_QVHueCircleView"), QVHueCircleView::staticClass());
    auto picker = QVColorPickerView::create();
    EXPECT_TRUE(picker->conformsToProtocol("_QVHueCircleViewDelegate"));
    EXPECT_TRUE(picker->isKindOfClass(UIView::staticClass()));
}

TEST_F(QVColorPickerViewTest, ThePickerDrawsItsRingKnobAndTracks)
{
    picker->setColorWithHue(0.6, 0.8, 0.7, 0.6);
    // Two pixels per point and not opaque; the pixel helper finds the scale from the image.
    UIGraphicsBeginImageContextWithOptions(picker->bounds().size, false, 2);
    auto context = UIGraphicsGetCurrentContext();
    // An opaque grey goes under the picker so that the see-through knob blends with a known
    // colour.
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite(0.3, 1)->CGColor());
    CGContextFillRect(context, picker->bounds());
    picker->layer()->renderInContext(context);
    auto shot = UIGraphicsGetImageFromCurrentImageContext();
    // The context is closed before the assertion, which could otherwise return early and leave it
    // current for later tests.
    UIGraphicsEndImageContext();
    ASSERT_TRUE(shot);
    // The knob is drawn in the colour it reports, here at 60 % over the grey ground.
    const CGPoint k = knob();
    const auto shown = rgba(picker->color());
    const auto p = pixelAt(shot, k.x, k.y);
    // The grey that shows through the knob: 0.3 × (1 − 0.6) = 0.12. Blue is 0.7 at this hue, so
    // its channel becomes (0.7 × 0.6 + 0.12) × 255, rounded to 138.
    const double ground = 0.3 * (1 - shown[3]);
    expectPixel(p,
        { int((shown[2] * shown[3] + ground) * 255 + 0.5), int((shown[1] * shown[3] + ground) * 255 + 0.5),
            int((shown[0] * shown[3] + ground) * 255 + 0.5), 255 },
        "knob");
    // The picture is written only when the variable names a folder. The folder must exist already,
    // as the stream creates the file but no directories.
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"); folder && *folder) {
        auto png = UIImagePNGRepresentation(shot);
        ASSERT_TRUE(png);
        std::ofstream((std::filesystem::path(folder) / "colorpicker.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
}

TEST(QVColorPickerViewTouches, AFingerDraggingAnUprightSliderDownClearsTheColour)
{
    // The main run loop is shared by the whole process, so leftovers are cleared and a hand-driven
    // clock is set before the window appears.
    qv::RunLoop::main().reset();
    qv::RunLoop::main().useManualClock(100);
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto fingers = std::make_unique<qv::TouchInjector>(window);
    auto picker = QVColorPickerView::create(CGRectMake(0, 0, 0, 160));
    // Moves the picker into the window and keeps the width it worked out for itself, which the
    // thumb's position below relies on.
    picker->setFrame(CGRectMake(10, 200, picker->frame().size.width, 160));
    window->addSubview(picker);
    auto recorder = std::make_shared<Recorder>();
    picker->setDelegate(recorder);
    picker->setColor(UIColor::redColor());
    recorder->colors.clear();

    // The alpha thumb starts at the top (value 1); drag it to the bottom of the track.
    const CGPoint thumb = CGPointMake(10 + 220, 200 + 80 - 72 + 14);
    fingers->down(1, thumb);
    // Ten moves of 20 points end at y = 422, well past the track's end at 352, so the value must
    // stop at exactly 0.
    for (int step = 1; step <= 10; ++step)
        fingers->move(1, CGPointMake(thumb.x, thumb.y + 20 * step));
    fingers->up(1);
    EXPECT_EQ(picker->alphaComponent(), 0.0);
    ASSERT_FALSE(recorder->colors.empty());
    EXPECT_EQ(rgba(recorder->colors.back())[3], 0.0);
    EXPECT_NEAR(picker->hueComponent(), 1.0, 1e-6) << "the knob stays on red";

    // Taken down in the reverse order of making: the injector was built on the window, so it goes
    // first, and the run loop is reset last.
    fingers.reset();
    window.reset();
    qv::RunLoop::main().reset();
}
