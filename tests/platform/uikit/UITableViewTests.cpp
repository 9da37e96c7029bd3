/*
 * Tests a table view against a scripted data source and delegate. The fixture fills a Rows object
 * with titles, connects it to a 320 x 440 table and reloads; the table then asks Rows for counts,
 * heights and cells and tells it about displays and selections, which Rows records. Tests scroll,
 * tap or call the table and compare its geometry with those records. With the default row height
 * of 44, exactly ten rows fill the table, and most expected numbers follow from that.
 */
#include "support/UIKitTest.h"

#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

#include <map>
#include <string>
#include <vector>

namespace {

// A table's data: sections of titled rows, optional row heights, and a log of what the table said.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    // Indexed by section and allowed to be shorter than the section list; a section without an
    // entry has no title.
    std::vector<std::optional<std::string>> headers;
    std::map<NSIndexPath, CGFloat> heights;
    std::vector<std::string> log;
    // Grows in step with displayedFrames: entry i of both lists describes the same announcement.
    std::vector<NSIndexPath> displayed;
    std::vector<CGRect> displayedFrames;
    // Counts cells built because the reuse queue had none, so a steady number while scrolling
    // proves reuse.
    int created { 0 };
    bool answerNoCell { false };
    // Zero means the real row count is used; another number, even a negative one, is handed to the
    // table as it is.
    long rowCountOverride { 0 };

    long numberOfSectionsInTableView(UITableView&) override { return long(sections.size()); }
    long tableViewNumberOfRowsInSection(UITableView&, long section) override
    {
        return rowCountOverride ? rowCountOverride : long(sections[size_t(section)].size());
    }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        // Returns before the queue is touched, so the table gets no cell at all for the row.
        if (answerNoCell)
            return nullptr;
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            // The identifier must match the one asked for above, or the cell would never be found
            // again for reuse.
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "Cell");
            ++created;
        }
        // Set for reused cells too, because they still carry the title of the row they showed
        // before.
        cell->textLabel()->setText(sections[size_t(ip.section())][size_t(ip.row())]);
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, long section) override
    {
        return size_t(section) < headers.size() ? headers[size_t(section)] : std::nullopt;
    }
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override
    {
        auto it = heights.find(ip);
        // A row without an entry gives no answer, which leaves its height to the table.
        return it == heights.end() ? std::nullopt : std::optional<CGFloat>(it->second);
    }
    void tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath& ip) override
    {
        displayed.push_back(ip);
        // Copied at the moment of the call, which shows whether the table had placed the cell
        // before announcing it.
        displayedFrames.push_back(cell.frame());
    }
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override
    {
        log.push_back("select " + ip.description());
    }
    void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& ip) override
    {
        log.push_back("deselect " + ip.description());
    }
};

class UITableViewTest : public UIKitTest {
protected:
    // Reloads before it returns, so headers, heights and a missing-cell answer must be set in rows
    // first. Sections are appended to what rows already holds.
    std::shared_ptr<UITableView> makeTable(UITableViewStyle style, size_t rowsPerSection, size_t sectionCount = 1)
    {
        for (size_t s = 0; s < sectionCount; ++s) {
            rows->sections.emplace_back();
            for (size_t r = 0; r < rowsPerSection; ++r)
                rows->sections.back().push_back("Row " + std::to_string(r));
        }
        auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 440), style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        table->reloadData();
        return table;
    }
    CGPoint centreOfRow(UITableView& table, const NSIndexPath& ip)
    {
        CGRect r = table.rectForRowAtIndexPath(ip);
        // Row rectangles are in the table's scrolled content, while fingers use window
        // coordinates; a null target converts to the window. The result holds only for the current
        // scroll offset.
        return table.convertPointToView({ CGRectGetMidX(r), CGRectGetMidY(r) }, nullptr);
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

std::vector<std::string> texts(const std::vector<std::shared_ptr<UITableViewCell>>& cells)
{
    std::vector<std::string> result;
    for (auto& cell : cells)
        result.push_back(cell->textLabel()->text());
    return result;
}

} // namespace

TEST_F(UITableViewTest, OnlyVisibleRowsHaveCellsAndLeavingCellsAreReused)
{
    auto table = makeTable(UITableViewStyle::Plain, 100);
    EXPECT_EQ(table->contentSize(), CGSizeMake(320, 4400));
    EXPECT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(rows->created, 10);
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 3 }), CGRectMake(0, 132, 320, 44));

    // Row 9 ends exactly at 440 and row 20 starts at 880, so neither counts as visible. The ten
    // cells that left serve rows 10 to 19, and none is created.
    table->setContentOffset({ 0, 440 });
    auto cells = table->visibleCells();
    EXPECT_EQ(texts(cells),
        (std::vector<std::string> {
            "Row 10", "Row 11", "Row 12", "Row 13", "Row 14", "Row 15", "Row 16", "Row 17", "Row 18", "Row 19" }));
    EXPECT_EQ(rows->created, 10);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 }), nullptr);
    EXPECT_EQ(table->indexPathForCell(cells.front().get()), NSIndexPath(0, 10));
    EXPECT_EQ(cells.front()->frame(), CGRectMake(0, 440, 320, 44));
    // Each cell was announced as it came into view, with its frame already set.
    ASSERT_EQ(rows->displayed.size(), 20u);
    EXPECT_EQ(rows->displayed.back(), NSIndexPath(0, 19));
    EXPECT_EQ(rows->displayedFrames.back(), CGRectMake(0, 836, 320, 44));

    // Half a row: one more row shows, and it needs one more cell.
    table->setContentOffset({ 0, 462 });
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 11u);
    EXPECT_EQ(rows->created, 11);
}

TEST_F(UITableViewTest, TapsSelectRowsAndDragsDoNot)
{
    auto table = makeTable(UITableViewStyle::Plain, 30);
    fingers->tap(centreOfRow(*table, { 0, 2 }));
    EXPECT_EQ(rows->log, std::vector<std::string> { "select {0, 2}" });
    EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath(0, 2));
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 2 })->isSelected());

    fingers->tap(centreOfRow(*table, { 0, 5 }));
    // The old row is deselected before the new one is selected, and the delegate hears of both in
    // that order.
    EXPECT_EQ(rows->log, (std::vector<std::string> { "select {0, 2}", "deselect {0, 2}", "select {0, 5}" }));
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 2 })->isSelected());

    // By code, nobody is told.
    table->deselectRowAtIndexPath({ 0, 5 }, true);
    table->selectRowAtIndexPath(NSIndexPath(0, 7), false, UITableViewScrollPosition::None);
    // Section 3 does not exist, so the call is ignored and row 7 stays selected.
    table->selectRowAtIndexPath(NSIndexPath(3, 0), false, UITableViewScrollPosition::None);
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<NSIndexPath> { NSIndexPath(0, 7) });
    EXPECT_EQ(rows->log.size(), 3u);

    // A drag that starts on a row scrolls and selects nothing; the row's highlight goes.
    CGPoint start = centreOfRow(*table, { 0, 6 });
    // The start point is kept because the row moves with the content once scrolling begins.
    fingers->down(1, start);
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 6 })->isHighlighted());
    for (int i = 1; i <= 10; ++i)
        fingers->move(1, { start.x, start.y - 10.0 * i });
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 6 })->isHighlighted());
    fingers->up(1);
    // The finger moves 100 points, but the test asks only for more than 50, which leaves room for
    // movement used up before the drag is recognised. Row 6 is still in view then, so its cell can
    // be read.
    EXPECT_GT(table->contentOffset().y, 50);
    EXPECT_EQ(rows->log.size(), 3u);
}

TEST_F(UITableViewTest, GroupedSectionsCarryTheirHeaderTitles)
{
    // Must be set before the table is made, since the titles are asked for through rows when it
    // loads.
    rows->headers = { "Work", "Contact Me" };
    auto table = makeTable(UITableViewStyle::Grouped, 3, 2);
    ASSERT_EQ(table->numberOfSections(), 2);
    for (long s = 0; s < 2; ++s) {
        auto header = table->headerViewForSection(s);
        // The fatal checks stop the test before a null header or label is used.
        ASSERT_NE(header, nullptr);
        ASSERT_EQ(header->superview(), table);
        auto label = std::dynamic_pointer_cast<UILabel>(header->subviews().front());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), s == 0 ? "Work" : "Contact Me");
        // Rows start below their header, and the section's rectangle holds header, rows and footer.
        CGRect head = table->rectForHeaderInSection(s);
        EXPECT_EQ(header->frame(), head);
        EXPECT_EQ(table->rectForRowAtIndexPath({ s, 0 }).origin.y, CGRectGetMaxY(head));
        EXPECT_EQ(CGRectGetMaxY(table->rectForRowAtIndexPath({ s, 2 })), table->rectForFooterInSection(s).origin.y);
    }
    // Sections touch: the second begins where the first, footer included, ends.
    EXPECT_EQ(table->rectForSection(1).origin.y, CGRectGetMaxY(table->rectForSection(0)));
    // A grouped section ends without a separator under its last row.
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 1 })->isSeparatorHidden());
    EXPECT_TRUE(table->cellForRowAtIndexPath({ 0, 2 })->isSeparatorHidden());
    // Headers are not rows.
    CGRect head = table->rectForHeaderInSection(1);
    // A point in the header's middle belongs to no row, while one point below its bottom edge is
    // already row 0 of that section.
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, CGRectGetMidY(head) }), std::nullopt);
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, CGRectGetMaxY(head) + 1 }), NSIndexPath(1, 0));
}

TEST_F(UITableViewTest, RowHeightsComeFromTheDelegateOrTheTable)
{
    // Zero is a usable height, unlike the negative and NaN answers: row 4 takes no space, so rows
    // 4 and 5 both start at 212.
    rows->heights = { { { 0, 1 }, 80 }, { { 0, 2 }, -5 }, { { 0, 3 }, NAN }, { { 0, 4 }, 0 } };
    auto table = makeTable(UITableViewStyle::Plain, 6);
    struct Case {
        long row;
        CGFloat top;
        CGFloat height;
    };
    // Unusable answers (negative, not a number) fall back to the table's row height.
    for (Case c : { Case { 0, 0, 44 }, Case { 1, 44, 80 }, Case { 2, 124, 44 }, Case { 3, 168, 44 }, Case { 4, 212, 0 },
             Case { 5, 212, 44 } }) {
        CGRect r = table->rectForRowAtIndexPath({ 0, c.row });
        EXPECT_EQ(r.origin.y, c.top) << c.row;
        EXPECT_EQ(r.size.height, c.height) << c.row;
    }
    // Takes effect without a reload and only for rows the delegate gave no usable height. Above
    // row 5 lie 50 + 80 + 50 + 50 + 0 = 230 points.
    table->setRowHeight(50);
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 5 }), CGRectMake(0, 80 + 50 * 3, 320, 50));
}

TEST_F(UITableViewTest, BadDataSourceAnswersDoNotBreakTheTable)
{
    qv::LogCapture quiet(true);
    rows->answerNoCell = true;
    auto table = makeTable(UITableViewStyle::Plain, 3);
    // No cell: an empty one stands in, and the row still selects.
    EXPECT_EQ(table->visibleCells().size(), 3u);
    fingers->tap(centreOfRow(*table, { 0, 1 }));
    EXPECT_EQ(rows->log, std::vector<std::string> { "select {0, 1}" });
    EXPECT_TRUE(quiet.contains("no usable cell"));

    // A negative count is treated as an empty section. Questions about rows or sections that don't
    // exist get a zero answer, and scrolling to one leaves the offset alone.
    rows->rowCountOverride = -4;
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table->visibleCells().size(), 0u);
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 0 }), CGRectZero);
    EXPECT_EQ(table->numberOfRowsInSection(9), 0);
    table->scrollToRowAtIndexPath({ 5, 5 }, UITableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset(), CGPointZero);
}

TEST_F(UITableViewTest, ScrollToRowPlacesItAsAsked)
{
    auto table = makeTable(UITableViewStyle::Plain, 100);
    struct Case {
        long row;
        UITableViewScrollPosition position;
        CGFloat offset;
    };
    // The cases share one table and run in order; row 21 needs no scrolling only because the case
    // before it left the offset at 682. Row 20 spans 880 to 924: Bottom gives 924 - 440 = 484 and
    // Middle gives 902 - 220 = 682. Row 99 would need 4356 but stops at 4400 - 440 = 3960, and row
    // 0 at the bottom would need a negative offset, so it stops at 0.
    const Case cases[] = {
        { 20, UITableViewScrollPosition::Top, 880 },
        { 20, UITableViewScrollPosition::Bottom, 484 },
        { 20, UITableViewScrollPosition::Middle, 682 },
        { 21, UITableViewScrollPosition::None, 682 }, // already in view
        { 99, UITableViewScrollPosition::Top, 3960 }, // no further than the end
        { 0, UITableViewScrollPosition::Bottom, 0 },
    };
    for (auto& c : cases) {
        table->scrollToRowAtIndexPath({ 0, c.row }, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << c.row;
        // Without animation the offset and the cells are up to date as soon as the call returns.
        EXPECT_NE(table->cellForRowAtIndexPath({ 0, c.row }), nullptr);
    }
}

TEST_F(UITableViewTest, CellStylesLayOutTheirLabelsAndAccessory)
{
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "x");
    window->addSubview(cell);
    cell->setFrame(CGRectMake(0, 0, 320, 60));
    cell->textLabel()->setText("Quillora8");
    cell->detailTextLabel()->setText("Photo editor");
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    // The label frames are worked out during layout, so they are read after it.
    cell->layoutIfNeeded();
    CGRect title = cell->textLabel()->frame(), detail = cell->detailTextLabel()->frame();
    EXPECT_EQ(title.origin.x, UITableViewCell::kMargin);
    EXPECT_EQ(detail.origin.x, title.origin.x);
    EXPECT_NEAR(detail.origin.y, CGRectGetMaxY(title), 0.001);
    EXPECT_FALSE(cell->textLabel()->isHidden());
    // No image was set, so the image view is hidden and the title starts at the plain margin.
    EXPECT_TRUE(cell->imageView()->isHidden());
    // The disclosure indicator sits at the right; the content stops before it.
    EXPECT_LT(cell->contentView()->frame().size.width, 300);
    EXPECT_EQ(cell->contentView()->superview(), cell);

    auto plain = std::make_shared<UITableViewCell>();
    // The default style has no detail label, so callers must expect null here.
    EXPECT_EQ(plain->detailTextLabel(), nullptr);
    EXPECT_EQ(plain->style(), UITableViewCellStyle::Default);
    EXPECT_EQ(plain->frame().size.height, 44);

    // Selection shows the selected background unless the style is none.
    cell->setSelected(true);
    EXPECT_FALSE(cell->selectedBackgroundView()->isHidden());
    // Changing the style hides the background at once, although the cell is still selected.
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    EXPECT_TRUE(cell->selectedBackgroundView()->isHidden());
    // Reuse has to clear the selection, or the next row shown by this cell would appear selected.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isSelected());
}
