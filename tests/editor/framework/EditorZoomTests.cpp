// The editor's image area zooming a 2448 x 3264 photo fitted into its 320 x 424 scroll view, with the editor's own
// fitting, zoom range and re-centring.

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Stands between the scroll view and the editor's own delegate: passes every call on and records it.
class Recorder : public UIScrollViewDelegate {
public:
    // Takes a share of the editor's delegate and keeps it for its whole life, so the editor still
    // gets its callbacks after the recorder has taken its place on the scroll view.
    explicit Recorder(std::shared_ptr<UIScrollViewDelegate> editor)
        : m_editor(std::move(editor))
    {
    }

    // Gesture milestones in the order they arrive. Plain scroll and zoom callbacks are left out,
    // since they can repeat during one gesture and would make an exact comparison of the list
    // depend on the number of steps.
    std::vector<std::string> events;
    // Counts zoom callbacks separately from the events, so a test can compare the number before
    // and after one call.
    int zooms { 0 };

    void scrollViewDidScroll(UIScrollView& scrollView) override { m_editor->scrollViewDidScroll(scrollView); }
    void scrollViewDidZoom(UIScrollView& scrollView) override
    {
        ++zooms;
        m_editor->scrollViewDidZoom(scrollView);
    }
    void scrollViewWillBeginDragging(UIScrollView& scrollView) override
    {
        events.push_back("willBeginDragging");
        m_editor->scrollViewWillBeginDragging(scrollView);
    }
    // The target is passed on by reference, so a resting point changed by the editor still reaches
    // the scroll view.
    void scrollViewWillEndDragging(UIScrollView& scrollView, CGPoint velocity, CGPoint& target) override
    {
        events.push_back("willEndDragging");
        m_editor->scrollViewWillEndDragging(scrollView, velocity, target);
    }
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override
    {
        // The flag is folded into the text, so one comparison of the list also checks whether the
        // drag went on to decelerate.
        events.push_back(decelerate ? "didEndDragging+decelerate" : "didEndDragging");
        m_editor->scrollViewDidEndDragging(scrollView, decelerate);
    }
    void scrollViewWillBeginDecelerating(UIScrollView& scrollView) override
    {
        events.push_back("willBeginDecelerating");
        m_editor->scrollViewWillBeginDecelerating(scrollView);
    }
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override
    {
        events.push_back("didEndDecelerating");
        m_editor->scrollViewDidEndDecelerating(scrollView);
    }
    void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) override
    {
        events.push_back("didEndScrollingAnimation");
        m_editor->scrollViewDidEndScrollingAnimation(scrollView);
    }
    // Has to return the editor's own answer: a scroll view without a view for zooming does not
    // zoom. It is a query, so nothing is recorded.
    std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView& scrollView) override
    {
        return m_editor->viewForZoomingInScrollView(scrollView);
    }
    void scrollViewWillBeginZooming(UIScrollView& scrollView, UIView* view) override
    {
        events.push_back("willBeginZooming");
        m_editor->scrollViewWillBeginZooming(scrollView, view);
    }
    void scrollViewDidEndZooming(UIScrollView& scrollView, UIView* view, CGFloat scale) override
    {
        events.push_back("didEndZooming");
        m_editor->scrollViewDidEndZooming(scrollView, view, scale);
    }

private:
    std::shared_ptr<UIScrollViewDelegate> m_editor;
};

// Builds the picture on the first call and hands the same one to later calls, so the large bitmap
// is made once per test process.
std::shared_ptr<UIImage> photo()
{
    static auto image = testimages::solid(2448, 3264, { 70, 150, 230, 255 });
    return image;
}

class EditorZoomTest : public EditorScreenFixture {
protected:
    EditorZoomTest()
        : EditorScreenFixture({ .photo = photo })
    {
    }
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function. The wrapper ends
        // this one too, before the editor is dereferenced.
        ASSERT_NO_FATAL_FAILURE(EditorScreenFixture::SetUp());
        scroll = editor->scrollView();
        image = editor->imageView();
        ASSERT_TRUE(scroll && image && scroll->delegate());
        // The editor's delegate has to be read before it is replaced in the next step; the
        // recorder would otherwise have nothing to pass calls on to.
        recorder = std::make_shared<Recorder>(scroll->delegate());
        scroll->setDelegate(recorder);
    }
    void advance(double seconds) { device->advance(seconds); }

    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<UIView> image;
    std::shared_ptr<Recorder> recorder;
};

// Compares each edge with a tolerance because fitted and scaled sizes carry rounding. The checks
// are not fatal, so one failure still shows the other three values.
void expectRect(CGRect actual, CGRect expected, double tolerance = 0.01)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

} // namespace

TEST_F(EditorZoomTest, ZoomScalesTheImageViewAndTheContentSize)
{
    // The height limits the fit: 424 / 3264 is about 0.1299, which makes the width 2448 * 0.1299 =
    // 318. The 2 points left of 320 are split, hence the x of 1.
    expectRect(image->frame(), CGRectMake(1, 0, 318, 424));
    // The upper limit is the scale at which one image pixel covers one point: 2448 / 318 = 7.698.
    EXPECT_NEAR(scroll->maximumZoomScale(), 7.698, 0.001);
    ASSERT_NE(scroll->pinchGestureRecognizer(), nullptr);

    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_NEAR(image->frame().size.width, 636, 0.01);
    EXPECT_NEAR(image->frame().size.height, 848, 0.01);
    EXPECT_NEAR(scroll->contentSize().width, 636, 0.01);
    EXPECT_NEAR(scroll->contentSize().height, 848, 0.01);
    EXPECT_EQ(image->transform(), CGAffineTransformMakeScale(2, 2));
    // Larger than the area: re-centring leaves it at the origin, and the offset rests inside the content.
    EXPECT_EQ(image->frame().origin, CGPointZero);
    // The exact offset is left open. The bounds are the content size less the visible area, 636 -
    // 320 = 316 across and 848 - 424 = 424 down.
    CGPoint offset = scroll->contentOffset();
    EXPECT_GE(offset.x, 0);
    EXPECT_LE(offset.x, 636 - 320);
    EXPECT_GE(offset.y, 0);
    EXPECT_LE(offset.y, 848 - 424);

    // Out of range and absurd values.
    scroll->setZoomScale(100);
    // 100 is cut to the upper limit.
    EXPECT_NEAR(scroll->zoomScale(), 7.698, 0.001);
    scroll->setZoomScale(NAN);
    scroll->setZoomScale(-1);
    // Neither NaN nor -1 moves the scale. The negative value is ignored rather than raised to the
    // minimum, or the scale would have dropped from 7.698.
    EXPECT_NEAR(scroll->zoomScale(), 7.698, 0.001);
}

TEST_F(EditorZoomTest, FreezingAtNinetyFivePercentUpdatesTheModelAtOnce)
{
    // Taken as a baseline because fitting the photo may already have caused zoom callbacks.
    int zoomsBefore = recorder->zooms;
    editor->fixZoomScaleWithAnimated(true);

    EXPECT_EQ(scroll->zoomScale(), 0.95);
    EXPECT_EQ(scroll->minimumZoomScale(), 0.95);
    EXPECT_EQ(scroll->maximumZoomScale(), 0.95);
    // Changing both limits and the scale must reach the delegate as a single zoom, not one for
    // each value.
    EXPECT_EQ(recorder->zooms, zoomsBefore + 1);
    // 318 * 0.95 = 302.1 and 424 * 0.95 = 402.8, centred in the area with margins of 8.95 and
    // 10.6.
    expectRect(image->frame(), CGRectMake((320 - 302.1) / 2, (424 - 402.8) / 2, 302.1, 402.8));
    EXPECT_NEAR(scroll->contentSize().width, 302.1, 0.01);
    // No zoom range, no pinch.
    EXPECT_EQ(scroll->pinchGestureRecognizer(), nullptr);

    // The animation only moves what the screen shows.
    advance(0.1);
    EXPECT_EQ(scroll->zoomScale(), 0.95);
    // Lets the first animation run out before the range is restored.
    advance(1);

    // Restoring the fitted range brings the pinch back.
    editor->resetZoomScaleWithAnimated(true);
    EXPECT_EQ(scroll->zoomScale(), 1);
    expectRect(image->frame(), CGRectMake(1, 0, 318, 424));
    EXPECT_NE(scroll->pinchGestureRecognizer(), nullptr);
}

TEST_F(EditorZoomTest, PinchZoomsAroundTheFingersAndBouncesBackToTheLimit)
{
    // Fingers around the image's point (100, 100) in window coordinates.
    CGPoint centre = scroll->convertPointToView({ 101, 100 }, nullptr);
    // Kept in the image's own coordinates, which zooming does not change. Converting it back later
    // therefore tells where the same spot of the photo has gone.
    CGPoint imagePoint = image->convertPointFromView(centre, nullptr);
    // The fingers start 40 points apart and stay symmetrical about the centre. Both move in one
    // step, since moving them singly would shift the midpoint and with it the point being zoomed
    // around.
    device->touchDown(1, { centre.x - 20, centre.y });
    device->touchDown(2, { centre.x + 20, centre.y });
    device->touchMoveAll({ { 1, { centre.x - 40, centre.y } }, { 2, { centre.x + 40, centre.y } } });
    device->touchMoveAll({ { 1, { centre.x - 60, centre.y } }, { 2, { centre.x + 60, centre.y } } });
    EXPECT_TRUE(scroll->isZooming());
    // The distance has grown from 40 to 120. The bound is loose, so it does not depend on where in
    // the movement the recogniser begins to count.
    EXPECT_GT(scroll->zoomScale(), 1.5);
    // The point under the fingers stays under them.
    CGPoint now = image->convertPointToView(imagePoint, nullptr);
    // (Within the point by which re-centring moves the image once it outgrows the area.)
    EXPECT_NEAR(now.x, centre.x, 1.5);
    EXPECT_NEAR(now.y, centre.y, 1.5);

    // Pinching in beyond the minimum overshoots, then settles at it.
    device->touchMoveAll({ { 1, { centre.x - 2, centre.y } }, { 2, { centre.x + 2, centre.y } } });
    EXPECT_LT(scroll->zoomScale(), 1);
    // The fingers are now 4 points apart, a tenth of the starting distance. Staying above 0.1
    // shows that the overshoot is damped and does not follow the raw ratio.
    EXPECT_GT(scroll->zoomScale(), 0.1);
    device->touchUp(1);
    device->touchUp(2);
    // The scale is already back at the limit before any time has passed.
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_FALSE(scroll->isZooming());
    // Gives the bounce time to finish, so that late callbacks would show up in the list. The exact
    // comparison also proves that the pinch was not reported as a drag.
    advance(1);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "willBeginZooming", "didEndZooming" }));
}
