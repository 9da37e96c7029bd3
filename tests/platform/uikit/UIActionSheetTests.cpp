/*
 * Checks the button indices of UIActionSheet, and how a sheet is shown and reports a choice on
 * phone and on pad. SheetDelegate logs the clicked and didDismiss callbacks in order, each with
 * its index. The tests tap at window coordinates and then advance the clock, so that the dismissal
 * can finish before the log is compared. The idiom is shared state that the pad test changes, so
 * the fixture's TearDown sets it back to Phone.
 */
#include "support/UIKitTest.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationBar.h"

namespace {

class SheetDelegate : public UIActionSheetDelegate {
public:
    std::vector<std::string> calls;
    void actionSheetClickedButtonAtIndex(UIActionSheet&, long index) override
    {
        calls.push_back("clicked " + std::to_string(index));
    }
    void actionSheetDidDismissWithButtonIndex(UIActionSheet&, long index) override
    {
        calls.push_back("didDismiss " + std::to_string(index));
    }
};

CGPoint centerInWindow(const std::shared_ptr<UIView>& view)
{
    // The null target view asks for window coordinates, the ones the simulated fingers use.
    return view->convertPointToView(CGPointMake(CGRectGetMidX(view->bounds()), CGRectGetMidY(view->bounds())), nullptr);
}

using Calls = std::vector<std::string>;

} // namespace

class ActionSheetTest : public UIKitTest {
protected:
    void TearDown() override
    {
        DeviceSettings::shared().setIdiom(UIUserInterfaceIdiom::Phone);
        UIKitTest::TearDown();
    }
    std::shared_ptr<SheetDelegate> delegate { std::make_shared<SheetDelegate>() };
};

TEST_F(ActionSheetTest, IndicesPutDestructiveFirstAndCancelLast)
{
    struct Case {
        std::optional<std::string> cancel;
        std::optional<std::string> destructive;
        std::vector<std::string> others;
        long cancelIndex;
        long destructiveIndex;
        long firstOther;
        long count;
    };
    // An index of -1 means that the sheet has no such button. In the first case Delete is 0, A is
    // 1, B is 2 and Cancel is 3, four in all; with no destructive button the others start at 0.
    for (const Case& c : std::vector<Case> {
             { "Cancel", "Delete", { "A", "B" }, 3, 0, 1, 4 },
             { "Cancel", std::nullopt, { "A" }, 1, -1, 0, 2 },
             { std::nullopt, "Delete", {}, -1, 0, -1, 1 },
             { std::nullopt, std::nullopt, {}, -1, -1, -1, 0 },
         }) {
        auto sheet = UIActionSheet::initWithTitle("t", {}, c.cancel, c.destructive, c.others);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
        EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther);
        EXPECT_EQ(sheet->numberOfButtons(), c.count);
    }
    // Built button by button, the cancel index is set last.
    auto sheet = UIActionSheet::initWithTitle("Select a file", {}, std::nullopt, std::nullopt);
    sheet->addButtonWithTitle("a.jpg");
    sheet->addButtonWithTitle("b.png");
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("Cancel"));
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    // Only indices 0 to 2 exist, so 7 leaves the sheet without a cancel button instead of keeping
    // the earlier 2.
    sheet->setCancelButtonIndex(7);
    EXPECT_EQ(sheet->cancelButtonIndex(), -1);
}

TEST_F(ActionSheetTest, PhoneSheetReportsTheTappedIndex)
{
    auto sheet = UIActionSheet::initWithTitle("Select a file", delegate, "Cancel", std::nullopt, { "a.jpg", "b.png" });
    sheet->showInView(window);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isPopover());
    // The sheet rises from the bottom, the cancel button below the others.
    EXPECT_NEAR(CGRectGetMaxY(sheet->frame()), 568 - 8, 0.5);
    // The cancel button is index 2 here, after a.jpg at 0 and b.png at 1.
    EXPECT_GT(centerInWindow(sheet->buttonAtIndex(2)).y, centerInWindow(sheet->buttonAtIndex(1)).y);
    fingers->tap(centerInWindow(sheet->buttonAtIndex(1)));
    advance(1);
    EXPECT_EQ(delegate->calls, (Calls { "clicked 1", "didDismiss 1" }));
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ActionSheetTest, PadPanelFromABarItemHasNoCancelButtonAndAnOutsideTapCancels)
{
    DeviceSettings::shared().setIdiom(UIUserInterfaceIdiom::Pad);
    auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 20, 320, 44));
    window->addSubview(bar);
    auto share = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Action);
    auto item = UINavigationItem::initWithTitle("Photo");
    item->setRightBarButtonItem(share);
    // Pushing the item puts share into the bar and gives it the view that the position check below
    // reads.
    bar->pushNavigationItem(item, false);

    auto sheet = UIActionSheet::initWithTitle(std::nullopt, delegate, "Cancel", std::nullopt, { "a.jpg" });
    sheet->showFromBarButtonItem(share, true);
    ASSERT_TRUE(sheet->isPopover());
    // Cancel keeps index 1 although the popover shows no button for it, so asking for that button
    // answers null.
    EXPECT_EQ(sheet->buttonAtIndex(1), nullptr);
    ASSERT_TRUE(sheet->buttonAtIndex(0));
    // The panel hangs below the item.
    EXPECT_GT(
        sheet->frame().origin.y, CGRectGetMaxY(share->view()->convertRectToView(share->view()->bounds(), nullptr)));
    // This point is outside the panel. The tap is reported with the cancel index, 1, just as if a
    // cancel button had been pressed.
    fingers->tap(CGPointMake(20, 500));
    advance(1);
    EXPECT_EQ(delegate->calls, (Calls { "clicked 1", "didDismiss 1" }));
}
