/*
 * Runs a navigation controller as the window's root and checks its stack, its bar and the order of
 * the appearance callbacks. Recording controllers log their callbacks as lines, and take() hands
 * over the lines gathered since it was last called, so each comparison covers one step. Animated
 * changes log their "will" lines at once and their "did" lines after simulated time has been
 * advanced. Taps and swipes go through the simulated fingers, so they exercise the same stack as
 * the direct calls.
 */
#include "ControllerTestSupport.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPanGestureRecognizer.h"

using Lines = std::vector<std::string>;

namespace {

// Gives the window point at which a tap hits the middle of the view.
CGPoint centerInWindow(const std::shared_ptr<UIView>& view)
{
    return view->convertPointToView(CGPointMake(CGRectGetMidX(view->bounds()), CGRectGetMidY(view->bounds())), nullptr);
}

} // namespace

class NavigationTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        a = make("A");
        // The title is what the back button shows once another controller is pushed on top.
        a->setTitle("Albums");
        navigation = UINavigationController::initWithRootViewController(a);
        UIViewController::setRootViewControllerOfWindow(window, navigation);
        // Throws away what A logged while it first appeared, so that tests see only lines they
        // caused.
        take();
    }
    std::shared_ptr<RecordingController> a;
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(NavigationTest, PushAndPopRunTheDeviceOrder)
{
    auto b = make("B");
    b->setTitle("Photo");
    navigation->pushViewController(b, true);
    // B's view is loaded by the push itself, before A is told that it will disappear.
    EXPECT_EQ(take(), (Lines { "B viewDidLoad", "A viewWillDisappear", "B viewWillAppear" }));
    // The extra 0.05 seconds takes the clock safely past the end of the slide.
    advance(UINavigationController::kPushDuration + 0.05);
    EXPECT_EQ(take(), (Lines { "A viewDidDisappear", "B viewDidAppear" }));
    EXPECT_EQ(navigation->topViewController(), b);
    EXPECT_EQ(b->navigationController(), navigation);
    // A stays on the stack, but its view leaves the hierarchy while it is covered.
    EXPECT_EQ(a->view()->superview(), nullptr);

    // The popped controller is returned at once, although its view is still sliding out.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), b);
    EXPECT_EQ(take(), (Lines { "B viewWillDisappear", "A viewWillAppear" }));
    advance(UINavigationController::kPushDuration + 0.05);
    EXPECT_EQ(take(), (Lines { "B viewDidDisappear", "A viewDidAppear" }));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(b->navigationController(), nullptr);
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<UIViewController>> { a }));
}

TEST_F(NavigationTest, ATransitionStillSlidingFinishesWhenTheNextStarts)
{
    auto b = make("B");
    auto c = make("C");
    navigation->pushViewController(b, true);
    // No time passes between the two pushes, so this one has to finish the first: A and B get
    // their "did" lines before C is even loaded.
    navigation->pushViewController(c, true);
    advance(1);
    EXPECT_EQ(take(),
        (Lines { "B viewDidLoad", "A viewWillDisappear", "B viewWillAppear", "A viewDidDisappear", "B viewDidAppear",
            "C viewDidLoad", "B viewWillDisappear", "C viewWillAppear", "B viewDidDisappear", "C viewDidAppear" }));
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(NavigationTest, BarShowsTheStackAndItsBackButtonPops)
{
    auto b = make("B");
    b->setTitle("Photo");
    navigation->pushViewController(b, false);
    auto bar = navigation->navigationBar();
    ASSERT_EQ(bar->items().size(), 2u);
    EXPECT_EQ(bar->topItem(), b->navigationItem());
    // The title label and back button are asserted before use, because a null one would crash the
    // test instead of failing it.
    ASSERT_TRUE(bar->titleLabel());
    EXPECT_EQ(bar->titleLabel()->text(), "Photo");
    ASSERT_TRUE(bar->backButton());
    EXPECT_EQ(bar->backButton()->currentTitle(), "Albums");
    // The bar sits under the status bar and its background reaches up under it.
    EXPECT_TRUE(CGRectEqualToRect(bar->frame(), CGRectMake(0, 20, 320, 44)));

    fingers->tap(centerInWindow(bar->backButton()));
    // Gives a pop started by the button time to finish before the stack is read.
    advance(1);
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_EQ(bar->items().size(), 1u);
    // With just the root left there is nothing to go back to, so the button is gone.
    EXPECT_EQ(bar->backButton(), nullptr);
}

TEST_F(NavigationTest, PopsAndRefusals)
{
    qv::LogCapture logs(true);
    // The root controller cannot be popped: a single pop gives null and a pop to the root gives an
    // empty list.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr);
    EXPECT_TRUE(navigation->popToRootViewControllerAnimated(false).empty());
    auto b = make("B");
    auto c = make("C");
    navigation->pushViewController(b, false);
    navigation->pushViewController(b, false);
    EXPECT_TRUE(logs.contains("Pushing the same view controller instance more than once is not supported"));
    navigation->pushViewController(UINavigationController::initWithRootViewController(make("X")), false);
    EXPECT_TRUE(logs.contains("Pushing a navigation controller is not supported"));
    // A null controller is ignored.
    navigation->pushViewController(nullptr, false);
    navigation->pushViewController(c, false);
    // Of the five pushes only those of B and C count, which makes three with the root A.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    take();
    auto popped = navigation->popToRootViewControllerAnimated(false);
    // The popped controllers come back in stack order, lowest first.
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<UIViewController>> { b, c }));
    // Only the top disappears; B left the screen when C was pushed.
    EXPECT_EQ(take(), (Lines { "C viewWillDisappear", "A viewWillAppear", "C viewDidDisappear", "A viewDidAppear" }));
    // A controller that is not on the stack pops nothing.
    EXPECT_TRUE(navigation->popToViewController(make("Y"), false).empty());
}

TEST_F(NavigationTest, HiddenBarGivesTheContentTheWholeView)
{
    // Without extended edges the content starts below the bar, at 20 + 44 = 64, and gets the
    // remaining 504 points.
    a->setEdgesForExtendedLayout(UIRectEdgeNone);
    navigation->view()->layoutIfNeeded();
    EXPECT_TRUE(CGRectEqualToRect(a->view()->frame(), CGRectMake(0, 64, 320, 568 - 64)));
    navigation->setNavigationBarHidden(true, false);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(navigation->navigationBar()->isHidden());
    // The content also takes the status bar's strip, and no layout call is needed after hiding the
    // bar.
    EXPECT_TRUE(CGRectEqualToRect(a->view()->frame(), CGRectMake(0, 0, 320, 568)));
}

TEST_F(NavigationTest, EdgeSwipePopsUnlessTheRecogniserIsDisabled)
{
    // Moves one finger right by 240 points in 12 steps, so the recogniser sees a continuous drag:
    // from 5 it passes 25, 45 and so on up to 245. The second that follows lets a pop run to its
    // end.
    auto swipe = [&](CGFloat fromX) {
        fingers->down(1, CGPointMake(fromX, 300));
        for (CGFloat x = fromX + 20; x <= fromX + 240; x += 20)
            fingers->move(1, CGPointMake(x, 300));
        fingers->up(1);
        advance(1);
    };
    auto b = make("B");
    navigation->pushViewController(b, false);
    // Only a swipe that starts at the left edge pops.
    swipe(100);
    EXPECT_EQ(navigation->topViewController(), b);
    swipe(5);
    EXPECT_EQ(navigation->topViewController(), a);
    // B can be pushed again because the swipe took it off the stack.
    navigation->pushViewController(b, false);
    navigation->interactivePopGestureRecognizer()->setEnabled(false);
    swipe(5);
    EXPECT_EQ(navigation->topViewController(), b);
}
