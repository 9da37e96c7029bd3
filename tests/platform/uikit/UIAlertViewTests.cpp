/*
 * Drives alerts from creation to dismissal, through taps or direct calls, and compares the order
 * of the delegate calls with the expected list. The delegate turns each callback into a line of
 * text, so a missing, extra or misplaced call fails the comparison. Animated dismissals end only
 * after the test clock has moved on, while unanimated ones finish before the call returns. Alerts
 * also share a notion of which one is visible, so the tests that stack them dismiss each one
 * before ending.
 */
#include "support/UIKitTest.h"

#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextField.h"

namespace {

// Keeps one line per callback in the order they come. The field text is copied at the click, while
// the alert is still up; an alert without fields gives null there and leaves fieldText empty.
class AlertDelegate : public UIAlertViewDelegate {
public:
    std::vector<std::string> calls;
    std::string fieldText;
    void alertViewClickedButtonAtIndex(UIAlertView& alert, long index) override
    {
        calls.push_back("clicked " + std::to_string(index));
        if (auto field = alert.textFieldAtIndex(0))
            fieldText = field->text();
    }
    void willPresentAlertView(UIAlertView&) override { calls.push_back("willPresent"); }
    void didPresentAlertView(UIAlertView&) override { calls.push_back("didPresent"); }
    void alertViewWillDismissWithButtonIndex(UIAlertView&, long index) override
    {
        calls.push_back("willDismiss " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView&, long index) override
    {
        calls.push_back("didDismiss " + std::to_string(index));
    }
};

// Converting to a null view gives window coordinates, which is what the synthetic fingers tap in.
// The midpoint is taken from bounds because the conversion starts in the view's own space.
CGPoint centerInWindow(const std::shared_ptr<UIView>& view)
{
    return view->convertPointToView(CGPointMake(CGRectGetMidX(view->bounds()), CGRectGetMidY(view->bounds())), nullptr);
}

using Calls = std::vector<std::string>;

} // namespace

class AlertViewTest : public UIKitTest {
protected:
    std::shared_ptr<AlertDelegate> delegate { std::make_shared<AlertDelegate>() };
};

TEST_F(AlertViewTest, TappingAButtonReportsItsIndexThenDismisses)
{
    // The cancel title takes index 0 and the others follow in order: White 1, Black 2, Red 3, up
    // to Green 5, six in all. Indexes outside 0 to 5 must give an empty title, not fail.
    auto alert = UIAlertView::initWithTitle(
        "More Options", "Choose one of those colors", delegate, "Cancel", { "White", "Black", "Red", "Blue", "Green" });
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->numberOfButtons(), 6);
    EXPECT_EQ(alert->buttonTitleAtIndex(3), "Red");
    EXPECT_EQ(alert->buttonTitleAtIndex(6), "");
    EXPECT_EQ(alert->buttonTitleAtIndex(-1), "");

    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(UIAlertView::visibleAlert(), alert);
    std::weak_ptr<UIAlertView> weak = alert;
    alert.reset(); // a shown alert keeps itself
    auto shown = weak.lock();
    ASSERT_TRUE(shown);
    // Stacked with the cancel button last.
    EXPECT_GT(shown->buttonAtIndex(0)->frame().origin.y, shown->buttonAtIndex(5)->frame().origin.y);
    fingers->tap(centerInWindow(shown->buttonAtIndex(3)));
    EXPECT_EQ(delegate->calls, (Calls { "willPresent", "didPresent", "clicked 3", "willDismiss 3" }));
    // The tap itself ends at willDismiss; didDismiss waits for the animation, so the clock must
    // pass the whole duration plus a small margin.
    advance(UIAlertView::kDismissDuration + 0.05);
    EXPECT_EQ(delegate->calls.back(), "didDismiss 3");
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(shown->superview(), nullptr);
    // This is the last strong reference the test holds. If the weak pointer still locks
    // afterwards, the alert has not let go of itself after its dismissal and would leak.
    shown.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(AlertViewTest, TwoButtonsStandSideBySideAndProgrammaticDismissalSkipsTheClick)
{
    auto alert = UIAlertView::initWithTitle("oVantrex", "", delegate, "Cancel", { "OK" });
    alert->show();
    EXPECT_LT(alert->buttonAtIndex(0)->frame().origin.x, alert->buttonAtIndex(1)->frame().origin.x);
    EXPECT_EQ(alert->buttonAtIndex(0)->frame().origin.y, alert->buttonAtIndex(1)->frame().origin.y);
    // With animation off, both dismissal callbacks arrive before the call returns, so no clock
    // step is needed. No "clicked" line appears, since that one belongs to a tap.
    alert->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(delegate->calls, (Calls { "willPresent", "didPresent", "willDismiss 1", "didDismiss 1" }));
}

TEST_F(AlertViewTest, TextFieldsFollowTheStyle)
{
    qv::LogCapture logs(true);
    struct Case {
        UIAlertViewStyle style;
        long fields;
        bool secondSecure;
    };
    for (const Case& c :
        std::vector<Case> { { UIAlertViewStyle::Default, 0, false }, { UIAlertViewStyle::PlainTextInput, 1, false },
            { UIAlertViewStyle::SecureTextInput, 1, false }, { UIAlertViewStyle::LoginAndPasswordInput, 2, true } }) {
        auto alert = UIAlertView::initWithTitle("t", "m", {}, "OK");
        alert->setAlertViewStyle(c.style);
        // Runs one past each end of the largest style: -1 is below the range and 2 is above it
        // even with two fields. Out-of-range requests return null and leave a log line, which the
        // check after the loops looks for.
        for (long i = -1; i <= 2; ++i) {
            EXPECT_EQ(alert->textFieldAtIndex(i) != nullptr, i >= 0 && i < c.fields)
                << static_cast<int>(c.style) << " field " << i;
        }
        if (c.fields == 2) {
            EXPECT_EQ(alert->textFieldAtIndex(1)->isSecureTextEntry(), c.secondSecure);
        }
    }
    EXPECT_TRUE(logs.contains("text field index"));
}

TEST_F(AlertViewTest, TypedTextReachesTheDelegate)
{
    auto alert = UIAlertView::initWithTitle(
        "More Options", "Copy color value or set one", delegate, "Cancel", { "Copy", "Set Color" });
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->textFieldAtIndex(0)->setText("#00ff0");
    alert->show();
    // The field takes the keyboard when the alert shows.
    auto responder = UIResponder::currentFirstResponder();
    ASSERT_EQ(responder, alert->textFieldAtIndex(0));
    // Typing goes through the responder, as a keyboard would, and appends to the preset text:
    // "#00ff0" plus "0" gives "#00ff00".
    responder->insertText("0");
    fingers->tap(centerInWindow(alert->buttonAtIndex(2)));
    advance(1);
    EXPECT_EQ(delegate->fieldText, "#00ff00");
    EXPECT_FALSE(alert->textFieldAtIndex(0)->isFirstResponder());
}

TEST_F(AlertViewTest, ANewerAlertCoversAnOlderOne)
{
    auto first = UIAlertView::initWithTitle("First", "", {}, "OK");
    auto second = UIAlertView::initWithTitle("Second", "", {}, "OK");
    first->show();
    second->show();
    EXPECT_EQ(UIAlertView::visibleAlert(), second);
    // The older alert is hidden through its superview and not dismissed, so it stays in line and
    // comes back once the newer one is gone.
    EXPECT_TRUE(first->superview()->isHidden());
    second->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(UIAlertView::visibleAlert(), first);
    EXPECT_FALSE(first->superview()->isHidden());
    first->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(UIAlertView::visibleAlert(), nullptr);
}

TEST(AlertViewWithoutWindow, ShowingWithoutAKeyWindowDoesNothing)
{
    qv::LogCapture logs(true);
    auto window = UIWindow::keyWindow();
    if (window)
        GTEST_SKIP() << "a key window outlived its test";
    auto alert = UIAlertView::initWithTitle("t", "m", {}, "OK");
    alert->show();
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(logs.contains("no key window"));
}
