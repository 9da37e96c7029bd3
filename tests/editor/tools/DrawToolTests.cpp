// The draw tool: colour mapping and track, the eraser's effect on the preview, the overlay and its composition, and
// the tool on the simulated phone.

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/tools/draw/QVDrawTool.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"

#include "SplashToolScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using testimages::RGBA;

// Below 0.3 the white level is value / 0.3, so 0.15 gives 0.5. From 0.3 up to 1/3 it stays white.
// From 1/3 on, the expected hue fits (value - 1/3) / 1.05: 0.5 gives 0.15873 and 1 gives 0.63492.
TEST(DrawToolColour, SliderValuesMapToGreysThenHues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value;
        bool grey;
        CGFloat level; // white level for greys, hue otherwise
    };
    // The last three rows cover bad input: NaN and negative values end up black like 0, and 7
    // gives the same hue as 1.
    for (const Case c : { Case { 0, true, 0 }, Case { 0.15, true, 0.5 }, Case { 0.3, true, 1 }, Case { 0.32, true, 1 },
             Case { 1.0 / 3, false, 0 }, Case { 0.5, false, 0.15873 }, Case { 1, false, 0.63492 },
             Case { nan, true, 0 }, Case { -2, true, 0 }, Case { 7, false, 0.63492 } }) {
        auto color = QVDrawTool::colorForValue(c.value);
        ASSERT_TRUE(color) << c.value;
        CGFloat a = 0;
        if (c.grey) {
            // The outputs start outside or at the wrong end of their range, so a getter that
            // reports success without writing them still fails the checks.
            CGFloat white = -1;
            ASSERT_TRUE(color->getWhite(&white, &a)) << c.value;
            EXPECT_NEAR(white, c.level, 1e-4) << c.value;
        } else {
            CGFloat hue = -1, saturation = 0, brightness = 0;
            ASSERT_TRUE(color->getHue(&hue, &saturation, &brightness, &a)) << c.value;
            EXPECT_NEAR(hue, c.level, 1e-4) << c.value;
            EXPECT_EQ(saturation, 1);
            EXPECT_EQ(brightness, 1);
        }
        EXPECT_EQ(a, 1);
    }
}

TEST(DrawComposition, OverlayIsStretchedOverThePhotoAndNoOverlayChangesNothing)
{
    // The overlay is 320 points wide and the photo 1280, so overlay points are stretched by 4: the
    // bar at 100 to 110 lands on photo columns 400 to 440.
    auto photo = testimages::solid(1280, 960, RGBA { 40, 160, 40, 255 });
    // The false makes the context non-opaque, so what is not painted stays transparent. Scale 2
    // gives the overlay 640 x 480 pixels, which checks that composition goes by the target size
    // and not by matching pixels.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(320, 240), false, 2);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(100, 0, 10, 240));
    // The image has to be taken while the context is still current, before the matching end call.
    auto overlay = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();

    auto result = QVDrawTool::composedImage(photo, overlay, photo->size());
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 1280u);
    EXPECT_EQ(testimages::at(result, 420, 100), (RGBA { 255, 0, 0, 255 }));
    // Columns 396 and 444 lie four pixels outside the bar, far enough that smoothing at its
    // stretched edges does not reach them.
    EXPECT_EQ(testimages::at(result, 396, 100), (RGBA { 40, 160, 40, 255 })) << "transparent overlay shows the photo";
    EXPECT_EQ(testimages::at(result, 444, 100), (RGBA { 40, 160, 40, 255 }));

    auto plain = QVDrawTool::composedImage(photo, nullptr, photo->size());
    ASSERT_TRUE(plain);
    // The buffers are compared byte for byte, so even a rounding difference from redrawing the
    // photo would fail.
    EXPECT_EQ(*plain->CGImage()->premultipliedBGRA(), *photo->CGImage()->premultipliedBGRA());
    EXPECT_FALSE(QVDrawTool::composedImage(nullptr, overlay, photo->size()));
    EXPECT_FALSE(QVDrawTool::composedImage(photo, overlay, CGSizeZero));
}

// The tool is never attached to an editor and the handlers get null senders. Most of the calls
// pass simply by returning; only the track and the built image have a result to check, and both
// must be empty.
TEST(DrawTool, WithoutAnEditorEveryEntryPointIsHarmless)
{
    auto tool = std::make_shared<QVDrawTool>();
    tool->setup();
    tool->drawLine(CGPointZero, CGPointMake(5, 5));
    tool->drawingViewDidPan(nullptr);
    tool->strokePreviewDidTap(nullptr);
    tool->colorSliderDidChange(nullptr);
    tool->widthSliderDidChange(nullptr);
    EXPECT_FALSE(tool->colorSliderBackground());
    EXPECT_FALSE(tool->buildImage());
    tool->cleanup();
}

// Opens the draw tool through the simulated phone's interface, so its tests go through the same
// menu, views and gestures as a user would.
class DrawScreen : public painttest::PaintScreen {
protected:
    std::shared_ptr<QVDrawTool> openDraw()
    {
        auto tool = openTool<QVDrawTool>("Draw");
        // A gtest ASSERT cannot be used in a function that returns a value, so callers assert the
        // returned tool again before using it.
        EXPECT_TRUE(tool);
        return tool;
    }
    // Reads the overlay at a point in layer coordinates, multiplying by the image's scale to find
    // the pixel. The overlay must exist, so a stroke has to be drawn first.
    static RGBA overlayAt(const QVDrawTool& tool, CGPoint point)
    {
        auto overlay = tool.drawingView()->image();
        const CGFloat scale = overlay->scale();
        return testimages::at(overlay, size_t(point.x * scale), size_t(point.y * scale));
    }
    static void moveSlider(UISlider& slider, float value)
    {
        // Setting a value from code does not count as a user's change, as in UIKit, so the event
        // is sent by hand to run the tool's handler.
        slider.setValue(value);
        slider.sendActionsForControlEvents(UIControlEventValueChanged);
    }
};

TEST_F(DrawScreen, AFreshToolDrawsBlackWithASixAndAHalfPointBrush)
{
    auto tool = openDraw();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->colorSlider()->frame(), CGRectMake(10, 5, 230, 34));
    EXPECT_EQ(tool->widthSlider()->frame(), CGRectMake(10, 44, 230, 34));
    EXPECT_EQ(tool->strokePreview()->center(), CGPointMake(285, 40));
    CGFloat white = -1, alpha = 0;
    ASSERT_TRUE(tool->strokeColor()->getWhite(&white, &alpha));
    EXPECT_EQ(white, 0);
    EXPECT_NEAR(tool->brushWidth(), 6.5, 1e-5);
    EXPECT_FALSE(tool->drawingView()->image()) << "no overlay before the first stroke";
    // With the scroll view's pan needing two fingers, a one-finger drag is left for drawing.
    EXPECT_EQ(editor->scrollView()->panGestureRecognizer()->minimumNumberOfTouches(), 2u);

    // The colour track: black at its start, white at 0.3, blue-ish at its end, nothing outside the rounded band.
    auto track = tool->colorSliderBackground();
    ASSERT_TRUE(track);
    // The sampled row is 12 + 2.5 = 14.5 points down, inside the band.
    const CGFloat s = track->scale(), W = 230, y = (34 - 10) / 2 + 2.5;
    auto px = [&](CGFloat x, CGFloat yy) { return testimages::at(track, size_t(x * s), size_t(yy * s)); };
    const auto start = px(5.5, y);
    EXPECT_LT(std::max({ start[0], start[1], start[2] }), 12);
    EXPECT_EQ(start[3], 255);
    // Slider values run over the 220 points between the 5-point ends, so 0.3 is found at 5 + 66 =
    // 71.
    const auto white03 = px(5 + 0.3 * (W - 10), y);
    EXPECT_GT(white03[0], 240);
    EXPECT_GT(white03[2], 240);
    // The last hue, 0.63492, stops short of pure blue at 2/3, so some green is left. Only red and
    // blue are checked for that reason.
    const auto end = px(W - 7, y);
    EXPECT_LT(end[0], 10);
    EXPECT_GT(end[2], 240);
    EXPECT_EQ(px(W / 2, 2)[3], 0);
}

TEST_F(DrawScreen, EraserPreviewFollowsTheThemeAndReturnsToTheSliderColour)
{
    auto tool = openDraw();
    ASSERT_TRUE(tool);
    moveSlider(*tool->colorSlider(), 0.5f);
    CGFloat hue = 0, sat = 0, bri = 0, alpha = 0;
    ASSERT_TRUE(tool->strokePreview()->backgroundColor()->getHue(&hue, &sat, &bri, &alpha));
    EXPECT_NEAR(hue, 0.15873, 1e-4);
    EXPECT_EQ(tool->colorSlider()->thumbTintColor(), tool->strokePreview()->backgroundColor());

    // Tapping the preview's background toggles the eraser; the same tap further down switches it
    // off again.
    ASSERT_TRUE(driver->tapView(*tool->strokePreviewBackground()));
    ASSERT_TRUE(tool->isErasing());
    const auto text = QVImageEditorTheme::theme()->toolbarTextColor();
    EXPECT_EQ(tool->strokePreview()->backgroundColor(), text);
    EXPECT_EQ(tool->strokePreviewBackground()->backgroundColor(), text);
    // The slider moves while erasing, so the next check can tell the current slider colour from
    // the one remembered before the eraser went on.
    moveSlider(*tool->colorSlider(), 1);
    EXPECT_EQ(tool->strokePreview()->backgroundColor(), text) << "the colour waits for the eraser to go off";

    ASSERT_TRUE(driver->tapView(*tool->strokePreviewBackground()));
    ASSERT_TRUE(tool->strokePreview()->backgroundColor()->getHue(&hue, &sat, &bri, &alpha));
    EXPECT_NEAR(hue, 0.63492, 1e-4) << "the colour the slider shows now";
    EXPECT_EQ(tool->strokePreviewBackground()->backgroundColor(), tool->strokePreview()->backgroundColor());
}

TEST_F(DrawScreen, StrokesDrawEraserWipesAndOKAppliesAtFullSize)
{
    auto tool = openDraw();
    ASSERT_TRUE(tool);
    auto layer = tool->drawingView();
    const CGSize size = layer->frame().size;
    // As a float, 1/3 rounds to slightly above the double 1/3, which puts it on the hue side of
    // the boundary, at red rather than white.
    moveSlider(*tool->colorSlider(), 1.0f / 3); // red
    moveSlider(*tool->widthSlider(), 0.2f); // 13 points
    // The two strokes are a tenth of the layer's height apart, much more than the 13-point brush,
    // so erasing one cannot touch the other.
    driver->drag(onLayer(*layer, 0.1, 0.75), onLayer(*layer, 0.9, 0.75));
    driver->drag(onLayer(*layer, 0.1, 0.85), onLayer(*layer, 0.9, 0.85));
    ASSERT_TRUE(layer->image());
    EXPECT_EQ(layer->image()->size(), size);
    EXPECT_EQ(overlayAt(*tool, CGPointMake(size.width / 2, size.height * 0.75)), (RGBA { 255, 0, 0, 255 }));
    EXPECT_EQ(overlayAt(*tool, CGPointMake(size.width / 2, size.height * 0.5))[3], 0);

    // The eraser wipes the second stroke only.
    ASSERT_TRUE(driver->tapView(*tool->strokePreviewBackground()));
    // The eraser runs from 0.05 to 0.95, past both ends of the stroke at 0.1 and 0.9.
    driver->drag(onLayer(*layer, 0.05, 0.85), onLayer(*layer, 0.95, 0.85));
    EXPECT_EQ(overlayAt(*tool, CGPointMake(size.width / 2, size.height * 0.85))[3], 0);
    ASSERT_TRUE(driver->tapView(*tool->strokePreviewBackground()));
    screenshot("draw-strokes.png");

    // Two fingers zoom and draw nothing.
    auto before = layer->image();
    driver->pinch(onLayer(*layer, 0.5, 0.3), 1.5);
    // The very same image object must still be there, so not even an identical redraw is accepted.
    EXPECT_EQ(layer->image(), before);

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);
    // The samples are the layer's positions scaled to 900 x 1200: 0.75 of the height is row 900
    // and 0.85 is row 1020.
    EXPECT_EQ(testimages::at(result, 450, 900), (RGBA { 255, 0, 0, 255 }));
    EXPECT_EQ(testimages::at(result, 450, 1020), (RGBA { 40, 60, 220, 255 })) << "erased";
    EXPECT_EQ(testimages::at(result, 450, 300), (RGBA { 220, 40, 40, 255 }));
    // 13 points on a 320-point layer over 900 pixels: about 36.6 pixels across.
    int thick = 0;
    // Only pure red rows count. Blended rows at the stroke's two edges are left out, hence the
    // tolerance of 3.
    for (size_t y = 850; y < 950; ++y)
        thick += testimages::at(result, 450, y) == RGBA { 255, 0, 0, 255 } ? 1 : 0;
    EXPECT_NEAR(thick, 13 * 900 / size.width, 3);
    EXPECT_FALSE(layer->superview());
    // Closing the tool has to undo the two-finger setting, or the editor could no longer be
    // scrolled with one finger.
    EXPECT_EQ(editor->scrollView()->panGestureRecognizer()->minimumNumberOfTouches(), 1u);
}

TEST_F(DrawScreen, ConfirmingWithoutStrokesKeepsThePhotoBackRestoresExactly)
{
    auto tool = openDraw();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    // Pixels are compared rather than pointers, so confirming may produce a new image as long as
    // its content is identical.
    EXPECT_EQ(*result->CGImage()->premultipliedBGRA(), *original->CGImage()->premultipliedBGRA());

    auto again = openTool<QVDrawTool>("Draw");
    ASSERT_TRUE(again);
    auto before = editor->workingImage();
    driver->drag(onLayer(*again->drawingView(), 0.2, 0.5), onLayer(*again->drawingView(), 0.8, 0.5));
    // Makes sure there is a stroke to throw away; otherwise going back would prove nothing.
    ASSERT_TRUE(again->drawingView()->image());
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    EXPECT_EQ(editor->workingImage(), before);
    EXPECT_EQ(editor->imageView()->image(), before);
}

} // namespace
