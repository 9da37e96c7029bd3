/*
 * Puts a navigation bar in the test window, pushes and pops items, and reads the outcome back from
 * the bar's title label, buttons and subview frames. Tests push an item before they look up or tap
 * its buttons, because the bar is what turns bar button items into buttons. A delegate decides
 * whether pushes and pops may go ahead and logs the calls in one list, so their order can be
 * compared. A separate target counts the button actions that reach it.
 */
#include "support/UIKitTest.h"

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationItem.h"

namespace {

class Target : public NSObject {
public:
    int taps { 0 };
    // Does not own the item; the test compares this address and never dereferences it.
    UIBarButtonItem* sender { nullptr };
    void done(UIBarButtonItem* item)
    {
        ++taps;
        sender = item;
    }
};

// Each push or pop callback logs its name and the item's title before it answers, so a refused
// request still leaves a line in the list.
class Delegate : public UINavigationBarDelegate {
public:
    bool allowPush { true };
    bool allowPop { true };
    UIBarPosition position { UIBarPosition::Any };
    std::vector<std::string> calls;
    bool navigationBarShouldPushItem(UINavigationBar&, UINavigationItem& item) override
    {
        calls.push_back("shouldPush " + item.title());
        return allowPush;
    }
    void navigationBarDidPushItem(UINavigationBar&, UINavigationItem& item) override
    {
        calls.push_back("didPush " + item.title());
    }
    bool navigationBarShouldPopItem(UINavigationBar&, UINavigationItem& item) override
    {
        calls.push_back("shouldPop " + item.title());
        return allowPop;
    }
    void navigationBarDidPopItem(UINavigationBar&, UINavigationItem& item) override
    {
        calls.push_back("didPop " + item.title());
    }
    // A test that changes the position marks the bar for layout afterwards, so that the new answer
    // is picked up.
    UIBarPosition positionForBar(UIView&) override { return position; }
};

CGPoint centerInWindow(const std::shared_ptr<UIView>& view)
{
    // The centre comes from the bounds because the conversion starts in the view's own
    // coordinates. A null destination means window coordinates, which the simulated finger uses.
    return view->convertPointToView(CGPointMake(CGRectGetMidX(view->bounds()), CGRectGetMidY(view->bounds())), nullptr);
}

// Gives null when the item has no view or its view is not a UIButton, so callers can test the
// result before using it.
std::shared_ptr<UIButton> buttonOf(const std::shared_ptr<UIBarButtonItem>& item)
{
    return std::dynamic_pointer_cast<UIButton>(item->view());
}

} // namespace

class NavigationBarTest : public UIKitTest {
protected:
    void SetUp() override
    {
        UIKitTest::SetUp();
        // The bar starts 20 points down, which leaves the status bar's strip free above it. The
        // background test relies on this offset and on the height of 44.
        bar = std::make_shared<UINavigationBar>(CGRectMake(0, 20, 320, 44));
        window->addSubview(bar);
    }
    std::shared_ptr<UINavigationBar> bar;
};

TEST_F(NavigationBarTest, ItemStackWithDelegateConsent)
{
    auto delegate = std::make_shared<Delegate>();
    bar->setDelegate(delegate);
    auto first = UINavigationItem::initWithTitle("First");
    auto second = UINavigationItem::initWithTitle("Second");
    bar->pushNavigationItem(first, false);
    bar->pushNavigationItem(second, true);
    bar->pushNavigationItem(second, false); // already on the stack
    // Neither this null push nor the repeated one before it reaches the delegate, as the call list
    // at the end shows.
    bar->pushNavigationItem(nullptr, false);
    EXPECT_EQ(bar->items().size(), 2u);
    EXPECT_EQ(bar->topItem(), second);
    EXPECT_EQ(bar->backItem(), first);
    // The back button carries the title of the item underneath, not that of the top item.
    EXPECT_EQ(bar->backButton()->currentTitle(), "First");

    // A refused pop returns null and leaves the stack as it was.
    delegate->allowPop = false;
    EXPECT_EQ(bar->popNavigationItemAnimated(true), nullptr);
    EXPECT_EQ(bar->topItem(), second);
    delegate->allowPop = true;
    EXPECT_EQ(bar->popNavigationItemAnimated(true), second);
    EXPECT_EQ(bar->popNavigationItemAnimated(false), first);
    // The bar gives up even its last item, and once it is empty a pop returns null without asking
    // the delegate.
    EXPECT_EQ(bar->popNavigationItemAnimated(false), nullptr);
    // "shouldPop Second" appears twice, for the refused pop and then the allowed one, while
    // "didPop Second" follows only the second.
    EXPECT_EQ(delegate->calls,
        (std::vector<std::string> { "shouldPush First", "didPush First", "shouldPush Second", "didPush Second",
            "shouldPop Second", "shouldPop Second", "didPop Second", "shouldPop First", "didPop First" }));
}

TEST_F(NavigationBarTest, SystemItemsShowTheDeviceTitlesOrGlyphs)
{
    struct Case {
        UIBarButtonSystemItem item;
        std::string title;
        bool bold;
        bool glyph;
    };
    for (const Case& c : std::vector<Case> {
             { UIBarButtonSystemItem::Done, "Done", true, false },
             { UIBarButtonSystemItem::Cancel, "Cancel", false, false },
             { UIBarButtonSystemItem::Compose, "", false, true },
             { UIBarButtonSystemItem::Action, "", false, true },
             { UIBarButtonSystemItem::Refresh, "", false, true },
         }) {
        auto item = UIBarButtonItem::initWithBarButtonSystemItem(c.item);
        EXPECT_EQ(item->displayTitle(), c.title);
        EXPECT_EQ(item->isBold(), c.bold) << c.title;
        // Glyph items have an empty title, so a failure here prints the enum's number instead.
        EXPECT_EQ(item->displayImage() != nullptr, c.glyph) << static_cast<int>(c.item);
    }
    // Boldness follows the style, not the wording: "OK" is bold because it has the Done style.
    auto titledDone = UIBarButtonItem::initWithTitle("OK", UIBarButtonItemStyle::Done);
    auto titledPlain = UIBarButtonItem::initWithTitle("Back", UIBarButtonItemStyle::Plain);
    EXPECT_TRUE(titledDone->isBold());
    EXPECT_FALSE(titledPlain->isBold());
}

TEST_F(NavigationBarTest, ItemsBecomeButtonsInTheDeviceOrder)
{
    auto item = UINavigationItem::initWithTitle("Colors");
    auto cancel = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Cancel);
    auto refresh = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Refresh);
    auto action = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Action);
    auto space = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace);
    space->setWidth(30);
    item->setLeftBarButtonItem(cancel);
    item->setRightBarButtonItems({ refresh, space, action });
    bar->pushNavigationItem(item, false);
    // Ends the test here if a button is missing, since the checks below dereference all three.
    ASSERT_TRUE(buttonOf(cancel) && buttonOf(refresh) && buttonOf(action));
    // A fixed space gets no view of its own; it shows up only as a gap between its neighbours.
    EXPECT_EQ(space->view(), nullptr);
    EXPECT_EQ(buttonOf(cancel)->currentTitle(), "Cancel");
    // The first right item is outermost; the fixed space keeps its width between the next two.
    EXPECT_GT(buttonOf(refresh)->frame().origin.x, buttonOf(action)->frame().origin.x);
    // Measures from the right edge of the action button to the left edge of the refresh button.
    // The gap may exceed 30, so ordinary spacing can be added to it.
    EXPECT_GE(buttonOf(refresh)->frame().origin.x - CGRectGetMaxX(buttonOf(action)->frame()), 30);
    EXPECT_LT(CGRectGetMaxX(buttonOf(cancel)->frame()), bar->titleLabel()->frame().origin.x);
    // The title is centred on the bar.
    EXPECT_NEAR(CGRectGetMidX(bar->titleLabel()->frame()), 160, 1);

    // Changes to an item show at once.
    item->setTitle("Colours");
    EXPECT_EQ(bar->titleLabel()->text(), "Colours");
    // The change is made on the item, and its existing button must follow without another push.
    cancel->setEnabled(false);
    EXPECT_FALSE(buttonOf(cancel)->isEnabled());
}

TEST_F(NavigationBarTest, ActionsReachAWeakTargetWhileItLives)
{
    auto target = std::make_shared<Target>();
    auto done = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::Done);
    done->setTarget(target, &Target::done);
    auto item = UINavigationItem::initWithTitle("Edit");
    item->setRightBarButtonItem(done);
    bar->pushNavigationItem(item, false);

    fingers->tap(centerInWindow(buttonOf(done)));
    EXPECT_EQ(target->taps, 1);
    EXPECT_EQ(target->sender, done.get());

    done->setEnabled(false);
    EXPECT_FALSE(done->sendAction());
    // Enabled again so that the next false result can come only from the missing target.
    done->setEnabled(true);

    std::weak_ptr<Target> weak = target;
    target.reset();
    EXPECT_TRUE(weak.expired()); // the item did not keep it
    EXPECT_FALSE(done->sendAction());
    // Nothing is expected of this tap except that the button copes with a target that is gone.
    fingers->tap(centerInWindow(buttonOf(done)));
}

TEST_F(NavigationBarTest, AppearanceAndTopAttachedBackground)
{
    auto delegate = std::make_shared<Delegate>();
    bar->setDelegate(delegate);
    bar->pushNavigationItem(UINavigationItem::initWithTitle("Edit"), false);
    auto red = UIColor::redColor();
    bar->setBarTintColor(red);
    EXPECT_EQ(bar->backgroundDisplayColor(), red);
    TextAttributes attributes;
    attributes.foregroundColor = UIColor::greenColor();
    bar->setTitleTextAttributes(attributes);
    EXPECT_EQ(bar->titleLabel()->textColor(), attributes.foregroundColor);

    // Runs the pending layout before reading the frame of the rearmost subview, which is the
    // background. Callers mark the bar for layout first, or layoutIfNeeded would have nothing to
    // do.
    auto background = [&] {
        bar->layoutIfNeeded();
        return bar->subviews().front()->frame();
    };
    bar->setNeedsLayout();
    EXPECT_TRUE(CGRectEqualToRect(background(), CGRectMake(0, 0, 320, 44)));
    delegate->position = UIBarPosition::TopAttached;
    bar->setNeedsLayout();
    // In the bar's coordinates the background now starts at -20, the top of the window, and is 20
    // + 44 = 64 high.
    EXPECT_TRUE(CGRectEqualToRect(background(), CGRectMake(0, -20, 320, 64)));
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    bar->setNeedsLayout();
    EXPECT_TRUE(CGRectEqualToRect(background(), CGRectMake(0, 0, 320, 44)));
    // The application object is shared, so the status bar is brought back for the tests that
    // follow.
    UIApplication::sharedApplication()->setStatusBarHidden(false);
}
