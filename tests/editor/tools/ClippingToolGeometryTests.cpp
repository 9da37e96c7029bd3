// The crop tool's parts on their own: ratios and their titles, the rectangle's geometry under fits, corner drags
// and moves, the crop of the photo, and the panel with its handles outside any screen.

#include "editor/tools/clipping/QVClippingCircle.h"
#include "editor/tools/clipping/QVClippingPanel.h"
#include "editor/tools/clipping/QVClippingTool.h"
#include "editor/tools/clipping/QVGridLayar.h"
#include "editor/tools/clipping/QVRatio.h"
#include "platform/graphics/UIColor.h"

#include "support/SyntheticImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Compares unequal to everything, itself included, so a range check written as a plain comparison
// can let it through. The cases using it expect a defined fallback, not a rectangle or title with
// NaN in it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares the four numbers one by one because ratio arithmetic leaves rounding errors that would
// fail an exact comparison. The label names the table row, since a failure inside a loop reports
// the same source line for every case.
void expectRectNear(CGRect actual, CGRect expected, const std::string& label)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << label;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << label;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << label;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << label;
}

// The landscape flag, not the order of the two values, decides the orientation: 4, 3 and 3, 4 both
// give "4 : 3" when landscape and "3 : 4" otherwise. The sign is dropped, NaN counts as zero, and
// a zero on either side makes the ratio 0.
TEST(ClippingToolRatio, RatioAndTitleReadWidthFirst)
{
    // The expected ratio is height divided by width, the reverse of the title's reading order:
    // landscape "4 : 3" has ratio 3 / 4 = 0.75, and portrait "3 : 4" has 4 / 3.
    struct Case {
        double value1, value2;
        bool landscape;
        std::string format;
        double ratio;
        std::string title;
    };
    // An empty format falls back to the usual "a : b" title, as in the 16, 9 row. Each %g takes
    // the next of the two numbers, so a third one has nothing left to take and stays as text, and
    // a lone trailing percent sign is kept too.
    const Case cases[] = {
        { 4, 3, true, "%g : %g", 0.75, "4 : 3" },
        { 4, 3, false, "%g : %g", 4.0 / 3, "3 : 4" },
        { 3, 4, true, "%g : %g", 0.75, "4 : 3" },
        { 16, 9, false, "", 16.0 / 9, "9 : 16" },
        { -16, 9, true, "%g : %g", 9.0 / 16, "16 : 9" },
        { 1.5, 1, true, "%g : %g", 1 / 1.5, "1.5 : 1" },
        { 0, 0, true, "Custom", 0, "Custom" },
        { 5, 0, true, "%g : %g", 0, "5 : 0" },
        { kNaN, 3, true, "%g : %g", 0, "3 : 0" },
        // Formats come from the tool's options: only %g and %% are read, nothing else reaches a formatter.
        { 4, 3, true, "%n %s %@ %d %g", 0.75, "%n %s %@ %d 4" },
        { 4, 3, true, "%g%% %g %g", 0.75, "4% 3 %g" },
        { 4, 3, true, "100%", 0.75, "100%" },
    };
    for (const auto& c : cases) {
        QVRatio ratio(c.value1, c.value2);
        // A new ratio starts as portrait, whatever the order of its values. This has to be read
        // before the setter below overwrites the flag.
        EXPECT_FALSE(ratio.isLandscape());
        ratio.setIsLandscape(c.landscape);
        ratio.setTitleFormat(c.format);
        EXPECT_DOUBLE_EQ(ratio.ratio(), c.ratio) << c.title;
        EXPECT_EQ(ratio.description(), c.title);
    }
}

// The panel is 300 x 400, so its own height over width is 4 / 3. A smaller ratio keeps the full
// width: 0.75 gives 300 x 225, centred at y = (400 - 225) / 2 = 87.5. A larger one keeps the full
// height: 16 / 9 gives 400 / (16 / 9) = 225 wide, at x = 37.5. Ratios 0 and NaN mean no ratio and
// take the whole panel.
TEST(ClippingToolGeometry, FitIsTheLargestCentredRectangleOfTheRatio)
{
    const CGSize panel = CGSizeMake(300, 400);
    struct Case {
        double ratio;
        CGRect expected;
    };
    const Case cases[] = {
        { 0, CGRectMake(0, 0, 300, 400) },
        { kNaN, CGRectMake(0, 0, 300, 400) },
        { 0.75, CGRectMake(0, 87.5, 300, 225) },
        { 1, CGRectMake(0, 50, 300, 300) },
        { 4.0 / 3, CGRectMake(0, 0, 300, 400) },
        { 16.0 / 9, CGRectMake(37.5, 0, 225, 400) },
    };
    for (const auto& c : cases)
        expectRectNear(qv::clippingRectFittingRatio(panel, c.ratio), c.expected, std::to_string(c.ratio));
}

// Each corner drag moves two edges and leaves the opposite two where they are. An edge is held
// inside the panel and at least a tenth of the panel's side from its opposite, so 30 across and 40
// down here.
TEST(ClippingToolGeometry, FreeCornerDragsStopAtTheMinimumSizeAndThePanelEdges)
{
    const CGSize panel = CGSizeMake(300, 400);
    const CGRect whole = CGRectMake(0, 0, 300, 400);
    struct Case {
        const char* label;
        long tag;
        CGRect rect;
        CGPoint finger;
        CGRect expected;
    };
    // Tags run 0 left-top, 1 left-bottom, 2 right-top, 3 right-bottom. In the second row the right
    // and bottom edges are at 250, so a finger at -50, -60 puts the corner at 0, 0 and the size
    // becomes 250 x 250. An unknown tag or a NaN coordinate returns the rectangle unchanged.
    const Case cases[] = {
        // The left edge stops 10 % of the panel's width before the right edge.
        { "left-top towards the right", 0, whole, CGPointMake(290, 100), CGRectMake(270, 100, 30, 300) },
        { "left-top off the photo", 0, CGRectMake(50, 50, 200, 200), CGPointMake(-50, -60),
            CGRectMake(0, 0, 250, 250) },
        { "left-bottom", 1, whole, CGPointMake(50, 500), CGRectMake(50, 0, 250, 400) },
        { "right-top", 2, whole, CGPointMake(200, -20), CGRectMake(0, 0, 200, 400) },
        { "right-bottom inwards", 3, whole, CGPointMake(100, 150), CGRectMake(0, 0, 100, 150) },
        { "right-bottom past the left-top", 3, whole, CGPointMake(10, 10), CGRectMake(0, 0, 30, 40) },
        { "unknown handle", 4, whole, CGPointMake(10, 10), whole },
        { "finger nowhere", 0, whole, CGPointMake(kNaN, 10), whole },
    };
    // Ratio 0 selects the free drag. The same translation of 5, 5 goes in for every row while the
    // results differ with the finger, so a free corner follows the finger's position and not the
    // distance it travelled.
    for (const auto& c : cases)
        expectRectNear(
            qv::clippingRectAfterCornerDrag(c.tag, c.rect, c.finger, CGPointMake(5, 5), panel, 0), c.expected, c.label);
}

// With a ratio set the opposite corner stays fixed and both sides change together. The smaller
// move is the smaller growth, with shrinking counted as negative: a square pulled 50 right and 0
// down does not grow, while a corner pushed inwards on one axis alone does shrink the rectangle.
TEST(ClippingToolGeometry, RatioCornerDragsFollowTheSmallerMoveAlongTheDiagonal)
{
    const CGSize panel = CGSizeMake(300, 400);
    const CGRect square = CGRectMake(50, 100, 100, 100);
    const CGRect landscape = CGRectMake(0, 87.5, 300, 225);
    struct Case {
        const char* label;
        long tag;
        CGRect rect;
        double ratio;
        CGPoint translation;
        CGRect expected;
    };
    // For the right-top row, 60 to the left takes the width from 300 to 240 and the height to 240
    // * 0.75 = 180. The bottom edge stays at 87.5 + 225 = 312.5, so the top comes down to 312.5 -
    // 180 = 132.5.
    const Case cases[] = {
        // 50 right and 20 down from the right-bottom corner: the square grows by 20, its left-top stays.
        { "square, right-bottom out", 3, square, 1, CGPointMake(50, 20), CGRectMake(50, 100, 120, 120) },
        { "square, right-bottom straight down", 3, square, 1, CGPointMake(0, 20), square },
        { "square, right-bottom straight right", 3, square, 1, CGPointMake(50, 0), square },
        { "square, left-top out", 0, square, 1, CGPointMake(-30, -10), CGRectMake(40, 90, 110, 110) },
        { "4:3, right-top in", 2, landscape, 0.75, CGPointMake(-60, 0), CGRectMake(0, 132.5, 240, 180) },
        { "4:3, left-bottom in", 1, landscape, 0.75, CGPointMake(0, -45), CGRectMake(60, 87.5, 240, 180) },
        // Off its ratio, the far corner would land below the photo: the move is refused.
        { "off-ratio rectangle", 3, CGRectMake(100, 355, 22.5, 40), 16.0 / 9, CGPointMake(-10, 0),
            CGRectMake(100, 355, 22.5, 40) },
    };
    for (const auto& c : cases) {
        // Tags 0 and 1 lie on the left edge, 0 and 2 on the top edge. Starting the finger on the
        // handle's own corner keeps finger and translation consistent, as they are in a real drag.
        const CGPoint corner = { c.tag < 2 ? c.rect.origin.x : c.rect.origin.x + c.rect.size.width,
            (c.tag == 0 || c.tag == 2) ? c.rect.origin.y : c.rect.origin.y + c.rect.size.height };
        const CGPoint finger = CGPointMake(corner.x + c.translation.x, corner.y + c.translation.y);
        const CGRect result = qv::clippingRectAfterCornerDrag(c.tag, c.rect, finger, c.translation, panel, c.ratio);
        expectRectNear(result, c.expected, c.label);
        // Checks the shape apart from the edges, so a drag that drifts off its ratio is reported
        // as such.
        EXPECT_NEAR(result.size.height / result.size.width, c.expected.size.height / c.expected.size.width, 1e-9)
            << c.label;
    }
}

// The origin is limited to the panel less the rectangle's size: at most 300 - 100 = 200 across and
// 400 - 100 = 300 down, and never below 0. A NaN in one coordinate drops the whole move, so the
// valid 10 down in the last row has no effect either.
TEST(ClippingToolGeometry, MovesKeepTheSizeAndStayInsideThePanel)
{
    const CGSize panel = CGSizeMake(300, 400);
    const CGRect start = CGRectMake(50, 100, 100, 100);
    struct Case {
        CGPoint translation;
        CGPoint origin;
    };
    const Case cases[] = {
        { CGPointMake(20, 30), CGPointMake(70, 130) },
        { CGPointMake(-80, -120), CGPointMake(0, 0) },
        { CGPointMake(500, 500), CGPointMake(200, 300) },
        { CGPointMake(kNaN, 10), CGPointMake(50, 100) },
    };
    for (const auto& c : cases) {
        const CGRect moved = qv::clippingRectAfterMove(start, start.size, c.translation, panel);
        EXPECT_EQ(moved, CGRectMake(c.origin.x, c.origin.y, 100, 100)) << c.translation.x;
    }
}

// The image is 40 pixels wide and shown at 20 points, so one point is two pixels. The rectangle is
// given in points and the result is measured in pixels of the full image.
TEST(ClippingToolGeometry, CropMapsTheRectangleBackToWholeImagePixels)
{
    // Left half red, right half blue, 40 x 20; shown 20 points wide.
    auto image = testimages::make(40, 20, [](size_t x, size_t) {
        return x < 20 ? testimages::RGBA { 255, 0, 0, 255 } : testimages::RGBA { 0, 0, 255, 255 };
    });
    // 10 points from the left at two pixels each starts at pixel 20, the first blue column, and
    // the 10 x 10 points become 20 x 20 pixels.
    auto right = QVClippingTool::croppedImage(image, 20, CGRectMake(10, 0, 10, 10));
    ASSERT_TRUE(right);
    EXPECT_EQ(testimages::pixelWidth(right), 20u);
    EXPECT_EQ(testimages::pixelHeight(right), 20u);
    EXPECT_EQ(testimages::at(right, 0, 0), (testimages::RGBA { 0, 0, 255, 255 }));
    // A fraction of a pixel snaps instead of blending the edge.
    auto snapped = QVClippingTool::croppedImage(image, 20, CGRectMake(7.8, 0, 5.4, 10));
    ASSERT_TRUE(snapped);
    // The edges fall at 7.8 * 2 = 15.6 and 13.2 * 2 = 26.4 pixels and round to 16 and 26, which
    // leaves 10 columns. Columns 16 to 19 are red and 20 to 25 blue, so the first and last pixels
    // keep their pure colours.
    EXPECT_EQ(testimages::pixelWidth(snapped), 10u);
    EXPECT_EQ(testimages::at(snapped, 9, 0), (testimages::RGBA { 0, 0, 255, 255 }));
    EXPECT_EQ(testimages::at(snapped, 0, 0), (testimages::RGBA { 255, 0, 0, 255 }));
    // Past the photo's edge only the photo remains.
    auto clamped = QVClippingTool::croppedImage(image, 20, CGRectMake(-5, -5, 100, 100));
    ASSERT_TRUE(clamped);
    // The rectangle maps to -10, -10 with 200 x 200 pixels, and only its overlap with the 40 x 20
    // image is kept.
    EXPECT_EQ(testimages::pixelWidth(clamped), 40u);
    EXPECT_EQ(testimages::pixelHeight(clamped), 20u);
    // Nothing to map: the photo as it is.
    EXPECT_EQ(QVClippingTool::croppedImage(image, 0, CGRectMake(0, 0, 10, 10)), image);
    // These comparisons are between shared pointers, so the very same image object has to come
    // back, not an equal copy. A null image gives null.
    EXPECT_EQ(QVClippingTool::croppedImage(image, kNaN, CGRectMake(0, 0, 10, 10)), image);
    EXPECT_EQ(QVClippingTool::croppedImage(image, 20, CGRectMake(5, 5, 0, 0)), image);
    EXPECT_EQ(QVClippingTool::croppedImage(nullptr, 20, CGRectMake(0, 0, 10, 10)), nullptr);
}

// The panel sits at 10, 20 inside its host, so a corner in panel coordinates has to be shifted by
// that much for a handle, which is placed in the host's coordinates.
TEST(ClippingToolPanel, HandlesSitOnTheCornersInTheSuperviewAndLeaveWithThePanel)
{
    auto host = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    auto panel = QVClippingPanel::initWithSuperview(host, CGRectMake(10, 20, 300, 400));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->superview(), host);
    EXPECT_EQ(panel->clippingRect(), CGRectMake(0, 0, 300, 400));
    EXPECT_EQ(panel->gridLayer()->clippingRect(), panel->clippingRect());
    EXPECT_EQ(panel->gridLayer()->frame(), panel->bounds());
    // Listed in tag order, 0 to 3, the same numbers the corner drag function takes. The array also
    // keeps the handles alive, so they can still be examined after the panel has left the host.
    const std::shared_ptr<QVClippingCircle> handles[]
        = { panel->ltView(), panel->lbView(), panel->rtView(), panel->rbView() };
    const CGPoint corners[]
        = { CGPointMake(10, 20), CGPointMake(10, 420), CGPointMake(310, 20), CGPointMake(310, 420) };
    for (long tag = 0; tag < 4; ++tag) {
        ASSERT_TRUE(handles[tag]);
        EXPECT_EQ(handles[tag]->tag(), tag);
        EXPECT_EQ(handles[tag]->superview(), host) << "handles lie over the panel, beside it";
        EXPECT_EQ(handles[tag]->center(), corners[tag]) << tag;
        EXPECT_EQ(handles[tag]->bounds().size, CGSizeMake(75, 75));
    }

    panel->setGridColor(UIColor::darkGrayColor()->colorWithAlphaComponent(0.8));
    CGFloat white = 0, alpha = 0;
    ASSERT_TRUE(panel->rbView()->bgColor()->getWhite(&white, &alpha));
    // The grid colour is set at alpha 0.8, but the handle takes it fully opaque.
    EXPECT_EQ(alpha, 1);

    panel->setClippingRect(CGRectMake(30, 40, 100, 50));
    // The right-bottom corner is at 30 + 100 = 130 and 40 + 50 = 90 in the panel, and the panel's
    // origin of 10, 20 brings it to 140, 110 in the host.
    EXPECT_EQ(panel->rbView()->center(), CGPointMake(140, 110));

    panel->removeFromSuperview();
    EXPECT_FALSE(panel->superview());
    // Being siblings of the panel, the handles would stay behind in the host if the panel did not
    // take them out itself.
    for (auto& handle : handles)
        EXPECT_FALSE(handle->superview());
}

TEST(ClippingToolPanel, ANewRatioReFitsTheSameOneDoesNothing)
{
    auto host = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    auto panel = QVClippingPanel::initWithSuperview(host, CGRectMake(0, 0, 300, 400));
    auto square = std::make_shared<QVRatio>(1, 1);
    panel->setClippingRatio(square);
    EXPECT_EQ(panel->clippingRect(), CGRectMake(0, 50, 300, 300));
    EXPECT_EQ(panel->gridLayer()->clippingRect(), panel->clippingRect());
    EXPECT_TRUE(panel->gridLayer()->hasAnimations()) << "the grid travels to the new rectangle";
    // The handle's centre is already at the new corner, 50 + 300 = 350 down, while the grid is
    // still animating.
    EXPECT_EQ(panel->rbView()->center(), CGPointMake(300, 350));

    // Puts a rectangle in place that a re-fit would visibly replace, so setting the same ratio
    // again can be seen to leave it alone. Clearing the ratio afterwards does reset it, to the
    // whole panel.
    panel->setClippingRect(CGRectMake(10, 10, 50, 50));
    panel->setClippingRatio(square);
    EXPECT_EQ(panel->clippingRect(), CGRectMake(10, 10, 50, 50));

    panel->setClippingRatio(nullptr);
    EXPECT_EQ(panel->clippingRect(), CGRectMake(0, 0, 300, 400));
}

} // namespace
