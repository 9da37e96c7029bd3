/*
 * Checks the frames the test device draws by reading single pixels back. A fixture builds a screen
 * of coloured views, and its tests probe points of the rendered image and of a screenshot decoded
 * from its file. Two more tests use the plain device fixture: one hides the window, the other
 * draws one layer tree both to the screen and to an image context and compares the bytes. Views
 * are placed in points, while images and raw bytes count pixels, two to a point on this 640 x 1136
 * screen.
 */
#include "PixelNear.h"
#include "support/DeviceTest.h"

#include "platform/device/internal/ScreenSurface.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISlider.h"

#include <cmath>
#include <fstream>
#include <iterator>

using Pixel = qv::ScreenImage::Pixel;

namespace {

constexpr Pixel kWhite { 255, 255, 255, 255 };
constexpr Pixel kBar { 40, 80, 160, 255 };
constexpr Pixel kRed { 255, 0, 0, 255 };
constexpr Pixel kGreen { 0, 255, 0, 255 };
constexpr Pixel kBlue { 0, 0, 255, 255 };
constexpr Pixel kMagenta { 255, 0, 255, 255 };
constexpr Pixel kCyan { 0, 255, 255, 255 };
constexpr Pixel kLabelBack { 0, 100, 0, 255 };

std::shared_ptr<UIColor> rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// Left half magenta, right half cyan.
std::shared_ptr<UIImage> twoColourImage()
{
    // Scale 1 makes the bitmap exactly 12 x 6 pixels. The image has to be taken before the end
    // call, while this context is still current.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(12, 6), true, 1);
    auto context = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(context, UIColor::magentaColor()->CGColor());
    CGContextFillRect(context, CGRectMake(0, 0, 6, 6));
    CGContextSetFillColorWithColor(context, UIColor::cyanColor()->CGColor());
    CGContextFillRect(context, CGRectMake(6, 0, 6, 6));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

} // namespace

// The probes and the screenshot test are written against the frames set here; moving a view means
// working out their points again.
class ComposedScreenTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        auto bar = addColored(CGRectMake(0, 20, 320, 44), rgb(40, 80, 160));
        // The frame is relative to the bar, which starts at y 20, so the title covers y 30 to 54
        // on the screen.
        auto title = add<UILabel>(CGRectMake(120, 10, 80, 24), bar);
        title->setText("Edit");
        title->setTextColor(UIColor::whiteColor());
        const std::shared_ptr<UIColor> tiles[]
            = { UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor(), UIColor::yellowColor() };
        for (int i = 0; i < 4; ++i) {
            auto tile = addColored(CGRectMake(16 + i * 76, 90, 60, 60), tiles[i]);
            tile->layer()->setCornerRadius(i == 0 ? 20 : 0);
        }
        // The 12 pixel wide image is stretched over 120 points, so its colours meet at x 80, well
        // away from the probes at 30 and 130.
        auto image = add<UIImageView>(CGRectMake(20, 170, 120, 60));
        image->setImage(twoColourImage());
        rotated = add<UILabel>(CGRectMake(210, 290, 100, 20));
        rotated->setText("Rotated");
        rotated->setTextColor(UIColor::whiteColor());
        rotated->setBackgroundColor(rgb(0, 100, 0));
        // The turn is about the centre, (260, 300): the 100 x 20 label then covers x 250 to 270
        // and y 250 to 350. Two probes lie near the ends of that strip, and two where only the
        // unturned frame would reach.
        rotated->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
        slider = add<UISlider>(CGRectMake(20, 400, 280, 30));
        slider->setValue(0.25);
    }

    std::shared_ptr<UILabel> rotated;
    std::shared_ptr<UISlider> slider;
};

TEST_F(ComposedScreenTest, PixelProbesSeeEveryPart)
{
    auto screen = device->renderScreen();
    ASSERT_TRUE(screen.isValid());
    EXPECT_EQ(screen.width(), 640);
    EXPECT_EQ(screen.height(), 1136);

    const struct {
        CGPoint point;
        Pixel colour;
        const char* what;
    } probes[] = {
        { { 5, 10 }, kWhite, "status bar area" },
        { { 5, 25 }, kBar, "bar, left" },
        { { 315, 60 }, kBar, "bar, right" },
        { { 46, 120 }, kRed, "first tile" },
        { { 17, 91 }, kWhite, "first tile's rounded corner" },
        { { 93, 91 }, kGreen, "second tile's square corner" },
        { { 198, 120 }, kBlue, "third tile" },
        { { 84, 120 }, kWhite, "between tiles" },
        { { 30, 200 }, kMagenta, "image, left half" },
        { { 130, 200 }, kCyan, "image, right half" },
        { { 252, 340 }, kLabelBack, "rotated label, lower end" },
        { { 268, 255 }, kLabelBack, "rotated label, upper end" },
        { { 215, 300 }, kWhite, "where the label would be unturned" },
        { { 305, 300 }, kWhite, "where the label would be unturned" },
        { { 97, 415 }, kWhite, "slider thumb" },
        { { 30, 415 }, { 0, 122, 255, 255 }, "slider track, minimum side" },
        { { 280, 415 }, { 183, 183, 183, 255 }, "slider track, maximum side" },
        { { 160, 500 }, kWhite, "empty window" },
    };
    for (const auto& p : probes)
        EXPECT_TRUE(pixelNear(screen.pixelAtPoint(p.point), p.colour)) << p.what;
    // The title is drawn in white over the bar: some of its pixels are light.
    int light = 0;
    // This range is the title's frame on the screen. The bar's red is 40, so a red above 200 can
    // come from the white text but not from the bar. The added half samples inside each point, not
    // on its edge.
    for (int x = 120; x < 200; ++x)
        for (int y = 30; y < 54; ++y)
            if (auto p = screen.pixelAtPoint(CGPointMake(x + 0.5, y + 0.5)); p && p->r > 200)
                ++light;
    EXPECT_GT(light, 10);
    // Points run from 0 up to but not including 320, so x 320 is already off the screen and gives
    // no pixel.
    EXPECT_FALSE(screen.pixelAtPoint(CGPointMake(320, 10)));
    EXPECT_FALSE(screen.pixel(-1, 0));

    // Moving the slider shows on the next frame.
    slider->setValue(0.75);
    // At 0.25 this point lay on the white thumb. At 0.75 the thumb has moved right, which leaves
    // the point on the blue minimum side.
    EXPECT_TRUE(pixelNear(device->renderScreen().pixelAtPoint(CGPointMake(97, 415)), { 0, 122, 255, 255 }));
}

TEST_F(ComposedScreenTest, ScreenshotIsAPngOfTheWholeScreen)
{
    std::string path = folder() + "/screen.png";
    std::string error;
    ASSERT_TRUE(device->saveScreenshot(path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = UIImage::imageWithData(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->CGImage()->width(), 640u);
    EXPECT_EQ(image->CGImage()->height(), 1136u);
    // The pixel of the first tile's centre, read back from the file (premultiplied BGRA, opaque).
    auto pixels = image->CGImage()->premultipliedBGRA();
    // The tile's centre is point (46, 120), or pixel (92, 240): 240 whole rows of 640 pixels, then
    // 92 more, at four bytes each.
    const uint8_t* red = pixels->data() + (240 * 640 + 92) * 4;
    EXPECT_EQ(red[2], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[3], 255);

    EXPECT_FALSE(device->saveScreenshot(folder() + "/missing/folder/x.png", &error));
    EXPECT_NE(error.find("missing/folder"), std::string::npos);
}

TEST_F(DeviceTest, ScreenIsBlackWithoutWindows)
{
    window()->setHidden(true);
    auto screen = device->renderScreen();
    EXPECT_TRUE(pixelNear(screen.pixel(0, 0), { 0, 0, 0, 255 }));
    EXPECT_TRUE(pixelNear(screen.pixel(639, 1135), { 0, 0, 0, 255 }));
}

TEST_F(DeviceTest, RenderInContextDrawsTheSamePixelsAsTheScreen)
{
    // A small tree with what the renderer does: backgrounds, rounded clipping, a border, a transform, an alpha
    // group, an image, drawn text and a shape layer.
    auto panel = addColored(CGRectMake(30, 60, 200, 150), rgb(230, 230, 240));
    panel->layer()->setBorderWidth(3);
    panel->layer()->setBorderColor(rgb(20, 20, 20));
    auto clip = addColored(CGRectMake(10, 10, 80, 60), UIColor::orangeColor(), panel);
    clip->setClipsToBounds(true);
    clip->layer()->setCornerRadius(12);
    addColored(CGRectMake(40, 30, 80, 60), UIColor::purpleColor(), clip)->setAlpha(0.6);
    auto image = add<UIImageView>(CGRectMake(110, 10, 60, 40), panel);
    image->setImage(twoColourImage());
    image->setTransform(CGAffineTransformMakeRotation(0.3));
    auto text = add<UILabel>(CGRectMake(10, 100, 180, 30), panel);
    text->setText("Same pixels");
    auto shape = CAShapeLayer::layer();
    shape->setPath(CGPathCreateWithEllipseInRect(CGRectMake(120, 80, 60, 50), nullptr));
    shape->setFillColor(UIColor::cyanColor());
    shape->setStrokeColor(UIColor::blackColor());
    shape->setLineWidth(2);
    panel->layer()->addSublayer(shape);

    auto screen = device->renderScreen();
    // Scale 2 matches the screen: 200 x 150 points become 400 x 300 pixels, which can be compared
    // one to one.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(200, 150), false, 2);
    panel->layer()->renderInContext(UIGraphicsGetCurrentContext());
    auto rendered = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(rendered);
    ASSERT_EQ(rendered->CGImage()->width(), 400u);
    ASSERT_EQ(rendered->CGImage()->height(), 300u);
    auto pixels = rendered->CGImage()->premultipliedBGRA();
    // The pointer reaches into the surface behind the screen image, which has to stay alive until
    // the loop is done. Its rows are stepped by cairo's stride, which may be wider than the pixels
    // of a row.
    const uint8_t* screenData = cairo_image_surface_get_data(qv::ScreenSurface::of(screen));
    const int stride = cairo_image_surface_get_stride(qv::ScreenSurface::of(screen));
    int differing = 0, worst = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            for (int c = 0; c < 4; ++c) {
                int a = pixels->data()[(y * 400 + x) * 4 + c];
                // The panel's origin (30, 60) is pixel (60, 120) on the screen, hence the offsets;
                // the rendered image starts at the panel's own corner.
                int b = screenData[(y + 120) * stride + (x + 60) * 4 + c];
                if (a != b) {
                    ++differing;
                    worst = std::max(worst, std::abs(a - b));
                }
            }
    // The same renderer on the same tree: only the sampling of the turned image may round a step apart.
    EXPECT_LE(worst, 2);
    // Counts single channels, not pixels: at most 8 of the 400 x 300 x 4 = 480,000 compared bytes
    // may differ.
    EXPECT_LE(differing, 8);
}
