// The splash tool and the brush menu it shares with the draw tool: brush sizes, the mask, the composition at full
// size, and the tool on the simulated phone.

#include "editor/framework/BrushMenu.h"
#include "editor/tools/splash/QVSplashTool.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISlider.h"

#include "SplashToolScreen.h"

#include <cmath>
#include <limits>

namespace {

using painttest::isGrey;
using testimages::RGBA;

// A white band from x0 to x1 on black, in points of a `size` mask at scale 1.
std::shared_ptr<UIImage> bandMask(CGSize size, CGFloat x0, CGFloat x1)
{
    // Scale 1 makes a point a pixel, so the band's edges fall on exact pixel columns when x0 and
    // x1 are whole numbers.
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    auto context = UIGraphicsGetCurrentContext();
    CGContextSetGrayFillColor(context, 0, 1);
    // Black goes down first over the whole mask, since the white band would be lost if it were
    // filled before the background.
    CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
    CGContextSetGrayFillColor(context, 1, 1);
    CGContextFillRect(context, CGRectMake(x0, 0, x1 - x0, size.height));
    // The image must be taken while the context is still current. Ending it comes afterwards and
    // balances the begin above.
    auto mask = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return mask;
}

TEST(BrushMenu, WidthAndPreviewScaleFollowTheSlider)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        CGFloat width;
        CGFloat scale;
    };
    // The width is 65 times the value but at least 1, and the scale is the value but at least
    // 0.05. So 0.1 gives 6.5 points, while 0.01 would give 0.65 and is raised to 1. NaN and
    // negative values take the lower bounds too.
    for (const Case c : { Case { 0.1f, 6.5, 0.1 }, Case { 0, 1, 0.05 }, Case { 0.01f, 1, 0.05 },
             Case { 0.5f, 32.5, 0.5 }, Case { 1, 65, 1 }, Case { nan, 1, 0.05 }, Case { -3, 1, 0.05 } }) {
        EXPECT_NEAR(qv::brushWidth(c.value), c.width, 1e-5) << c.value;
        EXPECT_NEAR(qv::brushPreviewScale(c.value), c.scale, 1e-6) << c.value;
    }
    // The ring stays two points wide on screen whatever the scale.
    UIView preview(CGRectMake(0, 0, 65, 65));
    qv::applyBrushPreviewScale(preview, 0);
    // The border shrinks with the view, so it has to be drawn thicker: at the smallest scale,
    // 0.05, it is 2 / 0.05 = 40 points and appears as 2.
    EXPECT_NEAR(preview.layer()->borderWidth() * preview.transform().a, 2, 1e-9);
    EXPECT_NEAR(preview.transform().d, 0.05, 1e-9);
}

TEST(BrushMenu, WedgeGrowsFromTwoPointsToSixTenthsOfTheHeight)
{
    auto wedge = qv::brushWedgeImage(CGSizeMake(230, 34), UIColor::blackColor());
    ASSERT_TRUE(wedge);
    const size_t scale = size_t(wedge->scale());
    // Counts the pixels of one column that the wedge covers and converts them to points. A full
    // pixel has an alpha of 128, so the threshold of 60 takes in edge pixels that are about half
    // covered.
    auto thickness = [&](CGFloat x) {
        int covered = 0;
        for (size_t y = 0; y < testimages::pixelHeight(wedge); ++y)
            covered += testimages::at(wedge, size_t(x * scale), y)[3] > 60 ? 1 : 0;
        return double(covered) / scale;
    };
    // The radius of the thick end is 17 * 0.6 = 10.2 points, which makes the wedge 20.4 points
    // thick there.
    const double R = 34 / 2 * 0.6;
    EXPECT_NEAR(thickness(6.5), 2, 1);
    EXPECT_NEAR(thickness(230 - R - 1), 2 * R, 1.5);
    EXPECT_EQ(thickness(2), 0) << "nothing left of the round left end";
    // The probe sits two points above the middle line, well inside the wedge, so edge smoothing
    // does not affect the alpha.
    EXPECT_EQ(testimages::at(wedge, size_t(150 * scale), size_t((17 - 2) * scale))[3], 128) << "half transparent";
}

TEST(SplashComposition, MaskIsStretchedOverTheFullPhoto)
{
    // A 10-point band on a 320-point layer over a 1280-pixel photo comes out 40 pixels wide.
    auto photo = testimages::solid(1280, 960, RGBA { 200, 30, 30, 255 });
    // The photo is four times as wide as the mask, so the band from 100 to 110 covers the pixels
    // from 400 to 440.
    auto result = QVSplashTool::composedImage(photo, bandMask(CGSizeMake(320, 240), 100, 110), photo->size());
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 1280u);
    EXPECT_EQ(testimages::pixelHeight(result), 960u);
    EXPECT_EQ(result->scale(), photo->scale());
    struct Probe {
        size_t x;
        bool colour;
    };
    // The probes near the edges keep two or three pixels away from 400 and 440, because stretching
    // the mask may blend colour and grey right at the border.
    for (const Probe p : { Probe { 398, false }, Probe { 402, true }, Probe { 420, true }, Probe { 437, true },
             Probe { 442, false }, Probe { 10, false }, Probe { 1270, false } }) {
        auto pixel = testimages::at(result, p.x, 480);
        EXPECT_EQ(!isGrey(pixel), p.colour) << p.x << ": " << pixel[0] << "," << pixel[1] << "," << pixel[2];
    }
}

TEST(SplashComposition, NothingPaintedGivesTheGreyThatTheScreenShowed)
{
    auto photo = testimages::solid(64, 48, RGBA { 200, 30, 30, 255 });
    // A null mask is what the tool has before the first stroke, and it must count as all grey, not
    // as an error.
    auto result = QVSplashTool::composedImage(photo, nullptr, photo->size());
    ASSERT_TRUE(result);
    EXPECT_TRUE(isGrey(testimages::at(result, 32, 24)));
}

TEST(SplashComposition, BadInputAnswersNoImage)
{
    auto photo = testimages::solid(64, 48, RGBA { 200, 30, 30, 255 });
    EXPECT_FALSE(QVSplashTool::composedImage(nullptr, nullptr, CGSizeMake(64, 48)));
    EXPECT_FALSE(QVSplashTool::composedImage(photo, nullptr, CGSizeZero));
    // A negative side and an enormous one together: the size has to be refused before anything is
    // allocated for it.
    EXPECT_FALSE(QVSplashTool::composedImage(photo, nullptr, CGSizeMake(-5, 1e30)));
}

TEST(SplashTool, WithoutAnEditorEveryEntryPointIsHarmless)
{
    auto tool = std::make_shared<QVSplashTool>();
    // Setup finds no editor to attach to, so the calls that follow run with null senders and
    // without the views a normal setup provides. Cleanup at the end must cope with that state as
    // well.
    tool->setup();
    tool->drawLine(CGPointZero, CGPointMake(5, 5));
    tool->drawingViewDidPan(nullptr);
    tool->strokePreviewDidTap(nullptr);
    tool->widthSliderDidChange(nullptr);
    EXPECT_FALSE(tool->buildImage());
    EXPECT_FALSE(tool->maskImage());
    tool->cleanup();
}

class SplashScreen : public painttest::PaintScreen {
protected:
    std::shared_ptr<QVSplashTool> openSplash()
    {
        auto tool = openTool<QVSplashTool>("Splash");
        // A failed expectation does not stop the calling test, which is why the tests assert the
        // returned pointer again before using it.
        EXPECT_TRUE(tool);
        return tool;
    }
    // The mask's grey at a point of the drawing layer: 255 coloured, 0 grey.
    int maskAt(const QVSplashTool& tool, CGPoint point) const
    {
        // The mask has its own scale, so layer points are converted to its pixels. The caller must
        // know that a mask exists, since there is none before the first stroke.
        const CGFloat scale = tool.maskImage()->scale();
        return testimages::at(tool.maskImage(), size_t(point.x * scale), size_t(point.y * scale))[0];
    }
};

TEST_F(SplashScreen, SetupShowsGreyAndTheBrushMenuAndHandsScrollingToTwoFingers)
{
    auto tool = openSplash();
    ASSERT_TRUE(tool);
    auto layer = tool->drawingView();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->superview(), editor->imageView());
    // With the layer covering the image view's bounds exactly, a point on the layer is the same
    // point on the picture.
    EXPECT_EQ(layer->frame(), editor->imageView()->bounds());
    // The grey picture is made for the display at twice the layer's width, not at the photo's full
    // size. OK composes the result from the photo itself.
    EXPECT_EQ(tool->grayImage()->size().width, std::floor(2 * layer->frame().size.width));
    EXPECT_FALSE(tool->maskImage());
    // One finger is needed for painting, so scrolling has to wait for a second one.
    EXPECT_EQ(editor->scrollView()->panGestureRecognizer()->minimumNumberOfTouches(), 2u);
    EXPECT_TRUE(editor->imageView()->isUserInteractionEnabled());

    EXPECT_EQ(tool->menuView()->frame(), CGRectMake(0, 488, 320, 80)) << "where the editor's menu was";
    EXPECT_EQ(tool->widthSlider()->frame(), CGRectMake(10, 23, 230, 34));
    EXPECT_FLOAT_EQ(tool->widthSlider()->value(), 0.1f);
    EXPECT_EQ(tool->strokePreview()->center(), CGPointMake(285, 40));
    EXPECT_NEAR(tool->strokePreview()->transform().a, 0.1, 1e-6);
    // At the slider's starting value of 0.1 the ring is 2 / 0.1 = 20 points thick, which the scale
    // brings down to 2 on screen.
    EXPECT_NEAR(tool->strokePreview()->layer()->borderWidth(), 20, 1e-4);
    EXPECT_NEAR(tool->brushWidth(), 6.5, 1e-5);
    EXPECT_TRUE(tool->eraserIcon()->isHidden());
    EXPECT_TRUE(tool->eraserIcon()->image()) << "the eraser picture comes from the tool's folder";

    // The whole photo shows grey.
    auto centre = device->renderScreen().pixelAtPoint(onLayer(*layer, 0.5, 0.25));
    ASSERT_TRUE(centre);
    // In colour this spot is red with 220 against 40 in blue, so a difference of at most 2 means
    // grey is showing.
    EXPECT_LE(std::abs(centre->r - centre->b), 2);
}

TEST_F(SplashScreen, OneFingerPaintsColourBackOKAppliesItAtFullSize)
{
    auto tool = openSplash();
    ASSERT_TRUE(tool);
    auto layer = tool->drawingView();
    const CGSize size = layer->frame().size;
    driver->drag(onLayer(*layer, 0.2, 0.25), onLayer(*layer, 0.8, 0.25));
    ASSERT_TRUE(tool->maskImage());
    EXPECT_EQ(tool->maskImage()->size(), size);
    EXPECT_EQ(maskAt(*tool, CGPointMake(size.width * 0.5, size.height * 0.25)), 255);
    EXPECT_EQ(maskAt(*tool, CGPointMake(size.width * 0.5, size.height * 0.75)), 0) << "only the stroke turns colour";

    auto painted = device->renderScreen().pixelAtPoint(onLayer(*layer, 0.5, 0.25));
    // Still in the red half but below the stroke, so it differs from the first probe only in not
    // having been painted.
    auto untouched = device->renderScreen().pixelAtPoint(onLayer(*layer, 0.5, 0.4));
    ASSERT_TRUE(painted && untouched);
    EXPECT_GT(painted->r - painted->b, 100);
    EXPECT_LE(std::abs(untouched->r - untouched->b), 2);
    screenshot("splash-painted.png");

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    EXPECT_FALSE(editor->currentTool());
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_EQ(testimages::pixelHeight(result), 1200u);
    EXPECT_EQ(testimages::at(result, 450, 300), (RGBA { 220, 40, 40, 255 }));
    EXPECT_TRUE(isGrey(testimages::at(result, 450, 900)));
    // At a third of the height this is red in the photo and close below the stroke at a quarter.
    // Grey here shows that the stroke kept its width when the mask was stretched to full size.
    EXPECT_TRUE(isGrey(testimages::at(result, 450, 400)));
    EXPECT_FALSE(tool->drawingView()->superview());
    // The two-finger setting belongs to the editor's scroll view and outlives the tool, so leaving
    // has to put it back to one.
    EXPECT_EQ(editor->scrollView()->panGestureRecognizer()->minimumNumberOfTouches(), 1u);
    EXPECT_FALSE(tool->menuView()->superview()) << "the menu slid away";
}

TEST_F(SplashScreen, TheEraserPaintsGreyBackAtTheSameWidth)
{
    auto tool = openSplash();
    ASSERT_TRUE(tool);
    auto layer = tool->drawingView();
    const CGPoint mid = CGPointMake(layer->frame().size.width * 0.5, layer->frame().size.height * 0.5);
    driver->drag(onLayer(*layer, 0.2, 0.5), onLayer(*layer, 0.8, 0.5));
    ASSERT_EQ(maskAt(*tool, mid), 255);

    ASSERT_TRUE(driver->tapView(*tool->strokePreviewBackground()));
    EXPECT_TRUE(tool->isErasing());
    EXPECT_FALSE(tool->eraserIcon()->isHidden());
    EXPECT_NEAR(tool->brushWidth(), 6.5, 1e-5);
    // The eraser's stroke starts earlier and ends later than the painted one and follows the same
    // line at the same width.
    driver->drag(onLayer(*layer, 0.1, 0.5), onLayer(*layer, 0.9, 0.5));
    EXPECT_EQ(maskAt(*tool, mid), 0);

    ASSERT_TRUE(driver->tapView(*tool->strokePreviewBackground()));
    EXPECT_FALSE(tool->isErasing());
}

TEST_F(SplashScreen, TwoFingersAndTapsPaintNothing)
{
    auto tool = openSplash();
    ASSERT_TRUE(tool);
    auto layer = tool->drawingView();
    driver->tap(onLayer(*layer, 0.5, 0.5));
    // The mask is created by the first stroke, so its absence proves that nothing was painted.
    EXPECT_FALSE(tool->maskImage()) << "a tap is not a pan";
    const CGFloat zoom = editor->scrollView()->zoomScale();
    driver->pinch(onLayer(*layer, 0.5, 0.5), 2);
    EXPECT_FALSE(tool->maskImage()) << "two fingers zoom";
    EXPECT_GT(editor->scrollView()->zoomScale(), zoom);
}

TEST_F(SplashScreen, StrokesAndDotsKeepTheBrushWidthInLayerPointsWhenZoomed)
{
    auto tool = openSplash();
    ASSERT_TRUE(tool);
    auto layer = tool->drawingView();
    editor->scrollView()->setZoomScale(editor->scrollView()->zoomScale() * 2);
    device->runUntilIdle();
    // 0.3 gives a width of 65 * 0.3 = 19.5 points, which reaches 9.75 to either side of the line:
    // 9 is inside and 11 outside.
    tool->widthSlider()->setValue(0.3f);
    // A stroke straight down the layer's middle column, drawn directly in layer points.
    const CGFloat x = layer->frame().size.width / 2, y = layer->frame().size.height / 2;
    // Calling the drawing directly skips the gesture's conversion from the screen, so the points
    // are layer points whatever the zoom.
    tool->drawLine(CGPointMake(x, y - 40), CGPointMake(x, y + 40));
    EXPECT_EQ(maskAt(*tool, CGPointMake(x + 9, y)), 255);
    EXPECT_EQ(maskAt(*tool, CGPointMake(x + 11, y)), 0) << "19.5 points wide";
    // Where a pan begins it paints a round dot of the brush width.
    const CGPoint dot = CGPointMake(x / 2, y / 2);
    tool->drawLine(dot, dot);
    // The dot's radius is 9.75. The point (6, 6) away is 8.5 from the centre and inside, while (8,
    // 8) is 11.3 away and outside, although a square of the same width would cover it.
    EXPECT_EQ(maskAt(*tool, CGPointMake(dot.x + 6, dot.y + 6)), 255);
    EXPECT_EQ(maskAt(*tool, CGPointMake(dot.x + 8, dot.y + 8)), 0) << "round, not square";
    EXPECT_EQ(maskAt(*tool, CGPointMake(dot.x, dot.y - 11)), 0);
}

TEST_F(SplashScreen, ConfirmingUnpaintedGivesAllGreyBackRestoresExactly)
{
    auto tool = openSplash();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 900u);
    EXPECT_TRUE(isGrey(testimages::at(result, 450, 300)));
    EXPECT_TRUE(isGrey(testimages::at(result, 450, 900)));

    auto again = openTool<QVSplashTool>("Splash");
    ASSERT_TRUE(again);
    // The second round starts from the grey picture just confirmed, so Back must return to that
    // one and not to the photo first opened.
    auto before = editor->workingImage();
    driver->drag(onLayer(*again->drawingView(), 0.2, 0.5), onLayer(*again->drawingView(), 0.8, 0.5));
    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    // Colour brushed back onto a grey picture is grey as well, so pixels could not tell the two
    // apart. The check is that it is the same image object.
    EXPECT_EQ(editor->workingImage(), before);
    EXPECT_EQ(editor->imageView()->image(), before);
    EXPECT_FALSE(again->drawingView()->superview());
}

} // namespace
