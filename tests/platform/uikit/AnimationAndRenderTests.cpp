/*
 * Checks how views animate over time and what pixels they give when rendered. The animation tests
 * start a change, move the clock on by hand and compare three things: the model, which takes its
 * new value at once, the presentation layer, which shows the value on its way, and the order and
 * flag of the completions. The render tests build a small view tree, draw it into a picture and
 * read pixels back, or measure it against a reference drawn directly. Backing stores matter to
 * both kinds of render check, as a drawing is kept until a redraw is asked for.
 */
#include "UIControlTestSupport.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/text/NSStringDrawing.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/internal/CairoLayers.h"

#include "support/SyntheticImages.h"

#include <algorithm>
#include <cmath>

namespace {

using controls_test::Pixel;
using controls_test::Screen;

void expectPixel(Pixel p, Pixel e, const char* what) { controls_test::expectPixel(p, e, what, 2); }

// Counts its drawRect calls, so that a test can tell a kept drawing from a fresh one. It paints
// only the top left 10 x 10 points and leaves the rest for whatever lies behind it.
class Cross : public UIView {
public:
    using UIView::UIView;
    int draws { 0 };
    bool overridesDrawRect() const override { return true; }
    void drawRect(CGRect) override
    {
        ++draws;
        auto context = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(context, 0, 0, 1, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
    }
};

// A black bar with edges between pixels, drawn as a path.
class Bar : public UIView {
public:
    using UIView::UIView;
    bool overridesDrawRect() const override { return true; }
    void drawRect(CGRect) override
    {
        auto context = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
        // The bar runs from 2.3 to 5.6, so at one pixel per point both edges fall inside a pixel
        // and come out soft. At 8 pixels per point they lie at 18.4 and 44.8, and the softness is
        // confined to one fine pixel each.
        CGContextFillRect(context, CGRectMake(2.3, 0, 3.3, 10));
    }
};

// A light grey picture of `size` points at `scale` pixels per point, with `draw` run on its context.
std::shared_ptr<UIImage> picture(CGSize size, CGFloat scale, const std::function<void(const CGContextRef&)>& draw)
{
    // The context is measured in pixels at scale 1, and the transform set further down lets the
    // drawing code work in points. A size of 90 x 40 at scale 8 gives 720 x 320 pixels. The grey
    // fill comes before that transform, which is why it uses the multiplied size.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(size.width * scale, size.height * scale), true, 1);
    auto context = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(context, 0.8, 0.8, 0.8, 1);
    CGContextFillRect(context, CGRectMake(0, 0, size.width * scale, size.height * scale));
    CGContextScaleCTM(context, scale, scale);
    draw(context);
    // The image has to be taken while the context is still current, before it is ended below.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

} // namespace

TEST_F(UIKitTest, ARenderAtAnotherScaleRedrawsTextAndPathsAtThatScale)
{
    // Screen-size views, one of them enlarged by its transform, rendered into a picture 8 times finer.
    constexpr CGFloat kScale = 8;
    auto root = addView(CGRectMake(0, 0, 120, 40));
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 60, 30));
    label->setFont(UIFont::systemFontOfSize(20));
    label->setTextColor(UIColor::blackColor());
    label->setText("lll");
    // Enlarged by 1.5, the 60 x 30 label covers 90 x 45 points. Centred on (45, 20) it spans x
    // from 0 to 90, the range scanned for the text.
    label->setTransform(CGAffineTransformMakeScale(1.5, 1.5));
    label->setCenter(CGPointMake(45, 20));
    root->addSubview(label);
    auto bar = std::make_shared<Bar>(CGRectMake(100, 10, 10, 10));
    root->addSubview(bar);
    // Filling the backing stores at screen scale first gives the finer render something coarse to
    // reuse, which is the mistake this test would catch.
    window->layer()->displayIfNeeded();
    auto rendered
        = picture(root->bounds().size, kScale, [&](const CGContextRef& c) { root->layer()->renderInContext(c); });

    // Each case scans one pixel row of the render and the matching row of a direct drawing. The
    // bar's row is 15 in the render but 5 in its own picture, because the view sits 10 points
    // down. The edge count is two per stroke: six for three letters, two for the bar.
    struct Case {
        const char* what;
        size_t row;
        size_t from, to;
        std::shared_ptr<UIImage> direct;
        size_t directRow;
        size_t edges;
    } cases[] = {
        { "text", size_t(20 * kScale), 0, size_t(90 * kScale),
            picture(CGSizeMake(90, 40), kScale,
                [](const CGContextRef& c) {
                    TextAttributes attributes;
                    // The label's 20-point font enlarged by 1.5 matches 30 points drawn directly.
                    attributes.font = UIFont::systemFontOfSize(30);
                    attributes.foregroundColor = UIColor::blackColor();
                    drawAtPoint(c, "lll", CGPointMake(5, 2), attributes);
                }),
            size_t(20 * kScale), 6 },
        { "path", size_t(15 * kScale), size_t(100 * kScale), size_t(110 * kScale),
            picture(CGSizeMake(10, 10), kScale,
                [](const CGContextRef& c) {
                    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
                    CGContextFillRect(c, CGRectMake(2.3, 0, 3.3, 10));
                }),
            size_t(5 * kScale), 2 },
    };
    for (const auto& c : cases) {
        const auto edges = testimages::edgeWidths(rendered, c.row, c.from, c.to);
        const auto reference = testimages::edgeWidths(c.direct, c.directRow, 0, testimages::pixelWidth(c.direct));
        ASSERT_EQ(edges.size(), c.edges) << c.what;
        ASSERT_EQ(reference.size(), c.edges) << c.what;
        const double sharpest = *std::max_element(reference.begin(), reference.end());
        // One pixel of slack allows for edges that meet the pixel grid differently. Text or paths
        // stretched from a coarser store would have wider edges than that.
        for (double width : edges)
            EXPECT_LE(width, sharpest + 1) << c.what << ": drawn directly the widest edge is " << sharpest;
    }
    // The screen keeps its own backing stores.
    ASSERT_TRUE(label->layer()->backingStore());
    // The fine render must not leave its own scale behind in the label's store.
    EXPECT_EQ(label->layer()->backingStore()->scale, label->layer()->contentsScale());
}

TEST_F(UIKitTest, AnimationsChangeTheModelAtOnceAndCompleteInOrder)
{
    auto a = addView(CGRectMake(0, 0, 100, 100));
    auto b = addView(CGRectMake(0, 0, 100, 100));
    std::vector<std::string> done;
    // The longer animation starts first, so completions in order of starting would give a before b
    // and fail below.
    UIView::animateWithDuration(
        0.3, [&] { a->setAlpha(0.2); }, [&](bool f) { done.push_back(f ? "a" : "a-no"); });
    UIView::animateWithDuration(
        0.1,
        [&] {
            b->setCenter({ 150, 50 });
        },
        [&](bool f) { done.push_back(f ? "b" : "b-no"); });
    EXPECT_NEAR(a->alpha(), 0.2, 1e-6);
    EXPECT_EQ(b->center(), CGPointMake(150, 50));
    // Halfway through b's 0.1 seconds its centre has left 50 but not reached 150. Checking a range
    // keeps the test independent of the timing curve.
    advance(0.05);
    CGPoint shown = std::get<CGPoint>(b->layer()->presentationLayer()->valueForKeyPath("position"));
    EXPECT_GT(shown.x, 50);
    EXPECT_LT(shown.x, 150);
    // The clock now stands at 0.15, past b's end but not a's; the next step takes it to 0.35, past
    // both.
    advance(0.1);
    EXPECT_EQ(done, std::vector<std::string> { "b" });
    advance(0.2);
    EXPECT_EQ(done, (std::vector<std::string> { "b", "a" }));
    EXPECT_FALSE(a->layer()->hasAnimations());
}

TEST_F(UIKitTest, ReplacedOrRemovedAnimationsCompleteUnfinished)
{
    auto view = addView(CGRectMake(0, 0, 100, 100));
    std::vector<std::string> done;
    UIView::animateWithDuration(
        0.3, [&] { view->setAlpha(0.5); }, [&](bool f) { done.push_back(f ? "1" : "1-no"); });
    UIView::animateWithDuration(
        0.3, [&] { view->setAlpha(0); }, [&](bool f) { done.push_back(f ? "2" : "2-no"); });
    // The second animation takes over the same property, so the first completes with false right
    // away, without the clock moving.
    EXPECT_EQ(done, std::vector<std::string> { "1-no" });
    view->removeFromSuperview();
    EXPECT_EQ(done, (std::vector<std::string> { "1-no", "2-no" }));
    // Nothing to animate: complete on the next turn, finished.
    UIView::animateWithDuration(
        0.3, [] {}, [&](bool f) { done.push_back(f ? "3" : "3-no"); });
    // The completion must not run inside the call itself, so the count is still two here.
    EXPECT_EQ(done.size(), 2u);
    qv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(done.back(), "3");
}

TEST_F(UIKitTest, DelayedAnimationShowsTheOldValueUntilItStarts)
{
    auto view = addView(CGRectMake(0, 0, 100, 100));
    bool finished = false;
    UIView::animateWithDuration(
        0.2, 1.0, UIViewAnimationOptionAllowUserInteraction, [&] { view->setAlpha(0); }, [&](bool f) { finished = f; });
    // The clock is still within the one-second delay, so the layer shows 1 although the model's
    // alpha is already 0. The next step reaches 1.3, past the end at 1.2.
    advance(0.5);
    EXPECT_NEAR(std::get<double>(view->layer()->presentationLayer()->valueForKeyPath("opacity")), 1, 1e-6);
    advance(0.8);
    EXPECT_TRUE(finished);
}

TEST_F(UIKitTest, BasicAnimationOnARotationKeyPath)
{
    auto view = addView(CGRectMake(0, 0, 40, 40));
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    // No start value is given, so the turn begins at the layer's own angle, which is 0.
    spin->setToValue(-M_PI / 2);
    spin->setDuration(0.3);
    // A linear curve makes the halfway value predictable: 0.15 of 0.3 seconds gives half of the
    // quarter turn.
    spin->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    bool stopped = false;
    spin->didStop = [&](bool f) { stopped = f; };
    view->layer()->addAnimation(spin, "rotationAnimation");
    advance(0.15);
    auto shown = view->layer()->presentationLayer()->valueForKeyPath("transform.rotation.z");
    EXPECT_NEAR(std::get<double>(shown), -M_PI / 4, 0.05);
    // An animation added straight to the layer changes only what is shown; the model transform
    // stays as it was.
    EXPECT_TRUE(CATransform3DIsIdentity(view->layer()->transform()));
    advance(0.2);
    EXPECT_TRUE(stopped);
    // A finished animation is taken off the layer, so its key finds nothing.
    EXPECT_EQ(view->layer()->animationForKey("rotationAnimation"), nullptr);
}

TEST_F(UIKitTest, RenderClipsCornersDrawsBorderOverContentAndGroupsAlpha)
{
    window->setBackgroundColor(UIColor::whiteColor());
    // A red square with rounded corners clipping a green child, and a black border over both.
    auto card = addView(CGRectMake(10, 10, 40, 40));
    card->setBackgroundColor(UIColor::redColor());
    card->layer()->setCornerRadius(10);
    card->setClipsToBounds(true);
    card->layer()->setBorderWidth(2);
    card->layer()->setBorderColor(UIColor::blackColor());
    auto child = addView(CGRectMake(0, 0, 40, 20), card);
    child->setBackgroundColor(UIColor::greenColor());
    // Two overlapping opaque halves in a 50 % group: one flat blend, no darker overlap.
    auto group = addView(CGRectMake(100, 10, 40, 40));
    group->setAlpha(0.5);
    auto left = addView(CGRectMake(0, 0, 30, 40), group);
    left->setBackgroundColor(UIColor::blueColor());
    auto right = addView(CGRectMake(10, 0, 30, 40), group);
    right->setBackgroundColor(UIColor::blueColor());
    // A 100 x 10 bar turned a quarter: it stands 10 wide and 100 high.
    auto bar = addView(CGRectMake(150, 100, 100, 10));
    bar->setBackgroundColor(UIColor::blackColor());
    // The bar turns about its centre, (200, 105), and then covers x from 195 to 205 and y from 55
    // to 155. The point (200, 150) is therefore inside it, and (230, 105) is no longer covered.
    bar->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    auto drawn = std::make_shared<Cross>(CGRectMake(10, 100, 20, 20));
    window->addSubview(drawn);

    Screen screen(*window, 320, 240);
    // This pixel's centre is about 12 points from the corner's centre at (20, 20), beyond the
    // radius of 10, so the white window shows.
    expectPixel(screen.at(11, 11), { 255, 255, 255, 255 }, "corner outside the radius");
    expectPixel(screen.at(30, 20), { 0, 255, 0, 255 }, "child inside");
    expectPixel(screen.at(30, 40), { 255, 0, 0, 255 }, "background below the child");
    // The child also covers this row, so black here proves that the border is drawn after the
    // children.
    expectPixel(screen.at(30, 10), { 0, 0, 0, 255 }, "border over the child");
    expectPixel(screen.at(105, 30), { 127, 127, 255, 255 }, "group, one layer");
    // Blue at half strength over white gives 127, 127, 255. Blending the two halves one by one
    // would darken the overlap to about 63, 63, 255.
    expectPixel(screen.at(120, 30), { 127, 127, 255, 255 }, "group, overlap");
    expectPixel(screen.at(200, 150), { 0, 0, 0, 255 }, "rotated bar");
    expectPixel(screen.at(230, 105), { 255, 255, 255, 255 }, "where the bar was before turning");
    expectPixel(screen.at(15, 105), { 0, 0, 255, 255 }, "drawRect content");
    // This is (15, 15) inside the view, past the 10 x 10 that drawRect fills.
    expectPixel(screen.at(25, 115), { 255, 255, 255, 255 }, "outside the drawn square");
    // The backing store is kept until the view asks for a redraw.
    Screen again(*window, 320, 240);
    // Two renders have taken place by now, yet the view has drawn itself once.
    EXPECT_EQ(drawn->draws, 1);
    drawn->setNeedsDisplay();
    Screen third(*window, 320, 240);
    EXPECT_EQ(drawn->draws, 2);
}

TEST_F(UIKitTest, APictureFarLargerThanItsPlaceIsDrawnFromAReducedCopyCloseToTheFullSizeDrawing)
{
    // A photo with fine grain over a smooth scene, so that the reduction has detail to lose.
    auto photo = testimages::make(1600, 1200, [](size_t x, size_t y) {
        auto colour = testimages::meadowScene(double(x) / 1600, double(y) / 1200);
        // The grain runs from -4 to 4 and is tripled below, so it shifts a channel by up to 12
        // levels. Being computed from the position, it is the same on every run.
        const int grain = int((x * 7 + y * 13) % 9) - 4;
        for (int c = 0; c < 3; ++c)
            colour[size_t(c)] = std::clamp(colour[size_t(c)] + grain * 3, 0, 255);
        return colour;
    });
    const CGImageRef picture = photo->CGImage();
    auto full = picture->premultipliedBGRA();
    // Cairo uses this memory in place and does not copy it, so the pixel buffer has to outlive the
    // surface. Declaring the buffer first ensures that, as locals are destroyed in reverse order.
    qv::CairoPtr<cairo_surface_t> fullSurface(cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(full->data()), CAIRO_FORMAT_ARGB32, 1600, 1200, 1600 * 4));
    window->setBackgroundColor(UIColor::blackColor());
    // Differences in 8-bit levels over every channel: the box average and the interpolation after it soften hard
    // edges (the sun's rim) a little differently from cairo's filter over the whole picture.
    const struct {
        double width, height;
        double meanDifference;
        // This is the part of all channel values that may differ by more than 4 levels. At 100 x
        // 75 there are 30000 values, so 0.01 allows 300 of them.
        double shareOverFour;
        bool exact;
    } cases[] = {
        { 100, 75, 1, 0.01, false }, // reduced by 8, then shrunk by less than half
        { 317, 239, 1, 0.01, false }, { 640, 480, 1, 0.01, false }, // reduced by 2
        { 900, 675, 0, 0, true }, // more than half its size: the whole picture as before
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, c.width, c.height));
        view->setImage(photo);
        window->addSubview(view);
        const int w = int(std::ceil(c.width)), h = int(std::ceil(c.height));
        Screen screen(*window, w, h);
        // Each size gets a view of its own, and one left in the window would still be there for
        // the next render.
        view->removeFromSuperview();
        // Cairo's own filter over the whole picture, as every frame did before.
        qv::CairoPtr<cairo_surface_t> reference(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        qv::CairoPtr<cairo_t> cr(cairo_create(reference.get()));
        // The two factors are worked out separately because 317 x 239 is not exactly 4 to 3.
        cairo_scale(cr.get(), c.width / 1600, c.height / 1200);
        cairo_set_source_surface(cr.get(), fullSurface.get(), 0, 0);
        // Padding repeats the outermost pixels, so the filter does not mix transparent black into
        // the borders of the reference.
        cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
        cairo_paint(cr.get());
        // Cairo requires a flush before its pixels are read directly, so that pending drawing has
        // reached memory.
        cairo_surface_flush(reference.get());
        const auto* ref = cairo_image_surface_get_data(reference.get());
        const int stride = cairo_image_surface_get_stride(reference.get());
        int most = 0, overFour = 0;
        double total = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // In this format a pixel is one 32-bit word with alpha on top, so the shifts below
                // hold whatever the machine's byte order. The row step comes from cairo, which may
                // pad its rows.
                const uint32_t v = *reinterpret_cast<const uint32_t*>(ref + y * stride + x * 4);
                const Pixel expected { int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), int(v >> 24) };
                const Pixel drawn = screen.at(x, y);
                for (int difference : { std::abs(drawn.r - expected.r), std::abs(drawn.g - expected.g),
                         std::abs(drawn.b - expected.b), std::abs(drawn.a - expected.a) }) {
                    most = std::max(most, difference);
                    overFour += difference > 4 ? 1 : 0;
                    total += difference;
                }
            }
        }
        // Starting the product with a double keeps the count and both divisions out of integer
        // arithmetic.
        const double values = double(w) * h * 4, mean = total / values, shareOverFour = overFour / values;
        EXPECT_LE(mean, c.meanDifference) << c.width << " x " << c.height;
        EXPECT_LE(shareOverFour, c.shareOverFour) << c.width << " x " << c.height;
        // A width of 900 is 0.5625 of the full 1600, so no reduced copy is used and not one
        // channel may differ.
        if (c.exact) {
            EXPECT_EQ(most, 0) << c.width << " x " << c.height;
        }
    }
}

TEST_F(UIKitTest, RenderShowsPresentationValuesDuringAnAnimation)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto view = addView(CGRectMake(0, 0, 20, 20));
    view->setBackgroundColor(UIColor::blackColor());
    // The centre moves from (10, 10) to (110, 10) at an even pace, so after half a second it is at
    // (60, 10). The view then covers x from 50 to 70, and the model's place, 100 to 120, must
    // still be white.
    UIView::animateWithDuration(1.0, 0, UIViewAnimationOptionCurveLinear, [&] { view->setCenter({ 110, 10 }); });
    advance(0.5);
    Screen screen(*window, 160, 40);
    expectPixel(screen.at(60, 10), { 0, 0, 0, 255 }, "half way");
    expectPixel(screen.at(110, 10), { 255, 255, 255, 255 }, "model place not yet reached");
}
