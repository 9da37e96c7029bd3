/*
 * Drives a text field on a simulated phone and checks what its delegate, its control targets and
 * the keyboard get to see. The fixture puts a field on screen with a recording delegate and an
 * attached event log, so a test can compare three records: the delegate's questions, the editing
 * events and the keyboard notifications. Keys and taps go in through the device or its driver; the
 * delegate is asked first, and an accepted edit is followed by the changed event. Several tests
 * empty a record after their preparation, so that what they compare comes from the step under
 * test.
 */
#include "UITextInputTestSupport.h"

#include "platform/foundation/NSString.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UIKeyboardView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITextField.h"

#include <functional>

namespace {

// Answers from the public flags, which a test sets beforehand. Proposed changes go to their own
// list and not into calls, so the begin and end sequence can be compared without the typing in
// between.
class FieldDelegate : public NSObject, public UITextFieldDelegate {
public:
    std::vector<Change> changes;
    std::vector<std::string> calls;
    // Left empty, it accepts every change. When set, it sees the field with the text as it was
    // before the proposed change.
    std::function<bool(UITextField&, NSRange, const std::string&)> filter;
    bool shouldBegin { true };
    bool shouldEnd { true };
    bool shouldReturn { true };
    bool shouldClear { true };

    bool textFieldShouldBeginEditing(UITextField&) override
    {
        calls.push_back("shouldBegin");
        return shouldBegin;
    }
    void textFieldDidBeginEditing(UITextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(UITextField&) override
    {
        calls.push_back("shouldEnd");
        return shouldEnd;
    }
    void textFieldDidEndEditing(UITextField&) override { calls.push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRange(
        UITextField& field, NSRange range, const std::string& replacement) override
    {
        // The question is recorded before the filter decides, so refused changes are in the list
        // as well.
        changes.push_back({ range, replacement });
        return filter ? filter(field, range, replacement) : true;
    }
    bool textFieldShouldReturn(UITextField&) override
    {
        calls.push_back("shouldReturn");
        return shouldReturn;
    }
    bool textFieldShouldClear(UITextField&) override
    {
        calls.push_back("shouldClear");
        return shouldClear;
    }
};

// Counts the editing events a field sends.
struct EventLog {
    std::vector<std::string> events;
    // The actions keep the address of this log, so it has to stay in place for as long as the
    // field can still send events.
    void attach(UITextField& field)
    {
        const std::pair<uint32_t, const char*> kinds[] = {
            { UIControlEventEditingDidBegin, "begin" },
            { UIControlEventEditingChanged, "changed" },
            { UIControlEventEditingDidEnd, "end" },
            { UIControlEventEditingDidEndOnExit, "exit" },
        };
        for (auto [event, name] : kinds)
            field.addAction([this, name = std::string(name)](UIControl&, UIEvent*) { events.push_back(name); }, event);
    }
    size_t count(const std::string& name) const { return size_t(std::count(events.begin(), events.end(), name)); }
};

// Only ASCII digits, at most four characters, no leading zero: the filter of a number field.
bool digitsOnly(UITextField& field, NSRange, const std::string& replacement)
{
    // Deleting arrives as an empty replacement. It has to pass before the length test, or a full
    // field of four digits could not be shortened.
    if (replacement.empty())
        return true;
    // The text does not hold the new character yet, so four units mean full: after "123" another
    // digit passes, after "1234" it is refused.
    if (qv::utf16Length(field.text()) >= 4)
        return false;
    // Looking at single bytes is enough, because the bytes of a multi-byte UTF-8 character lie
    // outside '0' to '9' whether char is signed or not.
    for (char c : replacement)
        if (c < '0' || c > '9')
            return false;
    // A zero fails only as the first digit: "0" into an empty field is refused, while "1" and then
    // "0" gives "10". Reading the first byte needs a replacement that is not empty, which the
    // first test has settled.
    return !(field.text().empty() && replacement[0] == '0');
}

// One character, two UTF-16 units, four UTF-8 bytes: a mix-up of the three ways of counting shows
// in the ranges.
const std::string kSmile = "\xF0\x9F\x98\x80";
const std::string kSalam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"; // four Arabic letters

} // namespace

class UITextFieldTest : public TextInputTest {
protected:
    // The base goes first, so the shared keyboard is reset and its notifications are being
    // recorded before the field exists.
    void SetUp() override
    {
        TextInputTest::SetUp();
        field = add<UITextField>(CGRectMake(20, 100, 200, 40));
        delegate = std::make_shared<FieldDelegate>();
        field->setDelegate(delegate);
        log.attach(*field);
    }
    // The fixture lets go of its own references before the base takes the device down. A test may
    // have released the field already; a second reset does nothing.
    void TearDown() override
    {
        field.reset();
        delegate.reset();
        TextInputTest::TearDown();
    }

    std::shared_ptr<UITextField> field;
    std::shared_ptr<FieldDelegate> delegate;
    EventLog log;
};

// Ranges count UTF-16 units. With "a", the emoji and "b", the emoji goes in at 1 and takes two
// units, so "b" is asked for at 3. Backspace behind the emoji asks for {1, 2}, the whole pair, and
// then for {0, 1}. The Arabic letters take two bytes but one unit each, so the fourth goes in at
// 3.
TEST_F(UITextFieldTest, DelegateSeesUtf16RangesOfEveryTypedKey)
{
    struct Case {
        std::string typed;
        std::vector<Change> changes;
        std::string text;
    } cases[] = {
        { "ab", { { { 0, 0 }, "a" }, { { 1, 0 }, "b" } }, "ab" },
        { "a" + kSmile + "b", { { { 0, 0 }, "a" }, { { 1, 0 }, kSmile }, { { 3, 0 }, "b" } }, "a" + kSmile + "b" },
        { "a" + kSmile + "\b\b", { { { 0, 0 }, "a" }, { { 1, 0 }, kSmile }, { { 1, 2 }, "" }, { { 0, 1 }, "" } }, "" },
        { kSalam + "\b",
            { { { 0, 0 }, "\xD8\xB3" }, { { 1, 0 }, "\xD9\x84" }, { { 2, 0 }, "\xD8\xA7" }, { { 3, 0 }, "\xD9\x85" },
                { { 3, 1 }, "" } },
            "\xD8\xB3\xD9\x84\xD8\xA7" },
        // Backspace in an empty field asks nothing.
        { "\b", {}, "" },
    };
    // Nothing resigns between the cases, so from the second one on becomeFirstResponder has to
    // succeed for a field that is already editing. Emptying the text brings the next insertion
    // back to location 0.
    for (auto& c : cases) {
        field->setText("");
        ASSERT_TRUE(field->becomeFirstResponder());
        delegate->changes.clear();
        EXPECT_TRUE(device->typeText(c.typed));
        EXPECT_EQ(delegate->changes, c.changes) << c.typed;
        EXPECT_EQ(field->text(), c.text) << c.typed;
    }
}

TEST_F(UITextFieldTest, RefusedEditsLeaveTheTextAndSendNoEvent)
{
    delegate->filter = digitsOnly;
    ASSERT_TRUE(field->becomeFirstResponder());
    // The filter drops "0" as a leading zero, then "a", the emoji and the space as no digits, and
    // "5" and "6" because the field is full by then. What stays is 1, 2, 3 and 4, hence four
    // changed events.
    device->typeText("0a1" + kSmile + "2 3456");
    EXPECT_EQ(field->text(), "1234");
    EXPECT_EQ(log.count("changed"), 4u);
    // Deleting is always accepted, also at the limit.
    device->typeText("\b");
    EXPECT_EQ(field->text(), "123");
    EXPECT_EQ(log.count("changed"), 5u);
    // The caret follows the accepted edits: it stands behind the three digits that are left.
    EXPECT_EQ(field->selectedRange(), NSMakeRange(3, 0));
}

TEST_F(UITextFieldTest, ATargetMayRewriteTheTextOnEveryChange)
{
    // A size field holds its value to a limit while the user types.
    field->addAction(
        [](UIControl& control, UIEvent*) {
            // The cast relies on this action being attached to a text field and to no other
            // control.
            auto& f = static_cast<UITextField&>(control);
            // Setting the text from code sends no changed event, so the action does not call
            // itself again from here.
            if (qv::intValue(f.text()) > 3200)
                f.setText("3200");
        },
        UIControlEventEditingChanged);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The values 4, 40 and 400 are under the limit; the last zero makes 4000, which the action
    // replaces.
    device->typeText("4000");
    EXPECT_EQ(field->text(), "3200");
    // Backspace turns 3200 into 320, and the 5 makes 3205, which is over the limit again. The
    // caret must end up behind the rewritten text and not where the typed key left it.
    device->typeText("\b5");
    EXPECT_EQ(field->text(), "3200");
    EXPECT_EQ(field->selectedRange(), NSMakeRange(4, 0));
}

TEST_F(UITextFieldTest, CodeSetsTextWithoutAskingOrTelling)
{
    field->setText("abc");
    // The explicit length of 4 carries the NUL into the string, where a plain literal would stop
    // at it. The NUL is dropped and the broken byte becomes U+FFFD, which leaves three characters.
    field->setText(std::string("x\0y\xFF", 4));
    EXPECT_EQ(field->text(), "xy\xEF\xBF\xBD");
    EXPECT_TRUE(delegate->changes.empty());
    EXPECT_TRUE(log.events.empty());
    // Out-of-range selections are cut to the text.
    field->setSelectedRange({ 10, 5 });
    // The text has three units, so location 10 comes back to 3 and no length remains to select.
    EXPECT_EQ(field->selectedRange(), NSMakeRange(3, 0));
}

// Return puts no text into the field. The delegate is asked once in each case; editing ends when
// it agrees and an exit target is attached, and goes on if either is lacking.
TEST_F(UITextFieldTest, ReturnAsksTheDelegateAndEndsEditingOnlyWhenSomeoneListens)
{
    struct Case {
        bool shouldReturn;
        bool exitTarget;
        size_t exitEvents;
        bool stillEditing;
    } cases[] = {
        { true, false, 1, true },
        { true, true, 1, false },
        { false, true, 0, true },
    };
    for (auto& c : cases) {
        auto f = add<UITextField>(CGRectMake(20, 200, 200, 40));
        auto d = std::make_shared<FieldDelegate>();
        d->shouldReturn = c.shouldReturn;
        f->setDelegate(d);
        size_t exits = 0;
        // Without an exit target the counter listens for text changes instead, so its expected 0
        // also shows that Return sent no changed event. The exit count in the table is not used
        // for such a row.
        if (c.exitTarget)
            f->addAction([&](UIControl&, UIEvent*) { ++exits; }, UIControlEventEditingDidEndOnExit);
        else
            f->addAction([&](UIControl&, UIEvent*) { ++exits; }, UIControlEventEditingChanged);
        ASSERT_TRUE(f->becomeFirstResponder());
        // Becoming first responder has just brought the keyboard up. Dropping those notes leaves
        // the ones that Return causes.
        notes.clear();
        device->typeText("\n");
        EXPECT_EQ(f->text(), "");
        EXPECT_EQ(std::count(d->calls.begin(), d->calls.end(), "shouldReturn"), 1);
        EXPECT_EQ(exits, c.exitTarget ? c.exitEvents : 0u);
        EXPECT_EQ(f->isEditing(), c.stillEditing);
        EXPECT_EQ(f->isFirstResponder(), c.stillEditing);
        EXPECT_EQ(notes.empty(), c.stillEditing) << "the keyboard hides with the editing";
        // Two of the cases are still editing here. Taking the field off the window ends that
        // before the next case adds its own.
        f->removeFromSuperview();
    }
}

TEST_F(UITextFieldTest, TapBeginsEditingAndShowsTheKeyboard)
{
    EXPECT_TRUE(driver->tapView(*field));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "shouldBegin", "didBegin" }));
    EXPECT_EQ(log.events, (std::vector<std::string> { "begin" }));
    // Will-show is posted with the tap; did-show waits until the manual clock has passed the
    // animation's 0.25 seconds.
    EXPECT_EQ(noteNames(), (std::vector<std::string> { UIKeyboardWillShowNotification }));
    device->advance(0.25);
    ASSERT_EQ(
        noteNames(), (std::vector<std::string> { UIKeyboardWillShowNotification, UIKeyboardDidShowNotification }));
    // The keyboard is 216 high and slides up from just below the 568 high screen to y = 568 - 216
    // = 352. Hiding runs the same way back.
    EXPECT_TRUE(CGRectEqualToRect(notes[0].info.frameBegin, CGRectMake(0, 568, 320, 216)));
    EXPECT_TRUE(CGRectEqualToRect(notes[0].info.frameEnd, CGRectMake(0, 352, 320, 216)));
    EXPECT_EQ(notes[0].info.animationDuration, 0.25);
    EXPECT_EQ(notes[0].info.animationCurve, 7);
    EXPECT_NEAR(notes[1].time - notes[0].time, 0.25, 1e-9);

    // Typing reaches the field through the device keyboard; each insertion is one editing-changed event.
    ASSERT_TRUE(driver->type("hi"));
    EXPECT_EQ(field->text(), "hi");
    EXPECT_EQ(log.count("changed"), 2u);

    // Ending editing on an ancestor hides the keyboard.
    notes.clear();
    window()->endEditing(true);
    device->advance(0.3);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(log.events.back(), "end");
    EXPECT_EQ(delegate->calls.back(), "didEnd");
    ASSERT_EQ(
        noteNames(), (std::vector<std::string> { UIKeyboardWillHideNotification, UIKeyboardDidHideNotification }));
    EXPECT_TRUE(CGRectEqualToRect(notes[0].info.frameBegin, CGRectMake(0, 352, 320, 216)));
    EXPECT_TRUE(CGRectEqualToRect(notes[0].info.frameEnd, CGRectMake(0, 568, 320, 216)));
    // With no first responder left, the driver reports that the key found no taker.
    EXPECT_FALSE(driver->type("x"));
}

TEST_F(UITextFieldTest, MovingBetweenFieldsKeepsTheKeyboardUp)
{
    auto other = add<UITextField>(CGRectMake(20, 160, 200, 40));
    other->setKeyboardType(UIKeyboardType::NumberPad);
    ASSERT_TRUE(field->becomeFirstResponder());
    device->runUntilIdle();
    // The wait of 0.3 seconds outlasts the 0.25 second animation, so the did-show of the first
    // field cannot slip into the list once it is cleared.
    device->advance(0.3);
    notes.clear();
    ASSERT_TRUE(other->becomeFirstResponder());
    device->advance(0.3);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(log.events.back(), "end");
    ASSERT_EQ(
        noteNames(), (std::vector<std::string> { UIKeyboardWillShowNotification, UIKeyboardDidShowNotification }));
    // Equal frames mean that the keyboard is announced again for the new field but does not move.
    // No hide note may come in between.
    EXPECT_TRUE(CGRectEqualToRect(notes[0].info.frameBegin, notes[0].info.frameEnd));
    ASSERT_TRUE(qv::UIKeyboard::shared().keyboardView());
    EXPECT_EQ(qv::UIKeyboard::shared().keyboardView()->keyboardType(), UIKeyboardType::NumberPad);
}

TEST_F(UITextFieldTest, DelegateMayRefuseToBeginOrToEnd)
{
    delegate->shouldBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    // A tap has to meet the same refusal as the direct call, without the keyboard appearing.
    driver->tapView(*field);
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(notes.empty());

    delegate->shouldBegin = true;
    delegate->shouldEnd = false;
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // Leaving the window ends editing whatever the delegate says, and takes the keyboard along.
    notes.clear();
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->isFirstResponder());
    // The clock does not move after the removal, so did-hide is still to come and will-hide stands
    // alone.
    EXPECT_EQ(noteNames(), (std::vector<std::string> { UIKeyboardWillHideNotification }));
}

// Either condition is enough to refuse, and the refusal has to come before the keyboard is
// touched: not even a will-show is posted.
TEST_F(UITextFieldTest, FieldsOutsideAWindowOrDisabledDoNotEdit)
{
    auto loose = std::make_shared<UITextField>(CGRectMake(0, 0, 100, 30));
    EXPECT_FALSE(loose->becomeFirstResponder());
    field->setEnabled(false);
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_TRUE(notes.empty());
}

TEST_F(UITextFieldTest, AFieldDestroyedWhileEditingTakesTheKeyboardAlong)
{
    // A window of its own that goes away with the field in it, still first responder.
    auto other = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    other->makeKeyAndVisible();
    std::weak_ptr<UITextField> weak;
    {
        auto temporary = add<UITextField>(CGRectMake(20, 200, 200, 40), other);
        // The strong reference ends with this block. After it the window's view tree keeps the
        // field alive, so releasing the window destroys the field too.
        weak = temporary;
        ASSERT_TRUE(temporary->becomeFirstResponder());
    }
    device->advance(0.3);
    notes.clear();
    other.reset();
    device->advance(0.3);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(qv::UIKeyboard::shared().isVisible());
    EXPECT_FALSE(driver->type("x"));
    // The next field starts from a hidden keyboard.
    notes.clear();
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_FALSE(notes.empty());
    // A keyboard that still counted as shown would start from y = 352; starting from 568 proves
    // that the destroyed field left no state behind.
    EXPECT_TRUE(CGRectEqualToRect(notes[0].info.frameBegin, CGRectMake(0, 568, 320, 216)));
}

TEST_F(UITextFieldTest, PlaceholderShowsGreyUntilTextArrivesAndSecureTextShowsDots)
{
    field->setPlaceholder("Width");
    EXPECT_TRUE(field->isPlaceholderShown());
    auto found = driver->findFirstText("Width");
    ASSERT_TRUE(found);
    auto placeholder = std::dynamic_pointer_cast<UILabel>(found->view);
    ASSERT_TRUE(placeholder);
    CGFloat r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(placeholder->textColor()->getRed(&r, &g, &b, &a));
    // The red part alone tells grey from the extremes: above 0.5 it is not black, below 0.9 it is
    // not white.
    EXPECT_GT(r, 0.5);
    EXPECT_LT(r, 0.9);

    field->setText("1" + kSmile);
    EXPECT_FALSE(field->isPlaceholderShown());
    EXPECT_FALSE(driver->findFirstText("Width"));
    EXPECT_TRUE(driver->findFirstText("1" + kSmile));

    field->setSecureTextEntry(true);
    // Dots count characters and not units: "1" and the emoji are three UTF-16 units but give two
    // bullets. The real text stays readable through text().
    const std::string twoDots = "\xE2\x80\xA2\xE2\x80\xA2";
    EXPECT_EQ(field->displayedText(), twoDots);
    EXPECT_TRUE(driver->findFirstText(twoDots));
    EXPECT_FALSE(driver->findFirstText("1" + kSmile));
    EXPECT_EQ(field->text(), "1" + kSmile);
}

TEST_F(UITextFieldTest, CaretStandsAfterTheTextWhileEditing)
{
    field->setBorderStyle(UITextBorderStyle::RoundedRect);
    field->setText("12");
    // A field that is not editing has no caret, which shows as an empty rectangle.
    EXPECT_TRUE(CGRectIsEmpty(field->caretRect()));
    ASSERT_TRUE(field->becomeFirstResponder());
    CGRect afterTwo = field->caretRect();
    device->typeText("34");
    CGRect afterFour = field->caretRect();
    EXPECT_GT(afterTwo.origin.x, field->textRectForBounds(field->bounds()).origin.x);
    EXPECT_GT(afterFour.origin.x, afterTwo.origin.x);

    // The caret is drawn in the tint colour: blue on the white field.
    auto screen = device->renderScreen();
    // The caret rectangle is in the field's own coordinates, while the pixel is looked up on the
    // screen. A null target view converts to those of the window.
    CGRect inWindow = field->convertRectToView(afterFour, nullptr);
    auto pixel = screen.pixelAtPoint({ CGRectGetMidX(inWindow), CGRectGetMidY(inWindow) });
    ASSERT_TRUE(pixel);
    // A white pixel has as much red as blue, so little red together with much blue can't come from
    // the background.
    EXPECT_LT(pixel->r, 80);
    EXPECT_GT(pixel->b, 200);

    // Centred text puts the caret of an empty field in the middle.
    field->setText("");
    field->setTextAlignment(NSTextAlignment::Center);
    CGRect text = field->textRectForBounds(field->bounds());
    EXPECT_NEAR(CGRectGetMinX(field->caretRect()), CGRectGetMidX(text), 2);
}

// In this mode the button needs both editing and text: it is missing before editing starts, and it
// goes away once the text is cleared although editing goes on.
TEST_F(UITextFieldTest, ClearButtonAsksTheDelegateAndReportsTheChange)
{
    field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    field->setText("abc");
    EXPECT_FALSE(field->isClearButtonShown());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isClearButtonShown());
    // Taken once, in window coordinates, and used for both taps: the refused one leaves the text
    // and the button as they were.
    CGRect button = field->convertRectToView(field->clearButtonRectForBounds(field->bounds()), nullptr);

    delegate->shouldClear = false;
    driver->tap({ CGRectGetMidX(button), CGRectGetMidY(button) });
    EXPECT_EQ(field->text(), "abc");

    delegate->shouldClear = true;
    driver->tap({ CGRectGetMidX(button), CGRectGetMidY(button) });
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(log.count("changed"), 1u);
    EXPECT_FALSE(field->isClearButtonShown());
    EXPECT_TRUE(field->isEditing());
}

TEST_F(UITextFieldTest, ATargetThatRemovesTheFieldMidEditLeavesNothingDangling)
{
    field->addAction([](UIControl& control, UIEvent*) { control.removeFromSuperview(); }, UIControlEventEditingChanged);
    ASSERT_TRUE(field->becomeFirstResponder());
    std::weak_ptr<UITextField> weak = field;
    // The view tree now holds the field, so removing it inside the action releases it in the
    // middle of handling a key. The weak pointer shows afterwards that it is gone.
    field.reset();
    // The first key removes the field (ending its editing); the rest find no responder.
    EXPECT_TRUE(device->typeText("abc"));
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(qv::UIKeyboard::shared().isVisible());
    EXPECT_EQ(noteNames().back(), UIKeyboardWillHideNotification);
}

TEST_F(UITextFieldTest, ATapStartsEditingUnderAnAncestorsTapToCloseRecogniser)
{
    auto panel = add<UIView>(CGRectMake(0, 300, 320, 200));
    auto inner = add<UITextField>(CGRectMake(20, 20, 200, 40), panel);
    // The recogniser is handed a weak pointer, so this local has to keep the target alive through
    // both taps.
    auto target = std::make_shared<NSObject>();
    int panelTaps = 0;
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(std::weak_ptr<NSObject>(target), [&](UIGestureRecognizer&) { ++panelTaps; });
    panel->addGestureRecognizer(tap);

    // The panel starts at y = 300 and the field 20 below that, so the field covers y 320 to 360
    // and this is its middle. The field takes the tap and the panel's recogniser must not count
    // it.
    driver->tap({ 120, 340 });
    EXPECT_TRUE(inner->isEditing());
    EXPECT_EQ(panelTaps, 0);
    driver->tap({ 280, 320 }); // above the keyboard, which now covers the lower part
    EXPECT_EQ(panelTaps, 1) << "the panel's own area still takes its taps";
}
