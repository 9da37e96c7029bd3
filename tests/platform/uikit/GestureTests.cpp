/*
 * Drives gesture recognisers with simulated fingers and a clock the test moves, and checks which
 * states their actions see. A typical test attaches recognisers to views, feeds down, move and up
 * events, and compares the log filled through recorded with the expected sequence. advance moves
 * the time on where a timeout, a press duration or a velocity depends on it. TouchLog shows the
 * other side: which touches the view itself still receives while a recogniser is deciding.
 */
#include "support/UIKitTest.h"

#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <cmath>

using S = UIGestureRecognizerState;

namespace {

// Records the state seen by every action call.
template<class R> std::shared_ptr<R> recorded(std::vector<S>& log)
{
    auto r = std::make_shared<R>();
    // The action keeps a reference to log, so the log must live as long as the recogniser can
    // still send actions.
    r->addAction([&log](UIGestureRecognizer& g) { log.push_back(g.state()); });
    return r;
}

// Agrees to whatever pair it is asked about. Tests set it on one recogniser of a pair only, and
// that is enough for both to run.
class Simultaneous : public UIGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneously(UIGestureRecognizer&, UIGestureRecognizer&) override
    {
        return true;
    }
};

// Logs one word per callback, however many touches the set carries, and does not pass the call on
// to UIView.
class TouchLog : public UIView {
public:
    std::vector<std::string> log;
    void touchesBegan(const UITouchSet&, UIEvent*) override { log.push_back("began"); }
    void touchesMoved(const UITouchSet&, UIEvent*) override { log.push_back("moved"); }
    void touchesEnded(const UITouchSet&, UIEvent*) override { log.push_back("ended"); }
    void touchesCancelled(const UITouchSet&, UIEvent*) override { log.push_back("cancelled"); }
};

} // namespace

TEST_F(UIKitTest, TapRecognisesOnLiftAndFailsOnMovement)
{
    auto view = addView(CGRectMake(0, 0, 100, 100));
    std::vector<S> log;
    auto tap = recorded<UITapGestureRecognizer>(log);
    view->addGestureRecognizer(tap);
    fingers->tap({ 50, 50 });
    EXPECT_EQ(log, std::vector<S> { S::Ended });
    // The action saw Ended, but when the tap returns the recogniser is already back at Possible,
    // ready for the next touch.
    EXPECT_EQ(tap->state(), S::Possible);
    // Moving more than the allowable movement fails it.
    fingers->down(1, { 10, 10 });
    fingers->move(1, { 10, 25 });
    fingers->up(1);
    EXPECT_EQ(log.size(), 1u);
    // Two fingers do not make a one-finger tap.
    fingers->down(1, { 10, 10 });
    fingers->down(2, { 20, 10 });
    fingers->up(1);
    fingers->up(2);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(UIKitTest, SingleTapWaitsForTheDoubleTapToFail)
{
    auto view = addView(CGRectMake(0, 0, 100, 100));
    std::vector<S> singles, doubles;
    auto single = recorded<UITapGestureRecognizer>(singles);
    auto twice = recorded<UITapGestureRecognizer>(doubles);
    twice->setNumberOfTapsRequired(2);
    // Without this the first tap of a double tap would already be reported as a single one. The
    // single tap now has to wait until the double one has failed.
    single->requireGestureRecognizerToFail(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    fingers->tap({ 50, 50 });
    EXPECT_TRUE(singles.empty());
    advance(0.5); // the double tap times out, then the single one recognises
    EXPECT_EQ(singles, std::vector<S> { S::Ended });

    fingers->tap({ 50, 50 });
    advance(0.1);
    fingers->tap({ 52, 50 });
    // Waits well past the double tap's time limit, so a single tap that was still held back would
    // show up in singles.
    advance(1);
    EXPECT_EQ(doubles, std::vector<S> { S::Ended });
    EXPECT_EQ(singles.size(), 1u);
}

TEST_F(UIKitTest, PanBeginsAfterTheHysteresisAndReportsTranslationAndVelocity)
{
    auto view = addView(CGRectMake(0, 0, 300, 300));
    std::vector<S> log;
    std::vector<CGPoint> translations;
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addAction([&](UIGestureRecognizer& g) {
        log.push_back(g.state());
        translations.push_back(static_cast<UIPanGestureRecognizer&>(g).translationInView(view.get()));
    });
    view->addGestureRecognizer(pan);
    fingers->down(1, { 100, 100 });
    // Five points from the start are too few to begin the pan; the next move, at 12 points, is
    // enough.
    fingers->move(1, { 105, 100 });
    EXPECT_TRUE(log.empty());
    advance(0.05);
    fingers->move(1, { 112, 100 });
    advance(0.05);
    fingers->move(1, { 132, 110 });
    EXPECT_NEAR(pan->velocityInView(view.get()).x, 320, 1e-6); // (132 - 100) over the last 0.1 s
    pan->setTranslation(CGPointZero, view.get());
    fingers->move(1, { 140, 110 });
    fingers->up(1);
    EXPECT_EQ(log, (std::vector<S> { S::Began, S::Changed, S::Changed, S::Ended }));
    // Translation counts from where the pan began, (112, 100), not from the touch down, so the
    // first value is zero. The move to (132, 110) gives (20, 10). setTranslation then zeroes it
    // there, and the move to (140, 110) gives (8, 0).
    EXPECT_EQ(translations[0], CGPointMake(0, 0));
    EXPECT_EQ(translations[1], CGPointMake(20, 10));
    EXPECT_EQ(translations[2], CGPointMake(8, 0));
}

TEST_F(UIKitTest, PanTranslationIsInTheGivenViewsCoordinates)
{
    auto view = addView(CGRectMake(100, 100, 100, 100));
    view->setTransform(CGAffineTransformMakeScale(2, 2));
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    view->addGestureRecognizer(pan);
    CGPoint seen {};
    pan->addAction([&](UIGestureRecognizer&) { seen = pan->translationInView(view.get()); });
    fingers->down(1, { 150, 150 });
    fingers->move(1, { 160, 150 });
    fingers->move(1, { 180, 170 });
    // The pan begins at (160, 150), so the last move is (20, 20) in the window. At scale 2 that is
    // (10, 10) in the view's own coordinates.
    EXPECT_EQ(seen, CGPointMake(10, 10));
}

TEST_F(UIKitTest, OneFingerDrawsWhileTwoScroll)
{
    auto outer = addView(CGRectMake(0, 0, 320, 400));
    auto inner = addView(CGRectMake(0, 0, 320, 400), outer);
    std::vector<S> draw, scroll;
    auto drawPan = recorded<UIPanGestureRecognizer>(draw);
    drawPan->setMaximumNumberOfTouches(1);
    auto scrollPan = recorded<UIPanGestureRecognizer>(scroll);
    scrollPan->setMinimumNumberOfTouches(2);
    inner->addGestureRecognizer(drawPan);
    outer->addGestureRecognizer(scrollPan);

    // The single move both passes the hysteresis and starts the pan, so it is logged as Began and
    // no Changed follows.
    fingers->down(1, { 100, 100 });
    fingers->move(1, { 100, 130 });
    fingers->up(1);
    EXPECT_EQ(draw, (std::vector<S> { S::Began, S::Ended }));
    EXPECT_TRUE(scroll.empty());

    draw.clear();
    fingers->down(1, { 100, 100 });
    fingers->down(2, { 150, 100 });
    // Both fingers move in one event, which again gives one Began. The two lifts afterwards give
    // just one Ended.
    fingers->moveAll({ { 1, { 100, 130 } }, { 2, { 150, 130 } } });
    fingers->up(1);
    fingers->up(2);
    EXPECT_TRUE(draw.empty());
    EXPECT_EQ(scroll, (std::vector<S> { S::Began, S::Ended }));
}

TEST_F(UIKitTest, NestedRecognisersAreExclusiveUnlessTheDelegateAllows)
{
    for (bool allow : { false, true }) {
        auto outer = addView(CGRectMake(0, 0, 320, 400));
        auto inner = addView(CGRectMake(0, 0, 100, 100), outer);
        std::vector<S> innerLog, outerLog;
        auto innerPan = recorded<UIPanGestureRecognizer>(innerLog);
        auto outerPan = recorded<UIPanGestureRecognizer>(outerLog);
        auto delegate = std::make_shared<Simultaneous>();
        // Without a delegate the inner pan begins first and shuts the outer one out, so outerLog
        // stays empty. With it, both report the same drag.
        if (allow)
            innerPan->setDelegate(delegate);
        inner->addGestureRecognizer(innerPan);
        outer->addGestureRecognizer(outerPan);
        fingers->down(1, { 50, 50 });
        fingers->move(1, { 50, 80 });
        fingers->up(1);
        EXPECT_EQ(innerLog, (std::vector<S> { S::Began, S::Ended }));
        EXPECT_EQ(outerLog.empty(), !allow);
        // Takes this round's recognisers out of the window, as their actions refer to logs that
        // end with this pass of the loop.
        outer->removeFromSuperview();
    }
}

TEST_F(UIKitTest, PinchAndRotationWithTwoFingers)
{
    auto view = addView(CGRectMake(0, 0, 320, 400));
    std::vector<S> pinchLog, rotationLog;
    auto pinch = recorded<UIPinchGestureRecognizer>(pinchLog);
    auto rotation = recorded<UIRotationGestureRecognizer>(rotationLog);
    auto delegate = std::make_shared<Simultaneous>();
    pinch->setDelegate(delegate);
    view->addGestureRecognizer(pinch);
    view->addGestureRecognizer(rotation);
    CGFloat scale = 0, angle = 0;
    pinch->addAction([&](UIGestureRecognizer&) { scale = pinch->scale(); });
    rotation->addAction([&](UIGestureRecognizer&) { angle = rotation->rotation(); });

    fingers->down(1, { 100, 200 });
    fingers->down(2, { 200, 200 });
    // Spread to 200 points apart and turn by a quarter (clockwise on screen).
    fingers->moveAll({ { 1, { 150, 150 } }, { 2, { 150, 350 } } });
    fingers->up(2);
    fingers->up(1);
    EXPECT_EQ(pinchLog, (std::vector<S> { S::Began, S::Ended }));
    EXPECT_EQ(rotationLog, (std::vector<S> { S::Began, S::Ended }));
    // The fingers start 100 apart, side by side, and end 200 apart, one above the other: 200 / 100
    // = 2. The line from the first to the second turns from pointing right to pointing down, which
    // is +90 degrees because y grows downwards.
    EXPECT_NEAR(scale, 2, 1e-9);
    EXPECT_NEAR(angle, M_PI / 2, 1e-9);
}

TEST_F(UIKitTest, LongPressBeginsWhenTheClockPassesTheDuration)
{
    auto view = addView(CGRectMake(0, 0, 100, 100));
    std::vector<S> log;
    auto press = recorded<UILongPressGestureRecognizer>(log);
    view->addGestureRecognizer(press);
    fingers->down(1, { 50, 50 });
    // 0.49 s is just short of the default half second and 0.51 s is just past it. No finger event
    // comes in between, so the clock alone starts the press.
    advance(0.49);
    EXPECT_TRUE(log.empty());
    advance(0.02);
    EXPECT_EQ(log, std::vector<S> { S::Began });
    // Once the press has begun, movement no longer fails it: 30 points along each axis are
    // reported as Changed.
    fingers->move(1, { 80, 80 });
    fingers->up(1);
    EXPECT_EQ(log, (std::vector<S> { S::Began, S::Changed, S::Ended }));
    // Moving beyond the allowable movement before the time fails it.
    log.clear();
    fingers->down(1, { 50, 50 });
    fingers->move(1, { 50, 70 });
    advance(1);
    fingers->up(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(UIKitTest, ARecognisedGestureCancelsTheViewsTouches)
{
    auto view = std::make_shared<TouchLog>();
    view->setFrame(CGRectMake(0, 0, 200, 200));
    window->addSubview(view);
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    view->addGestureRecognizer(pan);
    fingers->down(1, { 50, 50 });
    fingers->move(1, { 52, 50 });
    fingers->move(1, { 80, 50 });
    fingers->up(1);
    // The 2-point move still reaches the view. The move to x = 80 starts the pan, so the view gets
    // "cancelled" in its place, and the lift is not delivered at all.
    EXPECT_EQ(view->log, (std::vector<std::string> { "began", "moved", "cancelled" }));

    // Held back while the recogniser may still begin; released when it fails.
    view->log.clear();
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->setNumberOfTapsRequired(2);
    tap->setDelaysTouchesBegan(true);
    view->removeGestureRecognizer(pan);
    view->addGestureRecognizer(tap);
    fingers->down(1, { 50, 50 });
    EXPECT_TRUE(view->log.empty());
    // 40 points are too far for a tap, so it fails here, and the held "began" arrives ahead of
    // this move.
    fingers->move(1, { 90, 50 });
    EXPECT_EQ(view->log, (std::vector<std::string> { "began", "moved" }));
    fingers->up(1);
}

TEST_F(UIKitTest, ActionsWithAGoneTargetAreNotSent)
{
    auto view = addView(CGRectMake(0, 0, 100, 100));
    auto tap = std::make_shared<UITapGestureRecognizer>();
    int calls = 0;
    {
        auto target = std::make_shared<NSObject>();
        // The recogniser gets only a weak pointer, so the target dies at the end of this block.
        // The closure itself would still work, since calls lives on; the count staying at 1 shows
        // that the action is skipped.
        tap->addTarget(std::weak_ptr<NSObject>(target), [&](UIGestureRecognizer&) { ++calls; });
        view->addGestureRecognizer(tap);
        fingers->tap({ 10, 10 });
        EXPECT_EQ(calls, 1);
    }
    fingers->tap({ 10, 10 });
    EXPECT_EQ(calls, 1);
}
