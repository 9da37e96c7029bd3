/*
 * Puts a collection view with a flow layout in a window and checks the frames, selection and cell
 * reuse that come out. One object serves as data source and delegate: it sizes the items from the
 * grid's width, or declines so that the layout's own properties apply, and it logs each highlight
 * and selection call. The tests read frames from the layout's attributes, tap at those places and
 * compare the log. Selection belongs to the index path and not to the cell, which matters because
 * cells move to other items when the grid scrolls.
 */
#include "support/UIKitTest.h"

#include "platform/foundation/NSLog.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class SwatchCell : public UICollectionViewCell {
public:
    // Counts how often this cell was handed on, which lets a test tell a recycled cell from a new
    // one. The base method must still run so that the usual reset happens.
    int reuses { 0 };
    void prepareForReuse() override
    {
        ++reuses;
        UICollectionViewCell::prepareForReuse();
    }
};

// A grid of square swatches, `perRow` to a line with `gap` between them, sized from the grid's width.
class Swatches : public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
public:
    long count { 10 };
    long perRow { 4 };
    CGFloat gap { 2 };
    // When false, the size and both spacings come back empty, and the layout falls back to its own
    // properties for all three.
    bool sized { true };
    std::vector<std::string> log;

    long collectionViewNumberOfItemsInSection(UICollectionView&, long) override { return count; }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        UICollectionView& view, const NSIndexPath& ip) override
    {
        return view.dequeueReusableCellWithReuseIdentifier("Swatch", ip);
    }
    std::optional<CGSize> collectionViewLayoutSizeForItemAtIndexPath(
        UICollectionView& view, UICollectionViewLayout&, const NSIndexPath&) override
    {
        if (!sized)
            return std::nullopt;
        CGFloat g = std::trunc(CGFloat(perRow - 1) * gap);
        // The gaps come off the width first, then the rest is shared and rounded down so that a
        // full line never grows wider than the grid. A width of 200 gives (200 - 6) / 4 = 48.5, so
        // 48. With one item to a line the gaps are 0 and the swatch takes the full width.
        CGFloat side = std::floor(float((view.bounds().size.width - (g > 0 ? g : 0)) / CGFloat(perRow)));
        return CGSize { side, side };
    }
    std::optional<CGFloat> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        UICollectionView&, UICollectionViewLayout&, long) override
    {
        return sized ? std::optional<CGFloat>(gap) : std::nullopt;
    }
    std::optional<CGFloat> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        UICollectionView&, UICollectionViewLayout&, long) override
    {
        return sized ? std::optional<CGFloat>(gap) : std::nullopt;
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override
    {
        log.push_back("select " + std::to_string(ip.item()));
    }
    void collectionViewDidDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override
    {
        log.push_back("deselect " + std::to_string(ip.item()));
    }
    void collectionViewDidHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override
    {
        log.push_back("highlight " + std::to_string(ip.item()));
    }
    void collectionViewDidUnhighlightItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override
    {
        log.push_back("unhighlight " + std::to_string(ip.item()));
    }
};

class UICollectionViewTest : public UIKitTest {
protected:
    std::shared_ptr<UICollectionView> makeGrid(CGRect frame)
    {
        auto grid = std::make_shared<UICollectionView>(frame, std::make_shared<UICollectionViewFlowLayout>());
        grid->registerCellFactory("Swatch", [] { return std::make_shared<SwatchCell>(); });
        grid->setDataSource(swatches);
        grid->setDelegate(swatches);
        window->addSubview(grid);
        grid->reloadData();
        return grid;
    }
    // Attributes are in the grid's content space, so the point is converted to the window before a
    // tap. The item must exist: an index past the end has no attributes to read.
    CGPoint centreOf(UICollectionView& grid, long item)
    {
        CGRect f = grid.layoutAttributesForItemAtIndexPath({ 0, item })->frame;
        return grid.convertPointToView({ CGRectGetMidX(f), CGRectGetMidY(f) }, nullptr);
    }

    std::shared_ptr<Swatches> swatches = std::make_shared<Swatches>();
};

} // namespace

TEST_F(UICollectionViewTest, FlowLayoutFillsFullLinesAndLeavesTheLastOneFromTheLeft)
{
    auto grid = makeGrid(CGRectMake(0, 0, 320, 400));
    // 320 wide, 4 to a line, gap 2: swatches of 78.5 rounded down to 78; full lines spread the spare 8 points.
    struct Case {
        long item;
        CGRect frame;
    };
    // Four swatches take 312 of the 320 points, and the 8 left over go into three gaps, so each
    // swatch starts 78 + 8 / 3 points after the one before. Only full lines do this; items 8 and 9
    // stand alone on the last line and keep the plain gap of 2, which puts item 9 at 80.
    CGFloat spread = 78 + 8.0 / 3;
    const Case cases[] = {
        { 0, CGRectMake(0, 0, 78, 78) },
        { 1, CGRectMake(spread, 0, 78, 78) },
        { 3, CGRectMake(3 * spread, 0, 78, 78) },
        { 4, CGRectMake(0, 80, 78, 78) },
        { 8, CGRectMake(0, 160, 78, 78) },
        { 9, CGRectMake(80, 160, 78, 78) },
    };
    for (auto& c : cases) {
        CGRect f = grid->layoutAttributesForItemAtIndexPath({ 0, c.item })->frame;
        EXPECT_NEAR(f.origin.x, c.frame.origin.x, 1e-9) << c.item;
        EXPECT_EQ(f.origin.y, c.frame.origin.y) << c.item;
        EXPECT_EQ(f.size, c.frame.size) << c.item;
        // The cell's frame passes through its layer's centre and bounds: equal up to rounding.
        CGRect shown = grid->cellForItemAtIndexPath({ 0, c.item })->frame();
        EXPECT_NEAR(shown.origin.x, f.origin.x, 1e-9);
        EXPECT_NEAR(shown.size.width, f.size.width, 1e-9);
    }
    // Ten items make three lines: 3 x 78 plus two gaps of 2 is 238. All of them fit in the 400
    // points of height, so all ten cells exist.
    EXPECT_EQ(grid->contentSize(), CGSizeMake(320, 238));
    EXPECT_EQ(grid->visibleCells().size(), 10u);
    EXPECT_FALSE(grid->layoutAttributesForItemAtIndexPath({ 0, 10 }));
}

TEST_F(UICollectionViewTest, LayoutPropertiesApplyWhenTheDelegateDoesNotAnswer)
{
    swatches->sized = false;
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setItemSize({ 100, 40 });
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(7);
    layout->setSectionInset(UIEdgeInsetsMake(10, 20, 30, 20));
    // Built by hand because makeGrid makes its own layout. There is no reloadData here: asking for
    // attributes must be enough to get a finished layout.
    auto grid = std::make_shared<UICollectionView>(CGRectMake(0, 0, 320, 400), layout);
    grid->registerCellFactory("Swatch", [] { return std::make_shared<SwatchCell>(); });
    grid->setDataSource(swatches);
    grid->setDelegate(swatches);
    window->addSubview(grid);
    // 280 points inside the insets: two 100-point items to a line, spread to the right inset.
    EXPECT_EQ(grid->layoutAttributesForItemAtIndexPath({ 0, 0 })->frame, CGRectMake(20, 10, 100, 40));
    // A third item would need 3 x 100 + 2 x 5 = 310 points, more than the 280 there are. The
    // second one therefore ends at the right inset and starts at 320 - 20 - 100 = 200.
    EXPECT_EQ(grid->layoutAttributesForItemAtIndexPath({ 0, 1 })->frame, CGRectMake(200, 10, 100, 40));
    EXPECT_EQ(grid->layoutAttributesForItemAtIndexPath({ 0, 2 })->frame, CGRectMake(20, 57, 100, 40));
    // Five lines of 40 with four gaps of 7, between insets of 10 and 30.
    EXPECT_EQ(grid->contentSize(), CGSizeMake(320, 10 + 5 * 40 + 4 * 7 + 30));
    // A narrower grid lays out again: one item to a line.
    grid->setFrame(CGRectMake(0, 0, 200, 400));
    // Inside the insets 160 points remain, less than the 205 that two items and their gap need.
    // Item 1 drops to the second line at y = 10 + 40 + 7 = 57.
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->layoutAttributesForItemAtIndexPath({ 0, 1 })->frame, CGRectMake(20, 57, 100, 40));
}

TEST_F(UICollectionViewTest, TapsHighlightAndSelectOneItem)
{
    auto grid = makeGrid(CGRectMake(0, 0, 320, 400));
    fingers->tap(centreOf(*grid, 1));
    EXPECT_EQ(swatches->log, (std::vector<std::string> { "highlight 1", "unhighlight 1", "select 1" }));
    EXPECT_TRUE(grid->cellForItemAtIndexPath({ 0, 1 })->isSelected());
    swatches->log.clear();
    fingers->tap(centreOf(*grid, 6));
    // Single selection moves in a fixed order: the touch highlight ends first, then the old item
    // is deselected, and only then is the new one selected.
    EXPECT_EQ(swatches->log, (std::vector<std::string> { "highlight 6", "unhighlight 6", "deselect 1", "select 6" }));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), std::vector<NSIndexPath> { NSIndexPath(0, 6) });
    EXPECT_FALSE(grid->cellForItemAtIndexPath({ 0, 1 })->isSelected());
    // Between the swatches there is nothing to select.
    swatches->log.clear();
    CGRect first = grid->layoutAttributesForItemAtIndexPath({ 0, 0 })->frame;
    // The first swatch ends at x = 78 and the next starts at about 80.7, so 79 falls in the gap.
    // Not even a highlight may be logged.
    fingers->tap({ CGRectGetMaxX(first) + 1, 30 });
    EXPECT_TRUE(swatches->log.empty());
}

TEST_F(UICollectionViewTest, CellsAreReusedAndCarryTheirItemsSelection)
{
    swatches->count = 60;
    auto grid = makeGrid(CGRectMake(0, 0, 320, 160));
    // Item 40 is far below the visible area and has no cell yet. Its selection has to be
    // remembered by the grid and put on a cell later.
    grid->selectItemAtIndexPath(NSIndexPath(0, 40), false, UICollectionViewScrollPosition::None);
    auto before = grid->visibleCells();
    // Two lines, at y = 0 and 80, fill the 160 points. The third starts exactly at the lower edge
    // and does not count as visible, so 2 x 4 = 8 cells.
    EXPECT_EQ(before.size(), 8u);
    // Scrolled two lines of 80 down: the cells of items 0 to 7 come back for items 8 to 15.
    grid->setContentOffset({ 0, 160 });
    auto after = grid->visibleCells();
    ASSERT_EQ(after.size(), 8u);
    for (auto& cell : after) {
        EXPECT_NE(std::find(before.begin(), before.end(), cell), before.end());
        // A count of exactly 1 shows that each cell was prepared once for its new item, neither
        // skipped nor reset twice.
        EXPECT_EQ(std::dynamic_pointer_cast<SwatchCell>(cell)->reuses, 1);
    }
    EXPECT_EQ(grid->indexPathForCell(after.front().get()), NSIndexPath(0, 8));
    grid->setContentOffset({ 0, 800 });
    EXPECT_TRUE(grid->cellForItemAtIndexPath({ 0, 40 })->isSelected());
    EXPECT_FALSE(grid->cellForItemAtIndexPath({ 0, 41 })->isSelected());
}

TEST_F(UICollectionViewTest, UnknownReuseIdentifiersAndRuntimeClassesGiveCells)
{
    qv::LogCapture quiet(true);
    auto grid = makeGrid(CGRectMake(0, 0, 320, 400));
    // An identifier that was never registered still gives a usable cell, and the log names it so
    // the mistake can be found.
    auto plain = grid->dequeueReusableCellWithReuseIdentifier("Nothing", { 0, 0 });
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(quiet.contains("Nothing"));
    grid->registerClassForCellWithReuseIdentifier(UICollectionViewCell::staticClass(), "Plain");
    auto made = grid->dequeueReusableCellWithReuseIdentifier("Plain", { 0, 3 });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->reuseIdentifier(), "Plain");
    // The cell already has its item's frame when it is handed out, so a data source can rely on
    // its size while filling it.
    EXPECT_EQ(made->frame(), grid->layoutAttributesForItemAtIndexPath({ 0, 3 })->frame);
}
