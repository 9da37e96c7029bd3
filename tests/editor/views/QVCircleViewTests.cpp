/*
 * Draws circle views into a bitmap and compares single pixels with fixed colours, while the
 * ellipse's geometry and the redraw requests are checked without drawing. render() uses one pixel
 * per point, so view coordinates serve directly as pixel indexes for Rendered::at(). A view keeps
 * its last drawing until a redraw is asked for, so which setters ask decides what a later render()
 * shows; WatchedCircle records those requests.
 */
#include "editor/views/QVCircleView.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

namespace {

// Premultiplied BGRA of a pixel.
using Pixel = std::array<int, 4>;

// at() needs a non-null image and coordinates inside it. Rows are taken as tightly packed: in an
// image 32 wide, pixel (16, 4) starts at byte (4 * 32 + 16) * 4 = 576.
struct Rendered {
    std::shared_ptr<UIImage> image;
    Pixel at(size_t x, size_t y) const
    {
        auto bgra = image->CGImage()->premultipliedBGRA();
        const uint8_t* p = bgra->data() + (y * image->CGImage()->width() + x) * 4;
        return { p[0], p[1], p[2], p[3] };
    }
};

Rendered render(QVCircleView& view)
{
    // The context is not opaque, so untouched pixels stay fully transparent, which the kClear
    // checks rely on. The image must be taken before the context is ended.
    UIGraphicsBeginImageContextWithOptions(view.bounds().size, false, 1);
    view.layer()->renderInContext(UIGraphicsGetCurrentContext());
    Rendered result { UIGraphicsGetImageFromCurrentImageContext() };
    UIGraphicsEndImageContext();
    return result;
}

// Only alpha tells clear from black, as both have zero colour bytes.
constexpr Pixel kClear { 0, 0, 0, 0 };
constexpr Pixel kBlack { 0, 0, 0, 255 };
constexpr Pixel kWhite { 255, 255, 255, 255 };

// Remembers whether anything asked for a redraw since the last look.
class WatchedCircle : public QVCircleView {
public:
    using QVCircleView::QVCircleView;
    // The call must still reach the base class, or the view would never redraw.
    void setNeedsDisplay() override
    {
        m_asked = true;
        QVCircleView::setNeedsDisplay();
    }
    // Reads and resets in one step, so the next call reports only newer requests.
    bool takeAsked() { return std::exchange(m_asked, false); }

private:
    bool m_asked { false };
};

TEST(QVCircleView, AFreshViewIsABlackDiscFillingItsBoundsWithoutOutline)
{
    QVCircleView view(CGRectMake(0, 0, 20, 20));
    ASSERT_TRUE(view.color() && view.borderColor() && view.backgroundColor());
    EXPECT_TRUE(view.color()->isEqual(UIColor::blackColor()));
    EXPECT_EQ(view.radius(), 1.0);
    EXPECT_TRUE(view.borderColor()->isEqual(UIColor::clearColor()));
    EXPECT_EQ(view.borderWidth(), 0);
    EXPECT_TRUE(view.backgroundColor()->isEqual(UIColor::clearColor()));

    auto shown = render(view);
    ASSERT_TRUE(shown.image);
    EXPECT_EQ(shown.at(10, 10), kBlack);
    EXPECT_EQ(shown.at(10, 1), kBlack) << "the disc reaches the edge";
    // Pixel (0, 0) has its centre about 13.4 points from the disc's centre, beyond the radius of
    // 10.
    EXPECT_EQ(shown.at(0, 0), kClear) << "the corners stay transparent";
    EXPECT_EQ(shown.at(19, 19), kClear);
}

TEST(QVCircleView, TheEllipseIsCentredAndFollowsRadiusAndAspect)
{
    struct Case {
        CGSize size;
        CGFloat radius;
        CGRect expected;
    };
    // Radius is a share of the bounds, and the rest is split evenly: 32 * 0.7 = 22.4, and (32 -
    // 22.4) / 2 = 4.8. At 0 the ellipse shrinks to the centre point.
    const Case cases[] = {
        { { 32, 32 }, 0.7, { { 4.8, 4.8 }, { 22.4, 22.4 } } },
        { { 32, 32 }, 1.0, { { 0, 0 }, { 32, 32 } } },
        { { 40, 20 }, 0.5, { { 10, 5 }, { 20, 10 } } },
        { { 32, 32 }, 0.0, { { 16, 16 }, { 0, 0 } } },
    };
    for (const auto& c : cases) {
        // The frame's origin is off zero to show that the ellipse is placed in the view's own
        // bounds.
        QVCircleView view(CGRectMake(50, 70, c.size.width, c.size.height));
        view.setRadius(c.radius);
        const CGRect rect = view.ellipseRect();
        EXPECT_NEAR(rect.origin.x, c.expected.origin.x, 1e-9) << c.radius;
        EXPECT_NEAR(rect.origin.y, c.expected.origin.y, 1e-9) << c.radius;
        EXPECT_NEAR(rect.size.width, c.expected.size.width, 1e-9) << c.radius;
        EXPECT_NEAR(rect.size.height, c.expected.size.height, 1e-9) << c.radius;
    }
}

TEST(QVCircleView, TheStickerHandleIsAWhiteDiscInABlackRing)
{
    QVCircleView view(CGRectMake(0, 0, 32, 32));
    view.setRadius(0.7);
    view.setColor(UIColor::whiteColor());
    view.setBorderColor(UIColor::blackColor());
    view.setBorderWidth(5);
    auto shown = render(view);
    ASSERT_TRUE(shown.image);
    EXPECT_EQ(shown.at(16, 16), kWhite);
    // The ring straddles the edge at 4.8 points from the bounds: 2.3 to 7.3.
    EXPECT_EQ(shown.at(16, 4), kBlack);
    EXPECT_EQ(shown.at(4, 16), kBlack);
    EXPECT_EQ(shown.at(16, 0), kClear);
    // The ring ends 11.2 + 2.5 = 13.7 points from the centre, and this pixel is about 19 away.
    EXPECT_EQ(shown.at(2, 2), kClear);
}

TEST(QVCircleView, AnOblongViewDrawsAnEllipse)
{
    QVCircleView view(CGRectMake(0, 0, 40, 20));
    auto shown = render(view);
    ASSERT_TRUE(shown.image);
    // A circle of the height would leave x = 4 empty on the middle row; the ellipse reaches it.
    EXPECT_EQ(shown.at(4, 10), kBlack);
    EXPECT_EQ(shown.at(35, 10), kBlack);
    EXPECT_EQ(shown.at(20, 1), kBlack);
    // Outside the ellipse: (16.5 / 20)² + (7.5 / 10)² is about 1.24, above 1.
    EXPECT_EQ(shown.at(3, 2), kClear);
}

TEST(QVCircleView, OnlyARealChangeAsksForARedraw)
{
    auto red = UIColor::colorWithRed(1, 0, 0, 1);
    auto sameRed = UIColor::colorWithRed(1, 0, 0, 1);
    struct Case {
        const char* name;
        std::function<void(QVCircleView&)> change;
        bool redraws;
    };
    // Setting the radius is the one real change here that asks for no redraw; a null colour counts
    // as a change from the default black.
    const Case cases[] = {
        { "the same colour object", [](QVCircleView& v) { v.setColor(v.color()); }, false },
        { "a new colour object", [&](QVCircleView& v) { v.setColor(red); }, true },
        { "an equal colour, another object",
            [&](QVCircleView& v) {
                v.setColor(red);
                v.setNeedsDisplay();
                v.setColor(sameRed);
            },
            true },
        { "the same border colour", [](QVCircleView& v) { v.setBorderColor(v.borderColor()); }, false },
        { "a new border colour", [&](QVCircleView& v) { v.setBorderColor(red); }, true },
        { "the same border width", [](QVCircleView& v) { v.setBorderWidth(0); }, false },
        { "a new border width", [](QVCircleView& v) { v.setBorderWidth(2); }, true },
        { "a new radius", [](QVCircleView& v) { v.setRadius(0.3); }, false },
        { "no colour at all", [](QVCircleView& v) { v.setColor(nullptr); }, true },
    };
    for (const auto& c : cases) {
        // A new view for each row, so the "same" rows compare with the defaults.
        WatchedCircle view(CGRectMake(0, 0, 32, 32));
        view.takeAsked();
        c.change(view);
        EXPECT_EQ(view.takeAsked(), c.redraws) << c.name;
    }
}

TEST(QVCircleView, ARadiusSetOnScreenShowsOnlyAtTheNextRedraw)
{
    QVCircleView view(CGRectMake(0, 0, 32, 32));
    EXPECT_EQ(render(view).at(16, 2), kBlack);
    view.setRadius(0.5);
    EXPECT_EQ(render(view).at(16, 2), kBlack) << "no redraw was asked for";
    view.setBorderWidth(1);
    // At radius 0.5 the disc spans 8 to 24, so row 2 is empty once redrawn; at radius 1 it was
    // covered.
    EXPECT_EQ(render(view).at(16, 2), kClear) << "the border change redrew with the new radius";
}

TEST(QVCircleView, NoColoursDrawNothing)
{
    QVCircleView view(CGRectMake(0, 0, 16, 16));
    view.setColor(nullptr);
    // Null colours are valid input: even a border width of 3 draws nothing without a colour.
    view.setBorderColor(nullptr);
    view.setBorderWidth(3);
    auto shown = render(view);
    ASSERT_TRUE(shown.image);
    EXPECT_EQ(shown.at(8, 8), kClear);
}

} // namespace
