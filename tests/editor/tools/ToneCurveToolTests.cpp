// The tone curve: the curve view's points and their limits on their own, then the tool in the editor on the
// simulated phone, dragged, lowered, reset, confirmed and abandoned as a person would.

#include "editor/framework/QVImageEditor.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/tools/tonecurve/QVControlPoint.h"
#include "editor/tools/tonecurve/QVToneCurveTool.h"
#include "editor/tools/tonecurve/QVToneCurveView.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/imaging/CIVector.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include "support/EditorScreenFixture.h"
#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace {

using testimages::RGBA;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Counts change reports without rendering anything, so a test can tell a silent move from a
// reported one.
struct CountingDelegate : QVToneCurveGridDelegate {
    void toneCurveDidChange(QVToneCurveView*) override { ++reports; }
    int reports { 0 };
};

// The ASSERT leaves just this helper when the value is null, which avoids the dereference below;
// the calling test carries on, marked as failed.
void expectPoint(const std::shared_ptr<CIVector>& value, CGFloat x, CGFloat y, const char* what = "")
{
    ASSERT_TRUE(value) << what;
    EXPECT_NEAR(value->X(), x, 1e-9) << what;
    EXPECT_NEAR(value->Y(), y, 1e-9) << what;
}

// Mid greys left to right, 600 x 800.
std::shared_ptr<UIImage> photo()
{
    // Built once and shared, so tests can compare the image by pointer. The greys run from 40 at x
    // = 0 to 40 + 169 = 209 at x = 599, which leaves room to lighten or darken them before they
    // clip.
    static auto image = testimages::make(600, 800, [](size_t x, size_t) {
        const int v = int(40 + 170 * x / 600);
        return RGBA { v, v, v, 255 };
    });
    return image;
}

// MARK: the curve view on its own

class ToneCurveViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        holder = std::make_shared<UIView>(CGRectMake(0, 0, 320, 280));
        // A 240-point square makes a quarter of the grid 60 points. Its offset of (10, 20) matters
        // for the control points, whose centres are in the holder's coordinates and not the
        // curve's.
        curve = QVToneCurveView::initWithSuperview(holder, CGRectMake(10, 20, 240, 240));
        curve->setDelegate(delegate);
    }

    std::shared_ptr<UIView> holder;
    std::shared_ptr<QVToneCurveView> curve;
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
};

TEST_F(ToneCurveViewTest, StartsOnTheDiagonalWithPointsAboveTheCurveInItsSuperview)
{
    ASSERT_EQ(curve->controlPoints().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        expectPoint(curve->point(i), i * 0.25, i * 0.25);
        auto point = curve->controlPoints()[i];
        EXPECT_EQ(point->superview(), holder);
        EXPECT_EQ(point->frame().size, CGSizeMake(30, 30));
        // The view's y runs downwards while the tone runs upwards, hence the minus sign: point 1
        // at (0.25, 0.25) lies at (10 + 60, 260 - 60) = (70, 200).
        EXPECT_EQ(point->center(), CGPointMake(10 + 60 * i, 20 + 240 - 60 * i));
    }
    EXPECT_EQ(holder->subviews().front(), curve) << "the points lie above the curve view";
    EXPECT_EQ(delegate->reports, 0) << "the first reset happens before anyone listens";

    // The curve on screen is the grid's diagonal, from the bottom-left to the top-right corner.
    auto line = curve->curvePolyline();
    // One point on each side edge plus 100 samples of the spline between them, at indices 1 to
    // 100.
    ASSERT_EQ(line.size(), 102u);
    EXPECT_EQ(line.front(), CGPointMake(0, 240));
    EXPECT_EQ(line.back(), CGPointMake(240, 0));
    for (const auto& p : line)
        EXPECT_NEAR(p.x + p.y, 240, 1e-9);
}

TEST_F(ToneCurveViewTest, MovesStayWithinTheirLimits)
{
    // (index, px, py with y downwards) -> the value it gets, starting from the diagonal each time.
    struct Case {
        long index;
        CGPoint request;
        CGPoint expected;
        const char* what;
    };
    const Case cases[] = {
        { 2, { 0.6, 0.3 }, { 0.6, 0.7 }, "free move" },
        { 2, { 0.1, 0.5 }, { 0.3, 0.5 }, "left past point 1 stops 0.05 right of it" },
        { 2, { 0.9, 0.5 }, { 0.7, 0.5 }, "right past point 3 stops 0.05 left of it" },
        { 2, { 0.5, -0.4 }, { 0.5, 1 }, "above the grid" },
        { 2, { 0.5, 1.7 }, { 0.5, 0 }, "below the grid" },
        { 0, { 0.6, 0.5 }, { 0.2, 0.5 }, "first point right stops short of point 1" },
        { 0, { -0.3, 0.5 }, { 0, 0.5 }, "first point left stops at the edge" },
        { 0, { 0.1, 1 }, { 0.1, 0 }, "first point is not pinned to the edge" },
        { 4, { 1.4, 0 }, { 1, 1 }, "last point right stops at the edge" },
        { 4, { 0.2, 0.2 }, { 0.8, 0.8 }, "last point left stops short of point 3" },
    };
    for (const auto& c : cases) {
        // Each limit depends on where the neighbours stand, so without this reset a row would
        // inherit the bounds left by the row before.
        curve->resetPoints();
        curve->setControlPoint(c.request, c.index);
        expectPoint(curve->point(size_t(c.index)), c.expected.x, c.expected.y, c.what);
    }
}

TEST_F(ToneCurveViewTest, CrowdedNeighboursLetTheLowerBoundWin)
{
    // Points 1 and 3 go as close to point 2 as they may: 0.5 - 0.05 = 0.45 and 0.5 + 0.05 = 0.55.
    curve->setControlPoint(CGPointMake(0.45, 0.5), 1);
    curve->setControlPoint(CGPointMake(0.55, 0.5), 3);
    // Point 2 has no room left: bounds 0.5 and 0.5.
    curve->setControlPoint(CGPointMake(0.0, 0.5), 2);
    expectPoint(curve->point2(), 0.5, 0.5);
    // The gap must survive even when there is no room to move, as the points have to keep their
    // left-to-right order.
    EXPECT_LT(curve->point1()->X(), curve->point2()->X());
}

TEST_F(ToneCurveViewTest, BadMovesAreIgnored)
{
    const int before = delegate->reports;
    const struct {
        long index;
        CGPoint request;
    } cases[] = {
        { -1, { 0.5, 0.5 } },
        { 5, { 0.5, 0.5 } },
        { 2, { kNaN, 0.5 } },
        { 2, { 0.5, kNaN } },
        { 2, { std::numeric_limits<double>::infinity(), 0.5 } },
    };
    for (const auto& c : cases)
        curve->setControlPoint(c.request, c.index);
    // One bad coordinate drops the whole move: had the valid half been stored, point 2 would have
    // left the diagonal or been clamped to an edge.
    for (size_t i = 0; i < 5; ++i)
        expectPoint(curve->point(i), i * 0.25, i * 0.25);
    EXPECT_EQ(delegate->reports, before);
}

TEST_F(ToneCurveViewTest, CurveRunsEdgeToEdgeWhenTheEndPointsMovedIn)
{
    // Requests have y downwards, so 0.7 here is stored as tone 0.3, and the drawn height is 240 *
    // 0.7 = 168 from the top. The stretch from the edge to the point is level: line[0] has the
    // point's height at x = 0.
    curve->setControlPoint(CGPointMake(0.15, 0.7), 0);
    curve->setControlPoint(CGPointMake(0.9, 0.4), 4);
    auto line = curve->curvePolyline();
    EXPECT_EQ(line.front(), CGPointMake(0, 240 * 0.7));
    EXPECT_NEAR(line.back().x, 240, 1e-9);
    EXPECT_NEAR(line.back().y, 240 * 0.4, 1e-9);
    EXPECT_NEAR(line[1].x, 0.15 * 240, 1e-9) << "the spline itself starts at point 0";
    EXPECT_NEAR(line[100].x, 0.9 * 240, 1e-9) << "and ends at point 4";
}

TEST_F(ToneCurveViewTest, ViewPointsAreClampedToTheFrame)
{
    // x scales directly and y is flipped: 0.25 * 240 = 60 and (1 - 0.75) * 240 = 60. Values
    // outside 0..1 stop at the frame's border.
    EXPECT_EQ(curve->convertControlPointToViewPoint(CIVector::vectorWithX(0.25, 0.75)), CGPointMake(60, 60));
    EXPECT_EQ(curve->convertControlPointToViewPoint(CIVector::vectorWithX(-1, 2)), CGPointMake(0, 0));
    EXPECT_EQ(curve->convertControlPointToViewPoint(CIVector::vectorWithX(3, -2)), CGPointMake(240, 240));
}

TEST_F(ToneCurveViewTest, ResetReportsAndInteractionReachesThePoints)
{
    curve->setControlPoint(CGPointMake(0.4, 0.1), 2);
    curve->resetPoints();
    expectPoint(curve->point2(), 0.5, 0.5);
    // The one report is the reset's. setControlPoint moves a point silently, so code that moves
    // points this way must tell the delegate itself if a preview is wanted.
    EXPECT_EQ(delegate->reports, 1);

    // The points are siblings of the curve view, not its subviews, so switching the curve off
    // would not stop touches on them unless the setting is passed on.
    curve->setUserInteractionEnabled(false);
    for (const auto& point : curve->controlPoints())
        EXPECT_FALSE(point->isUserInteractionEnabled());
    curve->setUserInteractionEnabled(true);
    for (const auto& point : curve->controlPoints())
        EXPECT_TRUE(point->isUserInteractionEnabled());
}

// How far the photo's tones lie from the curve drawn on screen, in 1/255: a ramp of every grey through the filter,
// each (grey, result) against the nearest point of the drawn polyline, both axes in tones, so a steep stretch counts
// as a person sees it. Where the drawing turns back, the photo's tones jump from the turn to where the curve passes
// that x again; the greys next to such a turn are left out.
double photoToDrawingDistance(const QVToneCurveView& curve)
{
    const CGSize size = curve.frame().size;
    std::vector<CGPoint> drawn;
    // Back from view points to tones in 0..1 with y upwards, the same axes as the (grey, result)
    // pairs below.
    for (CGPoint p : curve.curvePolyline())
        drawn.push_back(CGPointMake(p.x / size.width, 1 - p.y / size.height));
    std::vector<double> turns;
    // Finds the samples where x stops growing and starts to fall. The opposite turn, from
    // leftwards to rightwards, is not collected.
    for (size_t i = 1; i + 1 < drawn.size(); ++i)
        if (drawn[i].x > drawn[i - 1].x && drawn[i + 1].x < drawn[i].x)
            turns.push_back(drawn[i].x);
    auto ramp = testimages::make(256, 1, [](size_t x, size_t) {
        const int v = int(x);
        return RGBA { v, v, v, 255 };
    });
    // The filter gets the control points' values and not the drawn polyline, so the comparison
    // sets two separate routes from the same points against each other.
    auto out = QVToneCurveTool::filteredImage(ramp, curve.pointValues());
    // No picture counts as infinitely far off, which fails any limit the caller sets.
    if (!out)
        return std::numeric_limits<double>::infinity();
    double worst = 0;
    for (size_t v = 0; v < 256; ++v) {
        const CGPoint tone = CGPointMake(double(v) / 255, testimages::at(out, v, 0)[0] / 255.0);
        if (std::any_of(turns.begin(), turns.end(), [&](double x) { return std::fabs(x - tone.x) < 1.5 / 255; }))
            continue;
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t i = 1; i < drawn.size(); ++i) {
            const CGPoint a = drawn[i - 1], b = drawn[i];
            const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
            // The foot of the perpendicular from the tone to the segment, as a fraction of its
            // length and held within its ends. A zero-length segment does occur: with point 0 at x
            // = 0 the edge point and the first sample coincide, and dividing would give 0 / 0.
            const double f
                = length > 0 ? std::clamp(((tone.x - a.x) * dx + (tone.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, std::hypot(tone.x - (a.x + f * dx), tone.y - (a.y + f * dy)));
        }
        // The worst grey decides, so a mismatch over a narrow range is not averaged away. On the
        // diagonal, grey 128 coming out as 130 lies 2 / sqrt(2), about 1.41 tones, from the line
        // and would exceed a limit of 1.
        worst = std::max(worst, nearest);
    }
    return worst * 255;
}

TEST_F(ToneCurveViewTest, ThePhotoFollowsTheCurveOnScreen)
{
    struct Case {
        const char* name;
        std::array<CGPoint, 5> points;
        bool bendsBack { false };
    } cases[] = {
        { "diagonal", { { { 0, 0 }, { 0.25, 0.25 }, { 0.5, 0.5 }, { 0.75, 0.75 }, { 1, 1 } } } },
        { "S", { { { 0, 0 }, { 0.25, 0.12 }, { 0.5, 0.5 }, { 0.75, 0.88 }, { 1, 1 } } } },
        { "raised middle", { { { 0, 0 }, { 0.25, 0.25 }, { 0.5, 0.75 }, { 0.75, 0.75 }, { 1, 1 } } } },
        { "crowded", { { { 0, 0 }, { 0.45, 0.1 }, { 0.5, 0.9 }, { 0.55, 0.95 }, { 1, 1 } } }, true },
        { "ends moved in", { { { 0.1, 0.2 }, { 0.3, 0.3 }, { 0.5, 0.6 }, { 0.7, 0.8 }, { 0.9, 0.7 } } } },
        { "zigzag past the edges", { { { 0, 0 }, { 0.2, 0.9 }, { 0.4, 0.1 }, { 0.6, 0.95 }, { 1, 0.5 } } } },
    };
    for (const auto& c : cases) {
        // Twice over, so every point has room from its neighbours when it moves.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < 5; ++i)
                curve->setControlPoint(CGPointMake(c.points[i].x, 1 - c.points[i].y), long(i));
        for (size_t i = 0; i < 5; ++i)
            expectPoint(curve->point(i), c.points[i].x, c.points[i].y, c.name);
        const auto line = curve->curvePolyline();
        // Looks for a neighbouring pair that steps left. Equal x values do not count, as the edge
        // point may coincide with the first sample.
        const bool turns = std::adjacent_find(line.begin(), line.end(), [](CGPoint a, CGPoint b) { return b.x < a.x; })
            != line.end();
        // Guards the table itself: if the crowded case stopped bending back, the branch for turns
        // in the distance check would no longer be exercised.
        EXPECT_EQ(turns, c.bendsBack) << c.name;
        EXPECT_LE(photoToDrawingDistance(*curve), 1.0) << c.name;
    }
}

TEST(ToneCurveRender, NoImageNoResult) { EXPECT_FALSE(QVToneCurveTool::filteredImage(nullptr, {})); }

TEST(ToneCurveRender, AToolWithoutAnImageAnswersNothingAndDoesNotRender)
{
    // No fixture prepares the shared main run loop here, so it is cleared before and after to keep
    // queued work from crossing between tests.
    qv::RunLoop::main().reset();
    auto tool = std::make_shared<QVToneCurveTool>();
    tool->toneCurveDidChange(nullptr);
    EXPECT_FALSE(tool->isBusy());
    int answers = 0;
    // Starts as a real picture, so finding null afterwards shows that the block was handed null
    // and not that it never stored anything.
    std::shared_ptr<UIImage> answer = photo();
    tool->executeWithCompletionBlock([&](std::shared_ptr<UIImage> image, std::shared_ptr<NSError> error, Value) {
        ++answers;
        answer = image;
        EXPECT_FALSE(error);
    });
    qv::RunLoop::main().runUntilSettled();
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer);
    qv::RunLoop::main().reset();
}

// MARK: the tool in the editor

class ToneCurveScreen : public EditorScreenFixture {
protected:
    ToneCurveScreen()
        : EditorScreenFixture({ .photo = photo, .tool = "ToneCurve" })
    {
    }
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the lookup below would go on with an editor that may not be there.
        ASSERT_NO_FATAL_FAILURE(EditorScreenFixture::SetUp());
        tool = currentTool<QVToneCurveTool>();
        ASSERT_TRUE(tool);
    }

    // A control point's centre on the screen.
    CGPoint onScreen(size_t index) const
    {
        auto point = tool->tonecurveView()->controlPoints()[index];
        // Converting to a null view gives window coordinates, which the touch driver needs. The
        // result follows the panel, so take it again after the panel or the point has moved.
        return point->superview()->convertPointToView(point->center(), nullptr);
    }

    std::shared_ptr<QVToneCurveTool> tool;
};

TEST_F(ToneCurveScreen, PanelLayoutAndTheThumbnail)
{
    const CGSize screen = editor->view()->frame().size;
    EXPECT_EQ(tool->menuContainer()->frame(), CGRectMake(0, screen.height - 280, screen.width, 280));
    EXPECT_TRUE(CGAffineTransformIsIdentity(tool->menuContainer()->transform())) << "slid in";
    // The curve's height is fixed at 240 but its width follows the screen, so 60 points of
    // vertical drag are a quarter of the tone range on any phone, while the same distance sideways
    // is not.
    EXPECT_EQ(tool->tonecurveView()->frame(), CGRectMake(10, 20, screen.width - 80, 240));
    EXPECT_EQ(tool->hideButton()->frame(), CGRectMake(screen.width - 50, 15, 30, 30));
    EXPECT_EQ(tool->resetButton()->frame(), CGRectMake(screen.width - 50, 230, 30, 30));
    EXPECT_TRUE(tool->hideButton()->imageForState(UIControlStateNormal));
    // Compared by pointer: until a change is made the editor shows the thumbnail itself, not a
    // filtered copy.
    EXPECT_EQ(editor->imageView()->image(), tool->thumbnailImage());
    EXPECT_LT(tool->thumbnailImage()->size().width, 600);
    EXPECT_EQ(tool->originalImage(), original);
}

TEST_F(ToneCurveScreen, DragRaisesTheMidTonesAndOKRendersTheFullImage)
{
    const auto before = testimages::at(editor->imageView()->image(), 100, 100);
    // Point 2 up by a quarter of the grid, dragged by its dot.
    const CGPoint from = onScreen(2);
    // Up the screen is a smaller y but a higher tone: 60 of 240 points raise the value by 0.25,
    // from 0.5 to 0.75.
    driver->drag(from, CGPointMake(from.x, from.y - 60));
    settle();
    auto curve = tool->tonecurveView();
    EXPECT_NEAR(curve->point2()->X(), 0.5, 0.01);
    EXPECT_NEAR(curve->point2()->Y(), 0.75, 0.01) << "the point follows the finger";
    auto preview = editor->imageView()->image();
    // Previews are rendered from the thumbnail, while the result after OK below has the photo's
    // full 600 x 800 pixels.
    EXPECT_EQ(preview->size(), tool->thumbnailImage()->size());
    EXPECT_GT(testimages::at(preview, 100, 100)[0], before[0] + 15);
    EXPECT_FALSE(tool->isBusy());
    screenshot("tonecurve-dragged.png");

    ASSERT_TRUE(driver->tapText("OK"));
    settle();
    auto result = editor->workingImage();
    ASSERT_TRUE(result);
    EXPECT_EQ(testimages::pixelWidth(result), 600u);
    EXPECT_EQ(testimages::pixelHeight(result), 800u);
    // The photo's grey at x = 300 is 40 + 85 = 125, or 0.49 of the range. The curve is near 0.75
    // there, so the result should rise far more than the margin of 15.
    EXPECT_GT(testimages::at(result, 300, 400)[0], testimages::at(original, 300, 400)[0] + 15);
    EXPECT_FALSE(tool->menuContainer()->superview()) << "the panel is gone once it slid out";
}

TEST_F(ToneCurveScreen, DragsStopAtTheLimits)
{
    auto curve = tool->tonecurveView();
    // Point 2 far left and far up: stops right of point 1, at the top.
    driver->drag(onScreen(2), CGPointMake(onScreen(1).x - 40, 100));
    settle();
    expectPoint(curve->point2(), 0.3, 1);
    // Point 0 far right and far down: stops left of point 1, at the bottom.
    driver->drag(onScreen(0), CGPointMake(onScreen(3).x, onScreen(0).y + 200));
    settle();
    expectPoint(curve->point0(), 0.2, 0);
}

TEST_F(ToneCurveScreen, ADragReportsOnceWhenTheFingerLiftsAndACancelledOneNever)
{
    auto counter = std::make_shared<CountingDelegate>();
    // Takes the tool's place as the delegate, so these drags count reports and start no preview.
    tool->tonecurveView()->setDelegate(counter);
    const CGPoint from = onScreen(3);
    device->touchDown(1, from);
    for (int step = 1; step <= 6; ++step) {
        device->touchMove(1, CGPointMake(from.x, from.y - 8 * step));
        device->advance(1.0 / 60);
    }
    device->runUntilIdle();
    EXPECT_EQ(counter->reports, 0) << "nothing while the finger moves";
    device->touchUp(1);
    device->runUntilIdle();
    EXPECT_EQ(counter->reports, 1);

    const CGPoint start = onScreen(1);
    // Kept as a pointer: a moved point holds a new vector, so comparing pointers shows whether it
    // moved without comparing coordinates.
    const auto value = tool->tonecurveView()->point1();
    device->touchDown(1, start);
    for (int step = 1; step <= 6; ++step) {
        device->touchMove(1, CGPointMake(start.x, start.y - 8 * step));
        device->advance(1.0 / 60);
    }
    device->runUntilIdle();
    // Without this the final count would also hold for a touch that never started a drag.
    ASSERT_NE(tool->tonecurveView()->point1(), value) << "the drag is under way";
    device->cancelTouches();
    device->runUntilIdle();
    EXPECT_EQ(counter->reports, 1) << "a cancelled drag reports nothing";
}

TEST_F(ToneCurveScreen, TwoFingersDragTwoPointsEachFromItsOwnStart)
{
    const CGPoint a = onScreen(1), b = onScreen(3);
    device->touchDown(1, a);
    device->touchDown(2, b);
    for (int step = 1; step <= 8; ++step) {
        // Both fingers move in a single event. After eight steps each has travelled 48 points,
        // which is 48 / 240 = 0.2 of the grid: up from 0.25 to 0.45 and down from 0.75 to 0.55.
        // Sharing one start position between the drags would throw at least one point off.
        device->touchMoveAll({ { 1, CGPointMake(a.x, a.y - 6 * step) }, { 2, CGPointMake(b.x, b.y + 6 * step) } });
        device->advance(1.0 / 60);
    }
    device->touchUp(1);
    device->touchUp(2);
    settle();
    auto curve = tool->tonecurveView();
    expectPoint(curve->point1(), 0.25, 0.45);
    expectPoint(curve->point3(), 0.75, 0.55);
}

TEST_F(ToneCurveScreen, HideLowersThePanelToTheMenuBarsHeightAndBack)
{
    auto container = tool->menuContainer();
    const CGFloat top = container->frame().origin.y;
    const CGFloat menuHeight = editor->menuView()->frame().size.height;
    ASSERT_EQ(menuHeight, 80);
    ASSERT_TRUE(driver->tapView(*tool->hideButton()));
    settle();
    // The panel is 280 high and leaves as much showing as the menu bar's 80, so it drops by 280 -
    // 80 = 200.
    EXPECT_EQ(container->frame().origin.y, top + 200);
    // atan2 of b and a gives the button's angle of rotation: half a turn when lowered, and the
    // identity again once the panel is back up.
    EXPECT_NEAR(std::atan2(tool->hideButton()->transform().b, tool->hideButton()->transform().a), M_PI, 1e-9);
    EXPECT_FALSE(tool->tonecurveView()->isUserInteractionEnabled());

    // A lowered panel does not move its points: point 4 still shows in the strip.
    const auto value = tool->tonecurveView()->point4();
    // Point 4 sits 20 points below the panel's top edge, inside the 80 that stay visible. The
    // check on its position makes sure the drag really lands on the screen, as a touch below it
    // would prove nothing.
    const CGPoint at = onScreen(4);
    ASSERT_LT(at.y, editor->view()->frame().size.height);
    driver->drag(at, CGPointMake(at.x - 60, at.y - 60));
    settle();
    EXPECT_EQ(tool->tonecurveView()->point4(), value);

    ASSERT_TRUE(driver->tapView(*tool->hideButton()));
    settle();
    EXPECT_EQ(container->frame().origin.y, top);
    EXPECT_TRUE(CGAffineTransformIsIdentity(tool->hideButton()->transform()));
    EXPECT_TRUE(tool->tonecurveView()->isUserInteractionEnabled());
}

TEST_F(ToneCurveScreen, ResetPutsTheCurveBackAndPreviewsIt)
{
    const CGPoint from = onScreen(2);
    driver->drag(from, CGPointMake(from.x, from.y + 60));
    settle();
    // The preview has to differ from the thumbnail first, or the comparison after the reset could
    // pass without any new render.
    ASSERT_NE(editor->imageView()->image(), tool->thumbnailImage());
    ASSERT_TRUE(driver->tapView(*tool->resetButton()));
    // Looked up before settle(), which lets running animations finish.
    EXPECT_TRUE(tool->resetButton()->layer()->animationForKey("rotationAnimation"));
    settle();
    for (size_t i = 0; i < 5; ++i)
        expectPoint(tool->tonecurveView()->point(i), i * 0.25, i * 0.25);
    const auto shown = testimages::at(editor->imageView()->image(), 100, 100);
    const auto plain = testimages::at(tool->thumbnailImage(), 100, 100);
    // The identity curve still goes through the filter, so the shown image is a new one and is
    // compared by tone, with one step allowed for rounding.
    EXPECT_LE(std::abs(shown[0] - plain[0]), 1) << "the identity curve previews the thumbnail as it is";
}

TEST_F(ToneCurveScreen, AChangeDuringAPreviewRendersOnceMoreAndBackRestoresTheImage)
{
    auto curve = tool->tonecurveView();
    // Two reports in a row: the second comes while the first renders (dropped) or after it; either way the preview
    // ends on the latest curve.
    curve->setControlPoint(CGPointMake(0.5, 0.1), 2);
    tool->toneCurveDidChange(curve.get());
    curve->setControlPoint(CGPointMake(0.5, 0.95), 2);
    tool->toneCurveDidChange(curve.get());
    settle();
    const auto shown = testimages::at(editor->imageView()->image(), 100, 100);
    const auto plain = testimages::at(tool->thumbnailImage(), 100, 100);
    // A preview left over from the first report would be lighter than the thumbnail, so a clearly
    // darker pixel shows that the later curve won.
    EXPECT_LT(shown[0], plain[0] - 15) << "the darkened curve shows, not the brightened one";
    EXPECT_FALSE(tool->isBusy());

    ASSERT_TRUE(driver->tapText("Back"));
    settle();
    // Pointer equality again: Back puts the very same photo on screen, not a copy or a neutral
    // render, and the working image has not been touched by the previews.
    EXPECT_EQ(editor->imageView()->image(), original);
    EXPECT_EQ(editor->workingImage(), original);
    EXPECT_FALSE(tool->menuContainer()->superview());
}

} // namespace
