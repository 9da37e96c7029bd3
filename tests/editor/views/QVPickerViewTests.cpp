/*
 * Checks how a picker view lays out one drum for each component and passes selections between its
 * callers, the drums and the delegate. A Columns object supplies row counts and widths and records
 * selections. Its vectors can be changed between layouts, and the next layoutSubviews call picks
 * the change up. Selections are addressed by component, and a component outside the range has to
 * leave the drums alone.
 */
#include "editor/views/QVPickerView.h"
#include "platform/uikit/UILabel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

class Columns : public QVPickerViewDataSource, public QVPickerViewDelegate {
public:
    int64_t numberOfComponentsInPickerView(QVPickerView&) override { return static_cast<int64_t>(rows.size()); }
    int64_t pickerViewNumberOfRowsInComponent(QVPickerView&, int64_t component) override
    {
        // Throws for a component outside the range, -1 included, so a picker that asks for one
        // fails the test instead of getting a made-up count.
        return rows.at(static_cast<size_t>(component));
    }
    std::optional<CGFloat> pickerViewWidthForComponent(QVPickerView&, int64_t component) override
    {
        // A component past the end of the list has no width of its own, which the layout is
        // expected to treat like a width of 0.
        return static_cast<size_t>(component) < widths.size()
            ? std::optional<CGFloat>(widths[static_cast<size_t>(component)])
            : std::nullopt;
    }
    void pickerViewDidSelectRow(QVPickerView&, int64_t row, int64_t component) override
    {
        // Stored as component, then row, the reverse of the argument order.
        selected.emplace_back(component, row);
    }

    std::vector<int64_t> rows;
    std::vector<CGFloat> widths;
    std::vector<std::pair<int64_t, int64_t>> selected;
};

std::shared_ptr<QVPickerView> makePicker(const std::shared_ptr<Columns>& columns)
{
    // With three components the even share is 100 points, and the default row height is 40.
    auto picker = std::make_shared<QVPickerView>(CGRectMake(0, 0, 300, 120));
    picker->setDataSource(columns);
    picker->setDelegate(columns);
    picker->layoutSubviews();
    return picker;
}

} // namespace

// A width of 0 takes the view's width divided by the number of components, not what the others
// leave over. After 240 and 30 the last column still gets 300 / 3 = 100 and ends at 370, beyond
// the view's 300.
TEST(QVPickerView, ColumnsTakeTheirWidthsAndZeroWidthsShareTheView)
{
    struct Case {
        std::vector<CGFloat> widths;
        std::vector<CGRect> frames;
    };
    const Case cases[] = {
        { {}, { CGRectMake(0, 0, 100, 120), CGRectMake(100, 0, 100, 120), CGRectMake(200, 0, 100, 120) } },
        { { 0, 0, 0 }, { CGRectMake(0, 0, 100, 120), CGRectMake(100, 0, 100, 120), CGRectMake(200, 0, 100, 120) } },
        { { 240, 30, 0 }, { CGRectMake(0, 0, 240, 120), CGRectMake(240, 0, 30, 120), CGRectMake(270, 0, 100, 120) } },
    };
    for (const auto& c : cases) {
        auto columns = std::make_shared<Columns>();
        columns->rows = { 3, 4, 5 };
        columns->widths = c.widths;
        auto picker = makePicker(columns);
        ASSERT_EQ(picker->drums().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(CGRectEqualToRect(picker->drums()[i]->frame(), c.frames[i])) << i;
            EXPECT_EQ(picker->drums()[i]->tag(), static_cast<long>(i));
            EXPECT_EQ(picker->drums()[i]->rowCount(), columns->rows[i]);
            // Default row height: a third of the picker.
            EXPECT_EQ(picker->drums()[i]->viewHeight(), 40);
        }
    }
}

TEST(QVPickerView, FewerComponentsRemoveTheLastDrums)
{
    auto columns = std::make_shared<Columns>();
    columns->rows = { 3, 4, 5 };
    auto picker = makePicker(columns);
    // Kept to compare identity later: the drum that remains must be the same object, updated to 6
    // rows, and not a new one.
    auto first = picker->drums()[0];
    columns->rows = { 6 };
    picker->layoutSubviews();
    ASSERT_EQ(picker->drums().size(), 1u);
    EXPECT_EQ(picker->drums()[0], first);
    EXPECT_EQ(first->rowCount(), 6);
    // Counts drums among the subviews, since a drum dropped from the list could still be on
    // screen. Each comparison adds 0 or 1.
    size_t drumsShown = 0;
    for (const auto& view : picker->subviews())
        drumsShown += std::dynamic_pointer_cast<QVPickerDrum>(view) != nullptr;
    EXPECT_EQ(drumsShown, 1u);
}

TEST(QVPickerView, SelectionGoesToTheComponentsDrumAndComponentsOutsideAreIgnored)
{
    auto columns = std::make_shared<Columns>();
    columns->rows = { 3, 10 };
    auto picker = std::make_shared<QVPickerView>(CGRectMake(0, 0, 300, 120));
    picker->setDataSource(columns);
    picker->setDelegate(columns);
    // Lays itself out first.
    picker->selectRow(7, 1, false);
    EXPECT_TRUE(picker->didLoad());
    EXPECT_EQ(picker->selectedRowInComponent(1), 7);
    // Row 7 exists among the 10, so the selection needed no wrapping and is not reported.
    EXPECT_TRUE(columns->selected.empty());

    picker->selectRow(4, 0, false);
    // 4 wraps to 1 in a component of 3 rows, and the wrapped row is reported.
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    const std::vector<std::pair<int64_t, int64_t>> reported { { 0, 1 } };
    EXPECT_EQ(columns->selected, reported);

    // One below the range, the first one past it, and one far beyond.
    for (int64_t component : { -1, 2, 99 }) {
        picker->selectRow(1, component, false);
        picker->reloadComponent(component);
        EXPECT_EQ(picker->selectedRowInComponent(component), 0);
    }
    // The ignored calls asked for row 1; component 1 still stands on 7.
    EXPECT_EQ(picker->selectedRowInComponent(1), 7);
}

TEST(QVPickerView, RowsWithoutTitlesShowComponentAndRow)
{
    auto columns = std::make_shared<Columns>();
    columns->rows = { 2, 9 };
    auto picker = makePicker(columns);
    // Uses the second component, so that a title with the wrong component number would show.
    auto& drum = *picker->drums()[1];
    EXPECT_EQ(drum.titleForIndex(5), "1 - 5");
    // The centre slot of the ring shows the selected row.
    auto centre = std::dynamic_pointer_cast<UILabel>(drum.viewInSlot(drum.viewCount() / 2));
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->text(), "1 - 0");
}

TEST(QVPickerView, WithoutADataSourceThereAreNoDrums)
{
    auto picker = std::make_shared<QVPickerView>(CGRectMake(0, 0, 100, 100));
    // Neither call has a drum to act on; both must return without effect.
    picker->reloadComponent(0);
    picker->selectRow(3, 0, true);
    EXPECT_TRUE(picker->drums().empty());
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
}
