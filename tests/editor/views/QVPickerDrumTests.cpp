/*
 * Drives a picker drum with scripted rows and compares the labels left in its scroll view with the
 * rows a wheel should show. One Rows object serves as both data source and delegate, so a test can
 * set the row count and read back the reported selections. makeDrum builds the ring at once and
 * scrollTo moves the content offset. expectConsecutive then sorts the labels by frame and checks
 * them against selectedRow. Tests that compare reports first clear what the build may have
 * recorded.
 */
#include "editor/views/QVPickerDrum.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Rows titled by their number; records every reported selection.
class Rows : public QVPickerDrumDataSource, public QVPickerDrumDelegate {
public:
    // Without a height the drum falls back to its own default, a third of its height rounded up.
    explicit Rows(int64_t count, std::optional<CGFloat> height = std::nullopt)
        : m_count(count)
        , m_height(height)
    {
    }
    int64_t numberOfRowsInPickerDrum(QVPickerDrum&) override { return m_count; }
    std::optional<CGFloat> rowHeightInPickerDrum(QVPickerDrum&) override { return m_height; }
    std::optional<std::string> pickerDrumTitleForRow(QVPickerDrum&, int64_t row) override
    {
        return std::to_string(row);
    }
    void pickerDrumDidSelectRow(QVPickerDrum&, int64_t row) override { selected.push_back(row); }

    std::vector<int64_t> selected;

private:
    int64_t m_count { 0 };
    std::optional<CGFloat> m_height;
};

// Views of its own, reusing the one offered; counts the views it had to make.
class ViewRows : public Rows {
public:
    using Rows::Rows;
    std::shared_ptr<UIView> pickerDrumViewForRow(
        QVPickerDrum&, int64_t row, const std::shared_ptr<UIView>& reusing) override
    {
        // The cast gives null both when no view is offered and when the offered one is no label;
        // in either case a new label is made and counted.
        auto label = std::dynamic_pointer_cast<UILabel>(reusing);
        if (!label) {
            label = std::make_shared<UILabel>();
            ++made;
        }
        label->setText("view " + std::to_string(row));
        return label;
    }
    int made { 0 };
};

// A height of 180 with rows of 45 shows four rows' worth of wheel. The reload at the end means
// callers start with a built ring.
std::shared_ptr<QVPickerDrum> makeDrum(const std::shared_ptr<Rows>& rows, CGFloat height = 180)
{
    auto drum = QVPickerDrum::create(CGRectMake(0, 0, 100, height));
    drum->setDataSource(rows);
    drum->setDelegate(rows);
    drum->reload();
    return drum;
}

// Titles of the ring's labels from top to bottom on screen.
std::vector<std::string> shownTitles(const QVPickerDrum& drum)
{
    // Sorts a copy: the order of the subviews need not match their order on screen once the ring
    // has been turned.
    std::vector<std::shared_ptr<UIView>> views(drum.scrollView()->subviews());
    std::sort(views.begin(), views.end(),
        [](const auto& a, const auto& b) { return a->frame().origin.y < b->frame().origin.y; });
    std::vector<std::string> titles;
    for (const auto& view : views) {
        auto label = std::dynamic_pointer_cast<UILabel>(view);
        // A view that is no label keeps its place as "?", so the titles after it are still
        // compared with the right slots.
        titles.push_back(label ? label->text() : "?");
    }
    return titles;
}

// The label whose frame covers the centre band.
std::string centreTitle(const QVPickerDrum& drum)
{
    const auto& sv = drum.scrollView();
    // Frames are in content coordinates, so the scroll offset is added: at rest with 45 point
    // rows, 225000 + 90 = 225090.
    const CGFloat middle = sv->contentOffset().y + sv->bounds().size.height / 2;
    for (const auto& view : sv->subviews()) {
        const CGRect f = view->frame();
        // The lower edge is excluded, so a middle that falls exactly between two rows belongs to
        // the lower one alone.
        if (f.origin.y <= middle && middle < f.origin.y + f.size.height)
            return std::dynamic_pointer_cast<UILabel>(view)->text();
    }
    return "none";
}

// Counts from the rest position and not from the current offset: -17 followed by 9 is a move of 26
// rows. Fractions stop between rows.
void scrollTo(QVPickerDrum& drum, CGFloat rowsFromRest)
{
    const CGFloat rest = drum.viewHeight() * QVPickerDrum::kSurfaceRows / 2;
    drum.scrollView()->setContentOffset(CGPointMake(0, rest + rowsFromRest * drum.viewHeight()));
}

// The row offsets (relative to the rest position) form a wheel: each ring slot's label is the row above or below.
void expectConsecutive(const QVPickerDrum& drum, int64_t rows)
{
    const auto titles = shownTitles(drum);
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_EQ(titles.size(), 7u);
    const int64_t centre = drum.selectedRow();
    for (size_t i = 0; i < titles.size(); ++i) {
        // The remainder in C++ keeps the sign of the dividend, hence the second step. With centre
        // 0 of 13 rows, slot 0 gives -3, then 10. The row count must not be 0.
        const int64_t row = (((centre - 3 + static_cast<int64_t>(i)) % rows) + rows) % rows;
        EXPECT_EQ(titles[i], std::to_string(row)) << "slot " << i;
    }
    EXPECT_EQ(centreTitle(drum), std::to_string(centre));
}

} // namespace

TEST(QVPickerDrum, QuarterHeightRowsMakeARingOfSevenAroundAClearBand)
{
    auto rows = std::make_shared<Rows>(13, 45.0);
    auto drum = makeDrum(rows);
    EXPECT_EQ(drum->viewHeight(), 45);
    // 2 x ceil((180 - 45) / 90) + 3, with 1.5 rounded up to 2.
    EXPECT_EQ(drum->viewCount(), 7);
    EXPECT_EQ(drum->scrollView()->subviews().size(), 7u);
    EXPECT_EQ(drum->scrollView()->contentOffset().y, 45.0 * 5000);
    expectConsecutive(*drum, 13);

    // The veil covers all but the band 67.5 ... 112.5.
    auto veil = drum->veilView()->image();
    // Stops here when there is no image, since the lines below dereference it.
    ASSERT_TRUE(veil);
    const CGFloat scale = veil->scale();
    auto bgra = veil->CGImage()->premultipliedBGRA();
    const size_t stride = veil->CGImage()->width() * 4;
    // Takes y in points, scales it to a pixel row, and reads the fourth byte, alpha, of pixel
    // column 50. The stride assumes rows without padding.
    auto alphaAt = [&](CGFloat y) { return (*bgra)[static_cast<size_t>(std::floor(y * scale)) * stride + 50 * 4 + 3]; };
    // The samples stay at least a point away from the band's edges, so the rounding of an edge
    // pixel cannot decide the result.
    for (CGFloat y : { 1.0, 66.0, 114.0, 178.0 })
        EXPECT_EQ(alphaAt(y), 128) << y;
    for (CGFloat y : { 68.5, 90.0, 111.5 })
        EXPECT_EQ(alphaAt(y), 0) << y;
}

TEST(QVPickerDrum, DefaultRowHeightIsAThirdRoundedUp)
{
    auto rows = std::make_shared<Rows>(4);
    auto drum = makeDrum(rows, 100);
    // 100 / 3 is 33.3, which rounds up to 34.
    EXPECT_EQ(drum->viewHeight(), 34);
    // 2 x ceil((100 - 34) / 68) + 3
    EXPECT_EQ(drum->viewCount(), 5);
}

TEST(QVPickerDrum, SelectingARowWrapsIntoTheRowsAndReportsOnlyAChange)
{
    // A report is expected when the row shown differs from the row asked for, not when the
    // selection moves: 5 reports nothing, while 13 reports 0 although a new drum already rests on
    // 0.
    struct Case {
        int64_t row;
        int64_t shown;
        std::vector<int64_t> reported;
    };
    const Case cases[] = {
        { 5, 5, {} },
        { 13, 0, { 0 } },
        { 14, 1, { 1 } },
        { -1, 12, { 12 } },
        // Far below zero still lands on a real row rather than a negative selection.
        { -20, 6, { 6 } },
        { 13 * 1000 + 4, 4, { 4 } },
    };
    for (const auto& c : cases) {
        // A new drum for each case, so no case starts from the row the previous one chose.
        auto rows = std::make_shared<Rows>(13, 45.0);
        auto drum = makeDrum(rows);
        rows->selected.clear();
        drum->selectRow(c.row, true);
        EXPECT_EQ(drum->selectedRow(), c.shown) << c.row;
        EXPECT_EQ(rows->selected, c.reported) << c.row;
        expectConsecutive(*drum, 13);
        // A later layout pass rebuilds the ring without moving or reporting the selection.
        drum->layoutSubviews();
        EXPECT_EQ(drum->selectedRow(), c.shown) << c.row;
        EXPECT_EQ(rows->selected, c.reported) << c.row;
    }
}

TEST(QVPickerDrum, EachHalfRowPastTheLastStepReportsOneRowAndTheSnapLinesUpTheCentre)
{
    auto rows = std::make_shared<Rows>(13, 45.0);
    auto drum = makeDrum(rows);
    rows->selected.clear();
    std::vector<std::pair<int, int64_t>> reports; // tenth of a row at which a report came, row reported
    // The turning points 0.5, 1.5 and 2.5 rows are exact in binary, so each report falls on its
    // own tenth without rounding trouble.
    for (int tenth = 1; tenth <= 25; ++tenth) {
        const size_t before = rows->selected.size();
        scrollTo(*drum, tenth / 10.0);
        for (size_t i = before; i < rows->selected.size(); ++i)
            reports.emplace_back(tenth, rows->selected[i]);
    }
    const std::vector<std::pair<int, int64_t>> expected { { 5, 1 }, { 15, 2 }, { 25, 3 } };
    EXPECT_EQ(reports, expected);
    // The rest index 5000 plus the three steps taken.
    EXPECT_EQ(drum->topContentIndex(), 5003);
    expectConsecutive(*drum, 13);

    // Called by hand to stand for the end of a fling. The offset was 5002.5 rows, 225112.5, and
    // snaps on to 225135; the ring had already stepped, so no fourth report follows.
    drum->scrollViewDidEndDecelerating(*drum->scrollView());
    EXPECT_EQ(drum->scrollView()->contentOffset().y, 45.0 * 5003);
    EXPECT_EQ(rows->selected.size(), 3u);
    EXPECT_EQ(centreTitle(*drum), "3");
}

TEST(QVPickerDrum, ScrollingBothWaysKeepsTheWheelWhateverTheRowCount)
{
    // Counts below seven make rows repeat within the ring: with 3 rows and centre 0 the slots read
    // 0, 1, 2, 0, 1, 2, 0.
    for (int64_t count : { 1, 2, 3, 5, 13 }) {
        SCOPED_TRACE(count);
        auto rows = std::make_shared<Rows>(count, 45.0);
        auto drum = makeDrum(rows);
        // A jump of many rows at once steps the ring row by row.
        scrollTo(*drum, -17);
        // For 5 rows, -17 % 5 is -2, which wraps to 3.
        EXPECT_EQ(drum->selectedRow(), ((-17 % count) + count) % count);
        expectConsecutive(*drum, count);
        scrollTo(*drum, 9);
        EXPECT_EQ(drum->selectedRow(), 9 % count);
        expectConsecutive(*drum, count);
        EXPECT_EQ(drum->scrollView()->subviews().size(), 7u);
    }
}

TEST(QVPickerDrum, ScrollingReusesTheRingsViews)
{
    // More rows than slots, so every step needs a title the ring did not hold before.
    auto rows = std::make_shared<ViewRows>(20, 45.0);
    auto drum = makeDrum(rows);
    // The first build has nothing to reuse and makes one label for each slot.
    EXPECT_EQ(rows->made, 7);
    scrollTo(*drum, 30);
    scrollTo(*drum, -30);
    EXPECT_EQ(rows->made, 7);
    EXPECT_EQ(drum->scrollView()->subviews().size(), 7u);
    // -30 % 20 is -10, which wraps to 10. The title below shows that a reused label was given its
    // new text.
    EXPECT_EQ(drum->selectedRow(), 10);
    EXPECT_EQ(centreTitle(*drum), "view 10");
}

TEST(QVPickerDrum, NoRowsOrNoHeightShowNothingAndNeverCrash)
{
    // No rows: selection 0 and empty rows.
    auto none = std::make_shared<Rows>(0, 45.0);
    auto empty = makeDrum(none);
    empty->selectRow(7, false);
    EXPECT_EQ(empty->selectedRow(), 0);
    // Drops whatever the build and the selection reported, so the check below concerns scrolling
    // alone.
    none->selected.clear();
    for (const auto& title : shownTitles(*empty))
        EXPECT_EQ(title, "");
    scrollTo(*empty, 3);
    EXPECT_EQ(empty->selectedRow(), 0);
    EXPECT_TRUE(none->selected.empty());

    // A drum of height 0 builds no rows and ignores scrolling.
    auto rows = std::make_shared<Rows>(5);
    auto flat = makeDrum(rows, 0);
    EXPECT_EQ(flat->viewCount(), 0);
    EXPECT_TRUE(flat->scrollView()->subviews().empty());
    // Sets the offset directly, because scrollTo multiplies by the row height and would stay at 0
    // here.
    flat->scrollView()->setContentOffset(CGPointMake(0, 1000));
    flat->scrollViewDidEndDragging(*flat->scrollView(), false);
    EXPECT_EQ(flat->selectedRow(), 0);

    // Without a data source or delegate: no rows, empty titles.
    auto bare = std::make_shared<QVPickerDrum>(CGRectMake(0, 0, 50, 90));
    bare->layoutSubviews();
    EXPECT_EQ(bare->rowCount(), 0);
    EXPECT_EQ(bare->titleForIndex(3), "");
}

TEST(QVPickerDrum, ANewDataSourceOrDelegateAsksForANewBuild)
{
    auto rows = std::make_shared<Rows>(5, 45.0);
    auto drum = makeDrum(rows);
    EXPECT_TRUE(drum->didLoad());
    // The same object again keeps the built ring; only a different one discards it.
    drum->setDataSource(rows);
    EXPECT_TRUE(drum->didLoad());
    auto other = std::make_shared<Rows>(8, 45.0);
    drum->setDelegate(other);
    EXPECT_FALSE(drum->didLoad());
    // Selecting builds the ring again first. The count still comes from the data source with 5
    // rows, so 6 wraps to 1; the 8 rows of the new delegate play no part.
    drum->selectRow(6, false);
    EXPECT_TRUE(drum->didLoad());
    EXPECT_EQ(drum->selectedRow(), 1);
}
