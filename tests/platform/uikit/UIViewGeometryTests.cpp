/*
 * Checks view geometry against values worked out by hand: frames under transforms, point
 * conversion, hit testing, autoresizing, subview order and the hooks that run when a view moves.
 * Views are placed through addView(), in the window unless a parent is given, and the geometry
 * cases rest on one rule: bounds and centre are kept, and the frame is derived from them through
 * the transform. The last part records hook calls in a log to pin down their order.
 */
#include "support/UIKitTest.h"

#include <cmath>

namespace {

// Compares with a tolerance because turned frames are not exact: the cosine of M_PI / 2 comes out
// near 6e-17, not 0.
void expectRect(CGRect actual, CGRect expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
}

void expectPoint(CGPoint actual, CGPoint expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
}

} // namespace

TEST_F(UIKitTest, FrameIsTheBoundingBoxUnderTheTransform)
{
    struct Case {
        CGAffineTransform transform;
        CGRect frame;
    };
    // The untransformed view has its centre at (10 + 50, 20 + 25) = (60, 45), and each transform
    // acts about that point. Scaling by (2, 0.5) gives a 200 x 25 box, so its origin is (60 - 100,
    // 45 - 12.5) = (-40, 32.5). A quarter turn swaps the sides to 50 x 100, with the origin at
    // (35, -5).
    const Case cases[] = {
        { CGAffineTransformIdentity, CGRectMake(10, 20, 100, 50) },
        { CGAffineTransformMakeScale(2, 0.5), CGRectMake(-40, 32.5, 200, 25) },
        { CGAffineTransformMakeRotation(M_PI / 2), CGRectMake(35, -5, 50, 100) },
        { CGAffineTransformMakeTranslation(5, -5), CGRectMake(15, 15, 100, 50) },
    };
    for (const auto& c : cases) {
        auto view = addView(CGRectMake(10, 20, 100, 50));
        view->setTransform(c.transform);
        expectRect(view->frame(), c.frame);
        // Centre and bounds are the stored values, so no transform may change them, not even the
        // translation, which moves only the frame.
        expectPoint(view->center(), CGPointMake(60, 45));
        expectRect(view->bounds(), CGRectMake(0, 0, 100, 50));
    }
}

TEST_F(UIKitTest, SettingTheFrameUnderATransformKeepsTheTransformAndLandsOnTheFrame)
{
    auto view = addView(CGRectMake(0, 0, 100, 50));
    view->setTransform(CGAffineTransformMakeScale(2, 2));
    // The setter works backwards: a 100 x 60 frame under a scale of 2 needs bounds of 50 x 30,
    // centred at (60, 40).
    view->setFrame(CGRectMake(10, 10, 100, 60));
    expectRect(view->frame(), CGRectMake(10, 10, 100, 60));
    expectRect(view->bounds(), CGRectMake(0, 0, 50, 30));
    EXPECT_EQ(view->transform(), CGAffineTransformMakeScale(2, 2));
    // A box no bounds can produce (45 degrees, very unequal sides) keeps the size; the box moves to the origin.
    view->setTransform(CGAffineTransformMakeRotation(M_PI / 4));
    // At 45 degrees both sides of the box are (width + height) x 0.707, so the box is square
    // whatever the bounds; 50 x 30 gives about 56.6 x 56.6. No size can yield 300 x 10, so the
    // size has to stay.
    CGSize before = view->bounds().size;
    view->setFrame(CGRectMake(0, 0, 300, 10));
    EXPECT_EQ(view->bounds().size, before);
    expectPoint(view->frame().origin, CGPointMake(0, 0));
}

TEST_F(UIKitTest, ConvertPointThroughTransformsAndScrollOffsets)
{
    auto outer = addView(CGRectMake(10, 10, 200, 200));
    // With this bounds origin, a point in outer lies at (x + 10, y - 40) in the window.
    outer->setBounds(CGRectMake(0, 50, 200, 200)); // scrolled down by 50
    auto inner = addView(CGRectMake(20, 70, 40, 40), outer);
    inner->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    // inner's centre is (40, 90) in outer, (50, 50) in the window.
    expectPoint(inner->convertPointToView(CGPointMake(20, 20), nullptr), CGPointMake(50, 50));
    // Bounds point (40, 20) is 20 right of the centre; turned a quarter it lies 20 below.
    expectPoint(inner->convertPointToView(CGPointMake(40, 20), nullptr), CGPointMake(50, 70));
    expectPoint(inner->convertPointFromView(CGPointMake(50, 70), nullptr), CGPointMake(40, 20));
    // The same point seen from outer: inner's centre (40, 90) plus 20 downwards gives (40, 110).
    expectPoint(outer->convertPointFromView(CGPointMake(40, 20), inner.get()), CGPointMake(40, 110));
    // A converted rectangle is the box around its turned corners, which in the superview is by
    // definition the frame.
    expectRect(inner->convertRectToView(inner->bounds(), outer.get()), inner->frame());
}

TEST_F(UIKitTest, HitTestingFollowsTransformsAndSkipsHiddenAndDisabledViews)
{
    auto back = addView(CGRectMake(0, 0, 320, 568));
    auto rotated = addView(CGRectMake(100, 100, 100, 20), back);
    rotated->setTransform(CGAffineTransformMakeRotation(M_PI / 2)); // now covers x 140..160, y 60..160
    auto hidden = addView(CGRectMake(0, 0, 50, 50), back);
    hidden->setHidden(true);
    auto faded = addView(CGRectMake(50, 0, 50, 50), back);
    // Not zero, yet so faint that the view must be passed over like a hidden one.
    faded->setAlpha(0.005);
    auto disabled = addView(CGRectMake(0, 300, 50, 50), back);
    disabled->setUserInteractionEnabled(false);
    // The child itself accepts touches. Its parent does not, and that shuts out the whole subtree,
    // so (5, 305) falls through to back.
    auto child = addView(CGRectMake(0, 0, 10, 10), disabled);
    auto front = addView(CGRectMake(200, 200, 50, 50), back);
    auto covered = addView(CGRectMake(0, 0, 50, 50), front);
    // Has the same frame as covered but was added later, so it lies in front and takes the touch.
    auto cover = addView(CGRectMake(0, 0, 50, 50), front);

    struct Case {
        CGPoint point;
        std::shared_ptr<UIView> expected;
    };
    // The first two points separate the turned shape from the original one: (150, 70) is inside
    // only after the turn, (190, 110) only before it. The last point lies to the right of back's
    // 320 points.
    const Case cases[] = {
        { { 150, 70 }, rotated },
        { { 190, 110 }, back },
        { { 10, 10 }, back },
        { { 60, 10 }, back },
        { { 5, 305 }, back },
        { { 210, 210 }, cover },
        { { 400, 10 }, nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ(window->hitTest(c.point, nullptr), c.expected) << c.point.x << "," << c.point.y;
}

TEST_F(UIKitTest, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    // The parent grows by 100 across and 50 down, and the flexible parts share that in proportion
    // to their size. With both side margins flexible, 20 and 80 split the 100 as 20 and 80, so the
    // left margin becomes 40. With top margin and height flexible, 10 and 40 split the 50 as 10
    // and 40, giving a top of 20 and a height of 80.
    struct Case {
        uint32_t mask;
        CGRect after;
    };
    // Superview 200 x 100 grows to 300 x 150; the child starts at (20, 10, 100, 40).
    const Case cases[] = {
        { UIViewAutoresizingNone, CGRectMake(20, 10, 100, 40) },
        { UIViewAutoresizingFlexibleWidth, CGRectMake(20, 10, 200, 40) },
        { UIViewAutoresizingFlexibleLeftMargin, CGRectMake(120, 10, 100, 40) },
        { UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin, CGRectMake(20, 10, 100, 40) },
        { UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin, CGRectMake(40, 10, 100, 40) },
        { UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight, CGRectMake(20, 10, 200, 90) },
        { UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleHeight, CGRectMake(20, 20, 100, 80) },
    };
    for (const auto& c : cases) {
        auto parent = addView(CGRectMake(0, 0, 200, 100));
        auto child = addView(CGRectMake(20, 10, 100, 40), parent);
        child->setAutoresizingMask(c.mask);
        // Resizing the parent adjusts the child at once; its frame is read next without a layout
        // pass being requested.
        parent->setFrame(CGRectMake(0, 0, 300, 150));
        expectRect(child->frame(), c.after);
    }
}

TEST_F(UIKitTest, SubviewOrderAndRefusedCycles)
{
    auto parent = addView(CGRectMake(0, 0, 100, 100));
    auto a = addView(CGRectZero, parent), b = addView(CGRectZero, parent), c = addView(CGRectZero, parent);
    parent->bringSubviewToFront(a);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>> { b, c, a }));
    parent->sendSubviewToBack(c);
    // The order was c, b, a. Here b is already a subview, so inserting it moves it and leaves no
    // second entry.
    parent->insertSubviewAboveSubview(b, a);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>> { c, a, b }));
    parent->exchangeSubviewAtIndex(0, 2);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>> { b, a, c }));
    // The layers follow the views.
    const auto& layers = parent->layer()->sublayers();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0], b->layer());
    EXPECT_EQ(layers[2], c->layer());
    // A view cannot become its own descendant.
    a->addSubview(parent);
    // The refused call leaves parent where it was, under the window, and does not detach it first.
    EXPECT_EQ(parent->superview(), std::static_pointer_cast<UIView>(window));
    a->addSubview(a);
    EXPECT_TRUE(a->subviews().empty());
    b->setTag(7);
    EXPECT_EQ(window->viewWithTag(7), b);
    b->removeFromSuperview();
    EXPECT_EQ(window->viewWithTag(7), nullptr);
    EXPECT_EQ(b->window(), nullptr);
}

namespace {

// Writes each hook into a log, with "(nil)" showing that the view is leaving its superview or
// window.
class HookView : public UIView {
public:
    // Borrowed from the caller. It must be set before the view is first added, because the hooks
    // write through it.
    std::vector<std::string>* log { nullptr };
    void willMoveToSuperview(UIView* s) override { log->push_back(s ? "willSuper" : "willSuper(nil)"); }
    void willMoveToWindow(UIWindow* w) override { log->push_back(w ? "willWindow" : "willWindow(nil)"); }
    void didMoveToWindow() override { log->push_back("didWindow"); }
    void didMoveToSuperview() override { log->push_back("didSuper"); }
    void layoutSubviews() override { log->push_back("layout"); }
};

} // namespace

TEST_F(UIKitTest, MoveHooksAndLayoutRunInTheDevicesOrder)
{
    std::vector<std::string> log;
    auto view = std::make_shared<HookView>();
    view->log = &log;
    window->addSubview(view);
    // Adding the view only marks it for layout; this pass runs it and yields the first "layout".
    window->layoutAndDisplayIfNeeded();
    window->layoutAndDisplayIfNeeded(); // no second layout without a change
    view->setNeedsLayout();
    view->layoutIfNeeded();
    view->removeFromSuperview();
    // The window hooks are nested between the superview hooks, both on the way in and on the way
    // out. The second "layout" comes from setNeedsLayout() followed by layoutIfNeeded(). The "did"
    // hooks take no argument, so they read the same in both directions.
    EXPECT_EQ(log,
        (std::vector<std::string> { "willSuper", "willWindow", "didWindow", "didSuper", "layout", "layout",
            "willSuper(nil)", "willWindow(nil)", "didWindow", "didSuper" }));
}
