/*
 * Drives scroll views with simulated fingers and a simulated clock, then checks the offset and
 * what the delegate was told. The fixture's makeScrollView attaches one shared recorder to the
 * views it creates, and drag produces a slow or a fast finger movement depending on the time
 * between steps. Tests read the offset while the finger is down or just after it lifts, then
 * advance the clock until bouncing, paging or deceleration has ended and read it again. The
 * largest resting offset is the content size less the frame size.
 */
#include "support/UIKitTest.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Records what the scroll view tells its delegate.
class Recorder : public UIScrollViewDelegate {
public:
    // Scroll reports are counted separately, so this list holds just the start and end events, in
    // order.
    std::vector<std::string> events;
    int scrolls { 0 };
    bool lastDecelerate { false };

    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(UIScrollView&) override { events.push_back("willBeginDragging"); }
    // Leaves the proposed target offset untouched, so the scroll view comes to rest where it
    // chose.
    void scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint&) override { events.push_back("willEndDragging"); }
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override
    {
        lastDecelerate = decelerate;
        events.push_back(decelerate ? "didEndDragging+decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { events.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView&) override { events.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { events.push_back("didEndScrollingAnimation"); }
    void scrollViewWillBeginZooming(UIScrollView&, UIView*) override { events.push_back("willBeginZooming"); }
    void scrollViewDidEndZooming(UIScrollView&, UIView*, CGFloat) override { events.push_back("didEndZooming"); }
};

class UIScrollViewTest : public UIKitTest {
protected:
    // The delegate is attached after the content size is set, so that setup step cannot add to the
    // recorder.
    std::shared_ptr<UIScrollView> makeScrollView(CGRect frame, CGSize content)
    {
        auto view = std::make_shared<UIScrollView>(frame);
        view->setContentSize(content);
        view->setDelegate(recorder);
        window->addSubview(view);
        return view;
    }
    // A finger moved in steps, `dt` seconds apart (0: all at one instant, so no flick).
    void drag(CGPoint from, CGPoint to, int steps = 10, double dt = 0, bool lift = true)
    {
        fingers->down(1, from);
        for (int i = 1; i <= steps; ++i) {
            // Time passes before the move, so the step has a speed: 20 points in 0.016 seconds is
            // 1250 points per second.
            if (dt > 0)
                advance(dt);
            // Each position is worked out from the start, so rounding does not build up and the
            // last step lands on the target. From 380 to 180 in 10 steps gives 360, 340 and so on.
            fingers->move(1, { from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps });
        }
        // Leaving the finger down lets a test look at the offset in the middle of a drag.
        if (lift)
            fingers->up(1);
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(UIScrollViewTest, OffsetSetByCodeIsTakenAsGivenAndReportedAtOnce)
{
    auto scroll = makeScrollView(CGRectMake(0, 0, 320, 400), { 320, 1000 });
    struct Case {
        CGPoint offset;
    };
    // The valid range here is 0 to 600, yet -80 and 5000 must be kept: offsets set by code are not
    // clamped.
    const Case cases[] = { { { 0, 250 } }, { { 0, -80 } }, { { -5, 5000 } }, { { 37.5, 600 } } };
    for (auto& c : cases) {
        int before = recorder->scrolls;
        scroll->setContentOffset(c.offset);
        EXPECT_EQ(scroll->contentOffset(), c.offset);
        EXPECT_EQ(recorder->scrolls, before + 1);
    }
    // Non-finite offsets are ignored.
    int before = recorder->scrolls;
    // One bad coordinate discards the whole offset, so the valid 3 is not applied either. The
    // animated form obeys the same rule.
    scroll->setContentOffset({ NAN, 3 });
    scroll->setContentOffset({ 0, INFINITY }, true);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(37.5, 600));
    EXPECT_EQ(recorder->scrolls, before);

    // Animated: the model moves at once, the end is reported when the animation has run.
    scroll->setContentOffset({ 0, 640 }, true);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 640));
    EXPECT_EQ(recorder->scrolls, before + 1);
    EXPECT_TRUE(recorder->events.empty());
    // Long enough for the animation to finish; until then no event has been recorded.
    advance(0.5);
    EXPECT_EQ(recorder->events, std::vector<std::string> { "didEndScrollingAnimation" });
}

TEST_F(UIScrollViewTest, DragFollowsTheFingerThenDeceleratesToRestWithinTheContent)
{
    auto scroll = makeScrollView(CGRectMake(0, 0, 320, 400), { 320, 2000 });
    // The first 20 points include the pan's 10-point hysteresis: the content follows from there on.
    drag({ 160, 380 }, { 160, 180 }, 10, 0.016, false);
    EXPECT_TRUE(scroll->isDragging());
    // The finger moved 200 points, and the first step of 20 went to starting the pan.
    EXPECT_NEAR(scroll->contentOffset().y, 180, 0.001);
    EXPECT_EQ(scroll->contentOffset().x, 0);
    fingers->up(1);
    EXPECT_TRUE(recorder->lastDecelerate);
    EXPECT_TRUE(scroll->isDecelerating());
    advance(0.1);
    // Sampled shortly after release to show that the content goes on moving by itself.
    CGFloat early = scroll->contentOffset().y;
    EXPECT_GT(early, 180);
    advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    CGFloat rest = scroll->contentOffset().y;
    EXPECT_GT(rest, early);
    // The content can go no further than 2000 - 400 = 1600.
    EXPECT_LE(rest, 1600);
    EXPECT_EQ(recorder->events,
        (std::vector<std::string> { "willBeginDragging", "willEndDragging", "didEndDragging+decelerate",
            "willBeginDecelerating", "didEndDecelerating" }));

    // A hard flick towards the end stops exactly at the end.
    recorder->events.clear();
    // Steps of 76 points in 0.01 seconds make 7600 points per second, enough to reach the end from
    // wherever the first drag came to rest.
    drag({ 160, 390 }, { 160, 10 }, 5, 0.01);
    advance(10);
    EXPECT_EQ(scroll->contentOffset().y, 1600);
    EXPECT_EQ(recorder->events.back(), "didEndDecelerating");
}

TEST_F(UIScrollViewTest, TouchingMovingContentStopsItAndCodeOffsetsStopDeceleration)
{
    auto scroll = makeScrollView(CGRectMake(0, 0, 320, 400), { 320, 5000 });
    // The content is long enough, with 4600 points of travel, that the edge does not stop the
    // movement first.
    drag({ 160, 390 }, { 160, 190 }, 10, 0.01);
    ASSERT_TRUE(scroll->isDecelerating());
    advance(0.1);
    // Even setting the offset it already has ends the deceleration.
    scroll->setContentOffset(scroll->contentOffset());
    EXPECT_FALSE(scroll->isDecelerating());
    CGPoint held = scroll->contentOffset();
    advance(2);
    EXPECT_EQ(scroll->contentOffset(), held);
    // Stopped by code: no end of deceleration is reported.
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "didEndDecelerating"), 0);
}

TEST_F(UIScrollViewTest, PullingPastTheEdgeResistsAndSpringsBack)
{
    struct Case {
        bool bounces;
        bool resists;
    };
    for (Case c : { Case { true, true }, Case { false, false } }) {
        SCOPED_TRACE(c.bounces);
        recorder->events.clear();
        auto scroll = makeScrollView(CGRectMake(0, 0, 320, 400), { 320, 1000 });
        scroll->setBounces(c.bounces);
        // The finger pulls down by 210 points with no time passing, so what happens on release is
        // due to the position and not to a flick.
        drag({ 160, 20 }, { 160, 230 }, 10, 0, false);
        CGFloat pulled = scroll->contentOffset().y;
        if (c.resists) {
            // Beyond the top, by less than the finger moved.
            EXPECT_LT(pulled, -20);
            EXPECT_GT(pulled, -200);
        } else {
            EXPECT_EQ(pulled, 0);
        }
        fingers->up(1);
        // Releasing beyond the edge counts as decelerating even without speed, because the content
        // still has to spring back. Without bouncing it never left the edge.
        EXPECT_EQ(recorder->lastDecelerate, c.resists);
        advance(2);
        EXPECT_EQ(scroll->contentOffset().y, 0);
        // The next case puts its view in the same place, so this one is taken away first.
        scroll->removeFromSuperview();
    }
}

TEST_F(UIScrollViewTest, AMenuOnePointWiderThanItsFrameStillScrollsSideways)
{
    struct Case {
        CGFloat contentWidth;
        bool scrolls;
        CGFloat rest;
    };
    // The range is the content width less 320, so 321 leaves one point and 320 none. The drag
    // covers 110 points in steps of 11, and the first step starts the pan, so 910 comes to rest at
    // 99.
    for (Case c : { Case { 321, true, 1 }, Case { 320, false, 0 }, Case { 910, true, 99 } }) {
        SCOPED_TRACE(c.contentWidth);
        auto menu = makeScrollView(CGRectMake(0, 488, 320, 80), { c.contentWidth, 0 });
        // The finger lifts but no time passes, so the 321 menu is still pulled beyond its single
        // point when it is checked, and springs back to 1 later.
        drag({ 300, 528 }, { 190, 528 });
        if (c.scrolls)
            EXPECT_GT(menu->contentOffset().x, 1);
        else
            EXPECT_EQ(menu->contentOffset().x, 0);
        // Never up or down: the content has no height.
        EXPECT_EQ(menu->contentOffset().y, 0);
        advance(2);
        EXPECT_EQ(menu->contentOffset(), CGPointMake(c.rest, 0));
        menu->removeFromSuperview();
    }
}

TEST_F(UIScrollViewTest, PagingSnapsToAPage)
{
    struct Case {
        // Positive when the finger moves left, towards later pages.
        CGFloat distance;
        double stepTime; // 0: a slow release, no flick
        CGFloat page;
    };
    // Pages start at 0, 320 and 640, and a slow release turns at 160. A drag of 200 loses its
    // first step of 20 and moves the content 180, which is enough; a drag of 100 moves it 90,
    // which is not.
    const Case cases[] = {
        { 200, 0, 320 }, // past half a page
        { 100, 0, 0 }, // not far enough: back
        { 60, 0.01, 320 }, // a short flick turns the page
        { 900, 0.01, 320 }, // one page per flick at most
        { -100, 0.01, 0 }, // against the first page: stays
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.distance);
        auto scroll = makeScrollView(CGRectMake(0, 0, 320, 400), { 960, 400 });
        scroll->setPagingEnabled(true);
        drag({ 250, 200 }, { 250 - c.distance, 200 }, 10, c.stepTime);
        advance(2);
        EXPECT_EQ(scroll->contentOffset(), CGPointMake(c.page, 0));
        scroll->removeFromSuperview();
    }
}

TEST_F(UIScrollViewTest, TwoFingerScrollingLeavesOneFingerToADrawingView)
{
    auto scroll = makeScrollView(CGRectMake(0, 0, 320, 400), { 640, 800 });
    auto canvas = addView(CGRectMake(0, 0, 640, 800), scroll);
    auto draw = std::make_shared<UIPanGestureRecognizer>();
    // Drawing takes one finger and the scroll view's pan is set to need two, so the number of
    // touches decides which of them acts.
    draw->setMaximumNumberOfTouches(1);
    std::vector<UIGestureRecognizerState> strokes;
    draw->addAction([&](UIGestureRecognizer& g) { strokes.push_back(g.state()); });
    canvas->addGestureRecognizer(draw);
    // What the drawing tools do to the editor's scroll view.
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(4);
    scroll->panGestureRecognizer()->setMinimumNumberOfTouches(2);
    scroll->panGestureRecognizer()->setDelaysTouchesBegan(false);
    // Checked before use because the next line dereferences it.
    ASSERT_NE(scroll->pinchGestureRecognizer(), nullptr);
    scroll->pinchGestureRecognizer()->setDelaysTouchesBegan(false);

    drag({ 100, 300 }, { 100, 100 });
    EXPECT_EQ(scroll->contentOffset(), CGPointZero);
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.front(), UIGestureRecognizerState::Began);
    EXPECT_EQ(strokes.back(), UIGestureRecognizerState::Ended);

    strokes.clear();
    fingers->down(1, { 100, 300 });
    // Both fingers are down before either moves, and they move together 60 points apart, so the
    // gesture is a scroll and not a pinch.
    fingers->down(2, { 160, 300 });
    for (int i = 1; i <= 10; ++i)
        fingers->moveAll({ { 1, { 100, 300 - 15.0 * i } }, { 2, { 160, 300 - 15.0 * i } } });
    fingers->up(1);
    fingers->up(2);
    EXPECT_GT(scroll->contentOffset().y, 100);
    // The second touch exceeds the drawing recogniser's maximum, so not even a cancelled stroke is
    // reported.
    EXPECT_TRUE(strokes.empty());
}

TEST_F(UIScrollViewTest, TapsOnContentStillWorkWhileDragsScroll)
{
    // One point of extra width is enough to make the menu scrollable.
    auto menu = makeScrollView(CGRectMake(0, 488, 320, 80), { 321, 0 });
    int buttonTaps = 0, tileTaps = 0;
    // The button covers x 0 to 70 and the tile 70 to 140, so taps at 35 and 105 hit their middles.
    auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 70, 80));
    button->addAction([&](UIControl&, UIEvent*) { ++buttonTaps; }, UIControlEventTouchUpInside);
    menu->addSubview(button);
    auto tile = addView(CGRectMake(70, 0, 70, 80), menu);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addAction([&](UIGestureRecognizer&) { ++tileTaps; });
    tile->addGestureRecognizer(tap);

    fingers->tap({ 35, 528 });
    fingers->tap({ 105, 528 });
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(tileTaps, 1);

    // A drag that starts on them scrolls instead, and neither fires.
    drag({ 35, 528 }, { 5, 528 });
    // The first drag shifts the content by less than 30 points, so a finger at 105 still lands on
    // the tile.
    drag({ 105, 528 }, { 60, 528 });
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(tileTaps, 1);
    EXPECT_GT(menu->contentOffset().x, 1);
}

TEST_F(UIScrollViewTest, ScrollRectToVisibleMovesTheLeastDistance)
{
    auto scroll = makeScrollView(CGRectMake(0, 0, 320, 400), { 320, 2000 });
    struct Case {
        CGRect rect;
        CGFloat offset;
    };
    // The cases build on each other, as each starts from the offset the last one left. The second
    // gives 900 + 100 - 400 = 600, which is why 50 then lies above the visible part. The last
    // would need 1690 and stops at 1600.
    const Case cases[] = {
        { CGRectMake(0, 100, 10, 10), 0 }, // already visible
        { CGRectMake(0, 900, 10, 100), 600 }, // below: its bottom edge comes to the bottom
        { CGRectMake(0, 50, 10, 10), 50 }, // above: its top comes to the top
        { CGRectMake(0, 1990, 10, 100), 1600 }, // beyond the content: as far as it goes
    };
    for (auto& c : cases) {
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(scroll->contentOffset().y, c.offset);
    }
}

TEST_F(UIScrollViewTest, WithScrollingOffOnlyCodeMovesThePages)
{
    // The text panel's three pages: paging on, user scrolling off.
    auto pages = makeScrollView(CGRectMake(0, 0, 320, 200), { 960, 200 });
    pages->setPagingEnabled(true);
    pages->setScrollEnabled(false);
    // A movement of 280 points would turn the page if user scrolling were on.
    drag({ 300, 100 }, { 20, 100 });
    advance(1);
    EXPECT_EQ(pages->contentOffset(), CGPointZero);
    // The drag is not merely without effect: it never begins, so the delegate hears nothing.
    EXPECT_TRUE(recorder->events.empty());
    // Switching off user scrolling does not block code. The offset of the third page, 640, can be
    // read at once, before the animation has run.
    pages->setContentOffset({ 2 * 320, 0 }, true);
    EXPECT_EQ(pages->contentOffset(), CGPointMake(640, 0));
}
