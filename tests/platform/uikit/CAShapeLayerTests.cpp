/*
 * Draws CAShapeLayer objects into a 100 x 100 cairo image and checks single pixels, so the tests
 * see what is painted as well as what the getters answer. ShapeCanvas owns the white root layer
 * and the image: a test adds shapes, changes them, calls render and then reads colours with at.
 * render must run before at, and again after a change, because at reads the image of the last
 * render. Other tests look at the layer's copies directly: the presentation layer during an
 * animation, and the render snapshot.
 */
#include "support/UIKitTest.h"

#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/internal/CairoLayers.h"

#include <cmath>
#include <limits>

namespace {

// A 100 x 100 white layer at scale 1 holding the shape layers under test.
class ShapeCanvas {
public:
    ShapeCanvas()
        : root(CALayer::layer())
    {
        root->setBounds(CGRectMake(0, 0, 100, 100));
        // The position is the middle of the 100 x 100 bounds, so layer points and image pixels
        // coincide and a test can probe the same coordinates it used in a path.
        root->setPosition(CGPointMake(50, 50));
        root->setBackgroundColor(UIColor::whiteColor());
    }
    std::shared_ptr<CAShapeLayer> addShape(CGPathRef path)
    {
        // The shape covers the same square as the root, so its path is in image coordinates too.
        // The caller gets the layer back to set colours and widths after it has been added.
        auto shape = CAShapeLayer::layer();
        shape->setBounds(CGRectMake(0, 0, 100, 100));
        shape->setPosition(CGPointMake(50, 50));
        shape->setPath(std::move(path));
        root->addSublayer(shape);
        return shape;
    }
    // Renders what the screen shows at `time`, then answers the red channel and the green channel under a point
    // (white 255/255, red 255/0, black 0/0).
    void render(double time = CACurrentMediaTime())
    {
        // Each render starts with a new image, so nothing of an earlier frame can show through.
        m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100));
        qv::CairoPtr<cairo_t> cr(cairo_create(m_surface.get()));
        auto snapshot = root->makeRenderSnapshot(time);
        if (snapshot)
            qv::renderLayer(*snapshot, cr.get());
        // Cairo may hold drawing back, so the flush has to come before at reads the image bytes
        // directly.
        cairo_surface_flush(m_surface.get());
    }
    // 'w' white, 'r' red, 'k' black, '?' anything else.
    char at(int x, int y) const
    {
        auto* data = cairo_image_surface_get_data(m_surface.get());
        // Rows lie one stride apart, which need not be width * 4. Each ARGB32 pixel is a 32-bit
        // word in native byte order with alpha in the top byte, hence the shifts for red, green
        // and blue below.
        uint32_t v
            = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(m_surface.get()) + x * 4);
        int r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
        // The margins allow for rounding. A pixel half covered by an antialiased red edge on white
        // is about 255/128/128 and falls through to '?'.
        if (r > 240 && g > 240 && b > 240)
            return 'w';
        if (r > 240 && g < 15 && b < 15)
            return 'r';
        // Alpha is not looked at, so an image in which nothing was drawn, being all zero, also
        // reads as 'k'.
        if (r < 15 && g < 15 && b < 15)
            return 'k';
        return '?';
    }

    std::shared_ptr<CALayer> root;

private:
    qv::CairoPtr<cairo_surface_t> m_surface;
};

// An open line encloses no area, so the default black fill leaves no mark and only the stroke can
// show.
CGPathRef line(CGPoint from, CGPoint to)
{
    auto path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, from.x, from.y);
    CGPathAddLineToPoint(path, nullptr, to.x, to.y);
    return path;
}

} // namespace

TEST_F(UIKitTest, ShapeLayerFillsBlackByDefaultAndStrokesOnlyWhenAsked)
{
    auto shape = CAShapeLayer::layer();
    EXPECT_EQ(shape->strokeColor(), nullptr);
    EXPECT_EQ(shape->lineWidth(), 1);
    EXPECT_EQ(shape->strokeEnd(), 1);

    ShapeCanvas canvas;
    auto filled = canvas.addShape(CGPathCreateWithRect(CGRectMake(10, 10, 30, 30), nullptr));
    canvas.render();
    EXPECT_EQ(canvas.at(25, 25), 'k');
    EXPECT_EQ(canvas.at(45, 25), 'w');

    // With no fill colour the inside stays white. A width of 4 puts 2 points on either side of the
    // edge at x = 10, covering 8 to 12, so pixel 8 is red and pixel 6 is not.
    filled->setFillColor(nullptr);
    filled->setStrokeColor(UIColor::redColor());
    filled->setLineWidth(4);
    canvas.render();
    EXPECT_EQ(canvas.at(25, 25), 'w');
    EXPECT_EQ(canvas.at(10, 25), 'r'); // the stroke straddles the outline
    EXPECT_EQ(canvas.at(8, 25), 'r');
    EXPECT_EQ(canvas.at(6, 25), 'w');
}

TEST_F(UIKitTest, ShapeLayerTrimsTheStrokeByLength)
{
    // The start and end are fractions of the path's length. The line is 80 long, so 0.25 to 0.75
    // covers x 30 to 70 and just the probes at 35 and 55 are red. An empty range (0.5 to 0.5) and
    // a reversed one (0.8 to 0.2) draw nothing.
    const struct {
        double start, end;
        const char* probes; // at x = 15, 35, 55, 75 on a line from x 10 to x 90
    } cases[] = {
        { 0, 1, "rrrr" }, { 0, 0.5, "rrww" }, { 0.25, 0.75, "wrrw" }, { 0.5, 0.5, "wwww" }, { 0.8, 0.2, "wwww" },
        { -3, 7, "rrrr" }, // clamped to the whole line
    };
    for (const auto& c : cases) {
        ShapeCanvas canvas;
        auto shape = canvas.addShape(line({ 10, 50 }, { 90, 50 }));
        shape->setStrokeColor(UIColor::redColor());
        shape->setLineWidth(6);
        shape->setStrokeStart(c.start);
        shape->setStrokeEnd(c.end);
        canvas.render();
        std::string seen;
        for (int x : { 15, 35, 55, 75 })
            seen += canvas.at(x, 50);
        EXPECT_EQ(seen, c.probes) << c.start << ".." << c.end;
    }

    // Half of a square's outline: its top and right edges (the path runs clockwise from the top left).
    ShapeCanvas canvas;
    auto square = canvas.addShape(CGPathCreateWithRect(CGRectMake(20, 20, 60, 60), nullptr));
    square->setFillColor(nullptr);
    square->setStrokeColor(UIColor::redColor());
    square->setLineWidth(4);
    // The outline is 4 * 60 = 240 long, so half of it is 120, exactly two edges.
    square->setStrokeEnd(0.5);
    canvas.render();
    EXPECT_EQ(canvas.at(50, 20), 'r');
    EXPECT_EQ(canvas.at(80, 50), 'r');
    EXPECT_EQ(canvas.at(50, 80), 'w');
    EXPECT_EQ(canvas.at(20, 50), 'w');
}

TEST_F(UIKitTest, ShapeLayerStrokeEndAnimatesThroughThePresentation)
{
    ShapeCanvas canvas;
    auto shape = canvas.addShape(line({ 10, 50 }, { 90, 50 }));
    shape->setStrokeColor(UIColor::redColor());
    shape->setLineWidth(6);
    auto grow = CABasicAnimation::animationWithKeyPath("strokeEnd");
    grow->setFromValue(0.0);
    grow->setToValue(1.0);
    grow->setDuration(1);
    // Linear timing makes the value equal to the elapsed fraction, which the check at half time
    // relies on.
    grow->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    shape->addAnimation(grow, "grow");
    EXPECT_EQ(shape->strokeEnd(), 1); // the model does not move

    // Halfway through, strokeEnd is 0.5 and the stroke reaches x = 10 + 0.5 * 80 = 50, so 40 is
    // red and 60 is still white.
    advance(0.5);
    auto shown = std::dynamic_pointer_cast<const CAShapeLayer>(shape->presentationLayer());
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->strokeEnd(), 0.5, 0.02);
    canvas.render();
    EXPECT_EQ(canvas.at(40, 50), 'r');
    EXPECT_EQ(canvas.at(60, 50), 'w');

    // Now 1.1 s have passed and the one-second animation is over, so the model's strokeEnd of 1
    // shows and the line is whole.
    advance(0.6);
    canvas.render();
    EXPECT_EQ(canvas.at(85, 50), 'r');
}

TEST_F(UIKitTest, ShapeLayerFillRulesAndDashes)
{
    // Both rectangles run the same way round, so the centre has winding number 2: the nonzero rule
    // fills it, and even-odd leaves it open because 2 is even. The point (20, 20) lies inside the
    // outer rectangle only and is filled under both rules.
    auto rings = CGPathCreateMutable();
    CGPathAddRect(rings, nullptr, CGRectMake(10, 10, 80, 80));
    CGPathAddRect(rings, nullptr, CGRectMake(30, 30, 40, 40));
    for (auto [rule, centre] : { std::pair { kCAFillRuleNonZero, 'k' }, std::pair { kCAFillRuleEvenOdd, 'w' } }) {
        ShapeCanvas canvas;
        canvas.addShape(rings)->setFillRule(rule);
        canvas.render();
        EXPECT_EQ(canvas.at(50, 50), centre) << rule;
        EXPECT_EQ(canvas.at(20, 20), 'k') << rule;
    }

    // The pattern { 10, 10 } paints x 10 to 20, skips 20 to 30, paints 30 to 40 and skips 40 to
    // 50, which gives "rwrw" at the probes. An empty pattern means a solid line.
    const struct {
        std::vector<CGFloat> pattern;
        const char* probes; // x = 15, 25, 35, 45
    } dashes[] = {
        { { 10, 10 }, "rwrw" },
        { {}, "rrrr" },
        // Patterns cairo would refuse draw solid instead of breaking the frame.
        { { -1, 5 }, "rrrr" },
        { { 0, 0 }, "rrrr" },
        { { std::numeric_limits<CGFloat>::quiet_NaN(), 5 }, "rrrr" },
    };
    for (const auto& d : dashes) {
        ShapeCanvas canvas;
        auto shape = canvas.addShape(line({ 10, 50 }, { 90, 50 }));
        shape->setStrokeColor(UIColor::redColor());
        shape->setLineWidth(4);
        shape->setLineDashPattern(d.pattern);
        // A sibling drawn after it shows the context is still usable.
        auto after = canvas.addShape(CGPathCreateWithRect(CGRectMake(0, 90, 10, 10), nullptr));
        canvas.render();
        std::string seen;
        for (int x : { 15, 25, 35, 45 })
            seen += canvas.at(x, 50);
        EXPECT_EQ(seen, d.probes);
        // A cairo context in an error state ignores later drawing, so after a refused dash this
        // last square would be missing and the pixel would stay white.
        EXPECT_EQ(canvas.at(5, 95), 'k');
    }
}

TEST_F(UIKitTest, ShapeLayerIgnoresPathsItCannotDraw)
{
    ShapeCanvas canvas;
    auto broken = CGPathCreateMutable();
    CGPathMoveToPoint(broken, nullptr, 10, 10);
    CGPathAddLineToPoint(broken, nullptr, std::numeric_limits<CGFloat>::infinity(), 50);
    CGPathAddLineToPoint(broken, nullptr, 10, 90);
    auto shape = canvas.addShape(broken);
    shape->setStrokeColor(UIColor::redColor());
    // A shape with no path and one with an empty path sit between the broken shape and the good
    // square, so the check at (70, 70) also shows that neither stops the siblings after it.
    canvas.addShape(nullptr);
    canvas.addShape(CGPathCreateMutable());
    canvas.addShape(CGPathCreateWithRect(CGRectMake(60, 60, 20, 20), nullptr));
    // After a negative width and a NaN strokeEnd both getters still answer 1, the default.
    shape->setLineWidth(-2);
    shape->setStrokeEnd(std::numeric_limits<CGFloat>::quiet_NaN());
    EXPECT_EQ(shape->lineWidth(), 1);
    EXPECT_EQ(shape->strokeEnd(), 1);
    canvas.render();
    // This point lies just right of the line from (10, 90) back to (10, 10), where a fill of the
    // broken outline would show. White means that the path was dropped as a whole.
    EXPECT_EQ(canvas.at(12, 50), 'w');
    EXPECT_EQ(canvas.at(70, 70), 'k');
}

TEST_F(UIKitTest, ShapeLayerCopiesKeepTheirShape)
{
    auto shape = CAShapeLayer::layer();
    shape->setPath(line({ 0, 0 }, { 5, 5 }));
    shape->setStrokeColor(UIColor::redColor());
    shape->setLineCap(kCALineCapRound);
    shape->setLineDashPattern({ 2, 3 });
    shape->setStrokeStart(0.2);
    // The cast succeeds only if the snapshot is itself a CAShapeLayer; a plain CALayer copy would
    // have lost the path and the stroke settings.
    auto copy = std::dynamic_pointer_cast<CAShapeLayer>(shape->makeRenderSnapshot(CACurrentMediaTime()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->path(), shape->path());
    EXPECT_EQ(copy->strokeColor(), shape->strokeColor());
    EXPECT_EQ(copy->lineCap(), kCALineCapRound);
    EXPECT_EQ(copy->lineDashPattern(), (std::vector<CGFloat> { 2, 3 }));
    EXPECT_EQ(copy->strokeStart(), 0.2);
    // std::get throws when the variant holds another type, so this also checks that the value
    // comes back as a double.
    EXPECT_EQ(std::get<double>(shape->valueForKeyPath("strokeStart")), 0.2);
    EXPECT_TRUE(shape->setValueForKeyPath("lineWidth", 3.0));
    EXPECT_EQ(shape->lineWidth(), 3);
    // opacity belongs to CALayer rather than to the shape, so this checks that inherited keys
    // still work through a shape layer.
    EXPECT_TRUE(shape->setValueForKeyPath("opacity", 0.5));
    EXPECT_EQ(NSStringFromClass(shape->getClass()), "CAShapeLayer");
}
