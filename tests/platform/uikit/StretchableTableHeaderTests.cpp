/*
 * Checks StretchableTableHeader on a one-row table of 320 x 400 with a header 100 high. Installing
 * gives the table a blank header view that keeps the rows below, and lays the real header over the
 * table, where it can grow without moving them. The tests set the content offset and then call
 * scrollViewDidScroll themselves, and after changing the table's frame they call resizeView.
 */
#include "support/UIKitTest.h"

#include "platform/uikit/StretchableTableHeader.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

namespace {

class OneRow : public UITableViewDataSource {
public:
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return 1; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&) override
    {
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "Cell");
    }
};

class StretchableTableHeaderTest : public UIKitTest {
protected:
    void SetUp() override
    {
        UIKitTest::SetUp();
        table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 400));
        table->setDataSource(rows);
        window->addSubview(table);
        header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 100));
    }

    std::shared_ptr<OneRow> rows = std::make_shared<OneRow>();
    std::shared_ptr<UITableView> table;
    std::shared_ptr<UIView> header;
};

TEST_F(StretchableTableHeaderTest, InstallingLaysTheViewOverABlankHeaderOfItsSize)
{
    {
        // The helper is gone at the end of this block, and the views it installed must stay in
        // place.
        StretchableTableHeader forgotten;
        forgotten.stretchHeaderForTableView(table, header);
    }
    ASSERT_TRUE(table->tableHeaderView());
    EXPECT_NE(table->tableHeaderView(), header);
    EXPECT_EQ(table->tableHeaderView()->frame().size.height, 100);
    EXPECT_EQ(header->superview().get(), table.get());
    EXPECT_EQ(header->frame(), CGRectMake(0, 0, 320, 100));
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).origin.y, 100) << "rows below it";
}

TEST_F(StretchableTableHeaderTest, APullPastTheTopStretchesTheHeaderAndItsProportions)
{
    StretchableTableHeader stretch;
    stretch.stretchHeaderForTableView(table, header);
    struct Case {
        CGFloat offset;
        CGRect frame;
    };
    // At offset -50 the height grows from 100 to 150, a factor of 1.5, so the width becomes 480
    // and x = -(480 - 320) / 2 = -80 keeps it centred. y follows the offset. At 0, or scrolled on
    // to 30, the header has its normal frame.
    const Case cases[] = {
        { -50, CGRectMake(-80, -50, 480, 150) },
        { -100, CGRectMake(-160, -100, 640, 200) },
        { 0, CGRectMake(0, 0, 320, 100) },
        { 30, CGRectMake(0, 0, 320, 100) },
    };
    for (const auto& c : cases) {
        table->setContentOffset(CGPointMake(0, c.offset));
        stretch.scrollViewDidScroll(*table);
        EXPECT_EQ(header->frame(), c.frame) << c.offset;
    }
    table->setFrame(CGRectMake(0, 0, 568, 300));
    stretch.resizeView();
    EXPECT_EQ(header->frame(), CGRectMake(0, 0, 568, 100));
}

} // namespace
