/*
 * Drives view controllers through loading, presentation, dismissal, containment and root
 * replacement, and compares the lifecycle calls they record with exact sequences. Controllers
 * built by make() write lines such as "A viewDidLoad" into a shared log, and take() returns the
 * lines gathered so far and empties it, so each comparison covers just the steps since the
 * previous take(). Animated transitions stay open until advance() moves time past their duration,
 * while unanimated ones finish inside the call. Refused calls are told apart by the text they log.
 */
#include "ControllerTestSupport.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"

using Lines = std::vector<std::string>;

namespace {

// Counts the loading calls and asks for its own view from inside loadView(), the one moment when
// view() is re-entered before a view exists.
class CountingController : public UIViewController {
public:
    int loads { 0 };
    int didLoads { 0 };
    // Starts as a real view, so finding nullptr later proves that loadView() ran and that the
    // inner view() call returned none.
    std::shared_ptr<UIView> viewSeenInLoadView { std::make_shared<UIView>() };
    void loadView() override
    {
        ++loads;
        // Has to come before setView(): once a view is set, view() would simply return it and the
        // re-entry would go untested.
        viewSeenInLoadView = view();
        setView(std::make_shared<UIView>(CGRectMake(0, 0, 10, 10)));
    }
    void viewDidLoad() override { ++didLoads; }
};

} // namespace

TEST_F(ControllerTest, ViewLoadsLazilyAndOnce)
{
    auto controller = std::make_shared<CountingController>();
    // Asking whether the view is loaded must not load it, hence the check that loads is still 0
    // straight after.
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_EQ(controller->loads, 0);
    auto first = controller->view();
    auto second = controller->view();
    EXPECT_TRUE(controller->isViewLoaded());
    EXPECT_EQ(first, second);
    EXPECT_EQ(controller->loads, 1);
    EXPECT_EQ(controller->didLoads, 1);
    // Asking for the view from within loadView gets none instead of recursing.
    EXPECT_EQ(controller->viewSeenInLoadView, nullptr);
    // The view leads to its controller in the responder chain.
    EXPECT_EQ(first->nextResponder(), controller);
}

TEST_F(ControllerTest, TitleAlsoTitlesTheNavigationItem)
{
    auto controller = make("A");
    controller->setTitle("Edit");
    EXPECT_EQ(controller->navigationItem()->title(), "Edit");
    // Two calls must give the same object. An item made afresh on each call would lose the title
    // set through the controller.
    EXPECT_EQ(controller->navigationItem(), controller->navigationItem());
}

TEST_F(ControllerTest, AnimatedPresentAndDismissRunTheDeviceOrderThenTheCompletion)
{
    auto a = make("A");
    auto b = make("B");
    UIViewController::setRootViewControllerOfWindow(window, a);
    // Installing a root runs its whole appearance at once, with no advance() needed. Reading the
    // log here also empties it for the presentation below.
    EXPECT_EQ(take(), (Lines { "A viewDidLoad", "A viewWillAppear", "A viewDidAppear" }));

    ASSERT_TRUE(a->presentViewController(b, true, [this] { log->push_back("presented"); }));
    // An animated presentation loads B and sends both "will" calls before it returns; the "did"
    // calls and the completion wait for the end of the transition.
    EXPECT_EQ(take(), (Lines { "B viewDidLoad", "A viewWillDisappear", "B viewWillAppear" }));
    EXPECT_TRUE(b->isBeingPresented());
    EXPECT_EQ(b->view()->superview(), window);
    // The extra 0.05 puts the clock clearly past the end instead of exactly on it.
    advance(UIViewController::kTransitionDuration + 0.05);
    EXPECT_EQ(take(), (Lines { "B viewDidAppear", "A viewDidDisappear", "presented" }));
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    // The covered view leaves the window; the presented one covers it exactly.
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_TRUE(CGRectEqualToRect(b->view()->frame(), window->bounds()));

    // Called on the presented controller itself. B presents nothing, so the request removes B from
    // its presenter.
    b->dismissViewControllerAnimated(true, [this] { log->push_back("dismissed"); });
    EXPECT_EQ(take(), (Lines { "B viewWillDisappear", "A viewWillAppear" }));
    // A's view is back in the window from the start of the animation, since B uncovers it while
    // leaving.
    EXPECT_EQ(a->view()->superview(), window);
    advance(UIViewController::kTransitionDuration + 0.05);
    EXPECT_EQ(take(), (Lines { "A viewDidAppear", "B viewDidDisappear", "dismissed" }));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
}

TEST_F(ControllerTest, UnanimatedPresentationCompletesAtOnce)
{
    auto a = make("A");
    auto b = make("B");
    UIViewController::setRootViewControllerOfWindow(window, a);
    take();
    a->presentViewController(b, false, [this] { log->push_back("presented"); });
    // The order is the same as in the animated case, but the whole sequence, completion included,
    // is there without advance().
    EXPECT_EQ(take(),
        (Lines { "B viewDidLoad", "A viewWillDisappear", "B viewWillAppear", "B viewDidAppear", "A viewDidDisappear",
            "presented" }));
    // Dismissing from the presenter dismisses what it presents.
    a->dismissViewControllerAnimated(false);
    EXPECT_EQ(take(), (Lines { "B viewWillDisappear", "A viewWillAppear", "A viewDidAppear", "B viewDidDisappear" }));
}

TEST_F(ControllerTest, PresentingWhileATransitionRunsOrWhileAlreadyPresentingIsRefused)
{
    qv::LogCapture logs(true);
    auto a = make("A");
    auto b = make("B");
    auto c = make("C");
    UIViewController::setRootViewControllerOfWindow(window, a);
    // Left unfinished on purpose: without an advance(), the next call meets a transition that is
    // still running.
    ASSERT_TRUE(a->presentViewController(b, true));
    bool completed = false;
    EXPECT_FALSE(a->presentViewController(c, true, [&] { completed = true; }));
    EXPECT_TRUE(logs.contains("while a presentation is in progress"));
    // The refusal comes before C's view is touched, so a refused controller stays unloaded.
    EXPECT_FALSE(c->isViewLoaded());
    advance(1);

    // The transition is over now, so the refusal has another cause: A already presents B. The
    // different log text proves which check answered.
    EXPECT_FALSE(a->presentViewController(c, false, [&] { completed = true; }));
    EXPECT_TRUE(logs.contains("Attempt to present " + c->description() + " on " + a->description()
        + " which is already presenting " + b->description()));

    // Animated and not advanced, so the presentation and the second dismissal that follow both run
    // into it.
    b->dismissViewControllerAnimated(true);
    EXPECT_FALSE(a->presentViewController(c, false, [&] { completed = true; }));
    EXPECT_TRUE(logs.contains("while a dismissal is in progress"));
    // A dismissal during a transition is refused too, and keeps its completion.
    b->dismissViewControllerAnimated(false, [&] { completed = true; });
    EXPECT_TRUE(logs.contains("while a presentation or dismiss is in progress"));
    advance(1);
    // Four refused calls share this flag, three presentations and one dismissal, so one check
    // shows that none of their completions ran.
    EXPECT_FALSE(completed);
    // The refused second dismissal did not disturb the first, which still ran to its end.
    EXPECT_EQ(a->presentedViewController(), nullptr);

    // Once the stage is clear the same presentation goes through.
    EXPECT_TRUE(a->presentViewController(c, false, [&] { completed = true; }));
    EXPECT_TRUE(completed);
    a->dismissViewControllerAnimated(false);
}

TEST_F(ControllerTest, BadPresentationsAreRefusedWithoutCrashing)
{
    qv::LogCapture logs(true);
    auto a = make("A");
    auto b = make("B");
    EXPECT_FALSE(a->presentViewController(nullptr, false));
    // Not in a window.
    EXPECT_FALSE(a->presentViewController(b, false));
    EXPECT_TRUE(logs.contains("whose view is not in the window hierarchy"));
    UIViewController::setRootViewControllerOfWindow(window, a);
    // A is in the window by now, so the window check passes and the refusal must come from A
    // presenting itself.
    EXPECT_FALSE(a->presentViewController(a, false));
    EXPECT_TRUE(logs.contains("active controller"));
    // Nothing to dismiss: nothing happens.
    bool called = false;
    // B neither presents nor is presented. The completion stays uncalled, so a caller cannot count
    // on it when there is nothing to dismiss.
    b->dismissViewControllerAnimated(false, [&] { called = true; });
    EXPECT_FALSE(called);
}

TEST_F(ControllerTest, DismissingLowInAStackDismissesEverythingAbove)
{
    auto a = make("A");
    auto b = make("B");
    auto c = make("C");
    UIViewController::setRootViewControllerOfWindow(window, a);
    a->presentViewController(b, false);
    b->presentViewController(c, false);
    take();
    a->dismissViewControllerAnimated(false, [this] { log->push_back("done"); });
    // B left the screen when C covered it, so only C disappears.
    EXPECT_EQ(
        take(), (Lines { "C viewWillDisappear", "A viewWillAppear", "A viewDidAppear", "C viewDidDisappear", "done" }));
    // B gets no appearance calls, yet its link to C is cut and its view stays out of the window,
    // just as for C.
    EXPECT_EQ(b->presentedViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    EXPECT_EQ(b->view()->superview(), nullptr);
    EXPECT_EQ(c->view()->superview(), nullptr);
}

TEST_F(ControllerTest, ChildrenPresentThroughTheirContainer)
{
    auto a = make("A");
    auto b = make("B");
    auto navigation = UINavigationController::initWithRootViewController(a);
    UIViewController::setRootViewControllerOfWindow(window, navigation);
    take();
    ASSERT_TRUE(a->presentViewController(b, false));
    // The request climbs from the child to its container: B's presenter is the navigation
    // controller, while A, asked for what it presents, still answers B.
    EXPECT_EQ(b->presentingViewController(), navigation);
    EXPECT_EQ(a->presentedViewController(), b);
    // The container forwards the appearance calls to its visible child.
    EXPECT_EQ(take(),
        (Lines {
            "B viewDidLoad", "A viewWillDisappear", "B viewWillAppear", "B viewDidAppear", "A viewDidDisappear" }));
    b->dismissViewControllerAnimated(false);
    EXPECT_EQ(take(), (Lines { "B viewWillDisappear", "A viewWillAppear", "A viewDidAppear", "B viewDidDisappear" }));
}

TEST_F(ControllerTest, ContainmentCallsAndRefusals)
{
    qv::LogCapture logs(true);
    // Records the containment calls in order, with "-nil" marking a call that has no parent.
    struct Child : UIViewController {
        std::vector<std::string> calls;
        void willMoveToParentViewController(UIViewController* p) override { calls.push_back(p ? "will" : "will-nil"); }
        void didMoveToParentViewController(UIViewController* p) override { calls.push_back(p ? "did" : "did-nil"); }
    };
    auto parent = make("P");
    auto child = std::make_shared<Child>();
    // Adding sends "will" by itself, but "did" is left to the caller. Removal is the mirror image:
    // the caller sends "will" with null and removeFromParentViewController() sends "did" with
    // null. The four entries expected at the end show that neither side sends a call twice.
    parent->addChildViewController(child);
    child->didMoveToParentViewController(parent.get());
    EXPECT_EQ(child->parentViewController(), parent);
    ASSERT_EQ(parent->childViewControllers().size(), 1u);
    // A parent cannot become its child's child.
    child->addChildViewController(parent);
    EXPECT_TRUE(logs.contains("is an ancestor of"));
    EXPECT_EQ(parent->parentViewController(), nullptr);
    child->willMoveToParentViewController(nullptr);
    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(parent->childViewControllers().empty());
    EXPECT_EQ(child->calls, (Lines { "will", "did", "will-nil", "did-nil" }));
}

TEST_F(ControllerTest, RootViewControllerReplacementRunsAppearance)
{
    auto a = make("A");
    auto b = make("B");
    UIViewController::setRootViewControllerOfWindow(window, a);
    take();
    UIViewController::setRootViewControllerOfWindow(window, b);
    // A replacement does not interleave the two controllers as a presentation does: A finishes
    // disappearing before B's view is even loaded.
    EXPECT_EQ(take(),
        (Lines {
            "A viewWillDisappear", "A viewDidDisappear", "B viewDidLoad", "B viewWillAppear", "B viewDidAppear" }));
    EXPECT_EQ(window->rootViewController(), b);
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), window);
}
