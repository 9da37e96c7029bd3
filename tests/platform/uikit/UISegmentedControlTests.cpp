/*
 * Drives a segmented control in two ways: simulated fingers on a control placed in a window, and
 * direct calls on one that has no window. The finger tests attach an EventLog before the first
 * touch, so its "changed" count covers the whole gesture sequence and grows from one step to the
 * next. The model test also runs as one sequence, where each edit starts from the segments and
 * selection the previous one left. The last test checks drawn pixels.
 */
#include "UIControlTestSupport.h"

#include "platform/uikit/UISegmentedControl.h"

using namespace controls_test;

namespace {

// The 300 points split evenly, so in the parent's coordinates the segments span x 10 to 110, 110
// to 210 and 210 to 310. The touch points in the tests rely on this: x = 20 hits segment 0, 160
// segment 1 and 290 segment 2.
std::shared_ptr<UISegmentedControl> threeSegments(UIView& parent)
{
    auto control = std::make_shared<UISegmentedControl>(
        std::vector<UISegmentedControl::Item> { std::string("One"), std::string("Two"), std::string("Three") });
    control->setFrame(CGRectMake(10, 10, 300, 29));
    parent.addSubview(control);
    return control;
}

} // namespace

TEST_F(UIKitTest, SegmentTapSelectsAndReportsChanges)
{
    auto control = threeSegments(*window);
    EventLog log;
    log.attach(*control);
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControlNoSegment);
    fingers->tap({ 160, 20 });
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(log.count("changed"), 1u);
    // The selected segment again: nothing changes.
    fingers->tap({ 160, 20 });
    EXPECT_EQ(log.count("changed"), 1u);
    // A finger that slides to another segment selects the one where it lifts.
    fingers->down(1, { 160, 20 });
    fingers->move(1, { 290, 20 });
    fingers->up(1);
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    // Lifted outside: no selection.
    fingers->down(1, { 20, 20 });
    fingers->move(1, { 20, 200 });
    fingers->up(1);
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    // Disabled segments do not take taps.
    control->setEnabled(false, 0);
    fingers->tap({ 20, 20 });
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    EXPECT_EQ(log.count("changed"), 2u);
}

TEST_F(UIKitTest, MomentarySegmentsReportEveryTap)
{
    auto control = threeSegments(*window);
    // Momentary mode drops the rule that a repeated tap is silent: both taps on segment 0 report,
    // and the index can still be read afterwards.
    control->setMomentary(true);
    EventLog log;
    log.attach(*control);
    fingers->tap({ 20, 20 });
    fingers->tap({ 20, 20 });
    EXPECT_EQ(log.count("changed"), 2u);
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
}

TEST(UISegmentedControlModel, SelectionByCodeAndEditing)
{
    UISegmentedControl control(
        std::vector<UISegmentedControl::Item> { std::string("A"), std::string("B"), std::string("C") });
    EXPECT_EQ(control.numberOfSegments(), 3u);
    EXPECT_EQ(control.frame().size.height, UISegmentedControl::kDefaultHeight);
    control.setSelectedSegmentIndex(2);
    // Out-of-range indexes are ignored rather than clamped or treated as a deselection, so the
    // selection stays at 2.
    for (long bad : { -2L, 3L, 100L })
        control.setSelectedSegmentIndex(bad);
    EXPECT_EQ(control.selectedSegmentIndex(), 2);
    // The selection follows its segment, not its number: inserting in front moves "C" and the
    // selection from 2 to 3. Removing that selected segment then leaves nothing selected.
    control.insertSegmentWithTitle("first", 0);
    EXPECT_EQ(control.selectedSegmentIndex(), 3);
    EXPECT_EQ(control.titleForSegmentAtIndex(3), "C");
    control.removeSegmentAtIndex(3);
    EXPECT_EQ(control.selectedSegmentIndex(), UISegmentedControlNoSegment);
    control.removeSegmentAtIndex(42);
    control.setTitle("x", 42);
    EXPECT_EQ(control.titleForSegmentAtIndex(42), "");
    // An insert past the end appends, unlike removal or retitling at a bad index, which do
    // nothing. The segments are now "first", "A", "B" and "end".
    control.insertSegmentWithTitle("end", 99);
    EXPECT_EQ(control.titleForSegmentAtIndex(3), "end");

    // Fixed widths first, the rest shared.
    control.setFrame(CGRectMake(0, 0, 200, 29));
    // The width comes first, then the index. Segment 0 takes 80 of the 200 points and the other
    // three share 120, 40 each, so segment 3 spans x 160 to 200.
    control.setWidth(80, 0);
    EXPECT_EQ(control.rectForSegmentAtIndex(0), CGRectMake(0, 0, 80, 29));
    EXPECT_EQ(control.rectForSegmentAtIndex(1), CGRectMake(80, 0, 40, 29));
    EXPECT_EQ(control.segmentIndexAtPoint({ 199, 10 }), 3);
    EXPECT_EQ(control.segmentIndexAtPoint({ 10, 40 }), UISegmentedControlNoSegment);
    control.removeAllSegments();
    EXPECT_EQ(control.numberOfSegments(), 0u);
}

TEST_F(UIKitTest, SelectedSegmentFillsWithTheTint)
{
    window->setBackgroundColor(UIColor::whiteColor());
    auto control = threeSegments(*window);
    control->setTintColor(UIColor::blueColor());
    control->setSelectedSegmentIndex(0);
    Screen screen(*window, 320, 50);
    expectPixel(screen.at(30, 20), { 0, 0, 255, 255 }, "selected segment");
    expectPixel(screen.at(250, 14), { 255, 255, 255, 255 }, "unselected segment");
}
