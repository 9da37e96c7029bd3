// The text settings panel on its own: its pages, the two colour modes and what comes back from the picker, the
// outline slider, the text field's changes and the climb above the keyboard.

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/tools/text/QVTextSettingView.h"
#include "editor/views/QVCircleView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// These tests build the text settings panel alone, drive it through its setters, its child
// controls or posted keyboard notifications, and then read back both the panel's state and what
// its delegate heard. The recorder appends each callback's value to a list per kind, so a test can
// check the last value, the number of reports, or that there were none. Setters on the panel and
// changes made by a user are expected to differ in what they report, which is why many checks look
// at an empty list first. Where work is queued on the main run loop, a test lets the loop go idle
// before it measures.
struct Recorder : QVTextSettingViewDelegate {
    std::vector<std::string> texts;
    std::vector<std::shared_ptr<UIColor>> fills;
    std::vector<std::shared_ptr<UIColor>> borders;
    std::vector<double> widths;
    std::vector<std::shared_ptr<UIFont>> fonts;

    void textSettingViewDidChangeText(QVTextSettingView&, const std::string& text) override { texts.push_back(text); }
    void textSettingViewDidChangeFillColor(QVTextSettingView&, const std::shared_ptr<UIColor>& color) override
    {
        fills.push_back(color);
    }
    void textSettingViewDidChangeBorderColor(QVTextSettingView&, const std::shared_ptr<UIColor>& color) override
    {
        borders.push_back(color);
    }
    void textSettingViewDidChangeBorderWidth(QVTextSettingView&, double width) override { widths.push_back(width); }
    void textSettingViewDidChangeFont(QVTextSettingView&, const std::shared_ptr<UIFont>& font) override
    {
        fonts.push_back(font);
    }
};

// Compares a rectangle part by part with a tiny tolerance, so that rounding in layout arithmetic
// does not fail a test and a failure names the part that differs.
void expectRect(CGRect actual, CGRect expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
}

// The ASSERT lines leave only this helper, not the calling test, so a missing colour is recorded
// as a failure and the test goes on.
void expectColor(const std::shared_ptr<UIColor>& color, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    ASSERT_TRUE(color);
    // The components start at -1, outside the range the tests expect, so one that getRed leaves
    // unwritten cannot pass as 0.
    CGFloat red = -1, green = -1, blue = -1, alpha = -1;
    ASSERT_TRUE(color->getRed(&red, &green, &blue, &alpha));
    EXPECT_NEAR(red, r, 1e-3);
    EXPECT_NEAR(green, g, 1e-3);
    EXPECT_NEAR(blue, b, 1e-3);
    EXPECT_NEAR(alpha, a, 1e-3);
}

// GoogleTest builds a new fixture for each test, so the panel and the recorder's lists start fresh
// every time.
class TextSettingPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel goes through create, which gives it its pages; the bare constructor used in
        // the last test does not. The delegate is attached afterwards, so nothing that happens
        // during create reaches the recorder.
        panel = QVTextSettingView::create(CGRectMake(0, 0, 320, 180));
        panel->setDelegate(recorder);
    }

    std::shared_ptr<QVTextSettingView> panel;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(TextSettingPanel, LaysOutThreePagesAndStartsInFillModeWithBlackAndNoOutline)
{
    expectRect(panel->scrollView()->frame(), CGRectMake(0, 0, 320, 180));
    // Three pages of 320 points side by side make 960. The height equals the panel's own, so the
    // pages scroll sideways only.
    EXPECT_EQ(panel->scrollView()->contentSize().width, 960);
    EXPECT_EQ(panel->scrollView()->contentSize().height, 180);
    expectRect(panel->textView()->frame(), CGRectMake(10, 0, 278, 80));
    // Each page starts at its index times the panel's width: the text page at 0, the colours at
    // 320 and the fonts at 640.
    expectRect(panel->colorPanel()->frame(), CGRectMake(320, 0, 320, 180));
    expectRect(panel->fontPickerView()->frame(), CGRectMake(640, 0, 320, 180));
    EXPECT_TRUE(panel->fontPickerView()->sizeComponentHidden());
    expectRect(panel->pathSlider()->frame(), CGRectMake(50, 143, 200, 34));
    expectRect(panel->pathCircle()->frame(), CGRectMake(270, 120, 40, 40));
    expectRect(panel->fillCircle()->frame(), CGRectMake(270, 80, 40, 40));

    // The mode is identified by the circle itself, so this compares pointers to one of the panel's
    // two circle views.
    EXPECT_EQ(panel->selectedMode(), panel->fillCircle());
    expectColor(panel->selectedFillColor(), 0, 0, 0, 1);
    expectColor(panel->selectedBorderColor(), 0, 0, 0, 1);
    EXPECT_EQ(panel->selectedBorderWidth(), 0);
    ASSERT_TRUE(panel->selectedFont());
    EXPECT_EQ(panel->selectedFont()->fontName(), QVFontPickerView::defaultFont()->fontName());
    EXPECT_EQ(panel->selectedText(), "");
}

TEST_F(TextSettingPanel, TheModeShownTakesThePickerColourAndReportsIt)
{
    // The red outline is stored while the fill mode is showing. It must wait there unreported
    // until the switch to outline mode below brings it to the picker.
    panel->setSelectedBorderColor(UIColor::colorWithRed(1, 0, 0, 1));
    panel->setSelectedFillColor(UIColor::colorWithRed(0, 0, 1, 1));
    // Only the fill is shown: the picker brings the fill back, the outline stays unreported.
    EXPECT_TRUE(recorder->borders.empty());
    // Only the latest fill matters here, so the test asks for at least one report and leaves their
    // number open.
    ASSERT_FALSE(recorder->fills.empty());
    expectColor(recorder->fills.back(), 0, 0, 1, 1);

    panel->setSelectedMode(panel->pathCircle());
    EXPECT_EQ(panel->selectedMode(), panel->pathCircle());
    // Both sides are shared pointers, so the circle must carry the very colour object the theme
    // returns, not just an equal one.
    EXPECT_EQ(panel->pathCircle()->backgroundColor(), QVImageEditorTheme::theme()->toolbarSelectedButtonColor());
    // Exactly one report: the switch loads the stored outline colour into the picker, and that
    // colour comes back once as the outline's.
    ASSERT_EQ(recorder->borders.size(), 1u);
    expectColor(recorder->borders.back(), 1, 0, 0, 1);
    expectColor(panel->colorPickerView()->color(), 1, 0, 0, 1);
    // Loading red into the picker must not overwrite the blue fill, although both modes share the
    // one picker.
    expectColor(panel->selectedFillColor(), 0, 0, 1, 1);

    // A new picker colour in outline mode goes to the ring only.
    const size_t fills = recorder->fills.size();
    panel->colorPickerView()->setColor(UIColor::colorWithRed(0, 1, 0, 1));
    expectColor(panel->selectedBorderColor(), 0, 1, 0, 1);
    expectColor(panel->selectedFillColor(), 0, 0, 1, 1);
    EXPECT_EQ(recorder->fills.size(), fills);

    // The same mode again changes nothing and reports nothing.
    const size_t borders = recorder->borders.size();
    panel->setSelectedMode(panel->pathCircle());
    EXPECT_EQ(recorder->borders.size(), borders);
}

TEST_F(TextSettingPanel, SliderMovesReportTheWidthButSettingItDoesNot)
{
    // Setting the width from code moves the slider silently. Without this, showing a selected
    // box's width would be reported back as if the user had changed it.
    panel->setSelectedBorderWidth(0.4);
    EXPECT_TRUE(recorder->widths.empty());
    EXPECT_NEAR(panel->selectedBorderWidth(), 0.4, 1e-6);

    for (float value : { 0.15f, 0.5f, 1.0f }) {
        panel->pathSlider()->setValue(value);
        // setValue alone does not announce a change, so the test sends the value-changed event
        // that a dragging finger would cause.
        panel->pathSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    }
    ASSERT_EQ(recorder->widths.size(), 3u);
    // The slider holds floats while the delegate receives doubles, so 0.15f arrives slightly off
    // 0.15 and needs the tolerance.
    EXPECT_NEAR(recorder->widths[0], 0.15, 1e-6);
    EXPECT_NEAR(recorder->widths[1], 0.5, 1e-6);
    EXPECT_NEAR(recorder->widths[2], 1.0, 1e-6);

    // Out of range and NaN stay within the slider's range.
    panel->setSelectedBorderWidth(7);
    // 7 is cut to the slider's upper end, 1. The NaN that follows must leave a readable 1 and not
    // become the stored width.
    EXPECT_EQ(panel->selectedBorderWidth(), 1);
    panel->setSelectedBorderWidth(std::nan(""));
    EXPECT_EQ(panel->selectedBorderWidth(), 1);
}

TEST_F(TextSettingPanel, TextChangesAreReportedAndANewLastLineScrollsIntoView)
{
    auto field = panel->textView();
    // Six words with a trailing newline make seven lines, the last one empty, which is more than
    // the 80 point field can show.
    panel->setSelectedText("one\ntwo\nthree\nfour\nfive\nsix\n");
    EXPECT_TRUE(recorder->texts.empty());
    // Puts the caret after the final newline. Ranges count UTF-16 units, so the length comes from
    // utf16Length and not from the byte count; for this plain text both are 28.
    field->setSelectedRange(NSRange { qv::utf16Length(field->text()), 0 });
    // Setting the text from code reports nothing, so the test calls the field's change callback
    // itself, as typing would.
    panel->textViewDidChange(*field);
    // The scroll position is read only after the main loop has finished its queued work.
    qv::RunLoop::main().runUntilIdle();
    ASSERT_EQ(recorder->texts.size(), 1u);
    EXPECT_EQ(recorder->texts.back(), field->text());
    // Shows that there is something to scroll. The next check then expects the greatest offset,
    // content height less visible height, which puts the last line at the field's lower edge.
    EXPECT_GT(field->contentSize().height, field->bounds().size.height);
    EXPECT_NEAR(field->contentOffset().y, field->contentSize().height - field->bounds().size.height, 1e-6);

    panel->setSelectedText("");
    // Clearing the field is a change like any other: the empty string must be reported, not
    // skipped.
    panel->textViewDidChange(*field);
    ASSERT_EQ(recorder->texts.size(), 2u);
    EXPECT_EQ(recorder->texts.back(), "");
}

TEST_F(TextSettingPanel, ShowsAPageByOffset)
{
    // Page 2 comes first because the panel already stands on page 0, and a call that did nothing
    // would pass there. The offsets run 640, 0, 320.
    for (int64_t page : { 2, 0, 1 }) {
        // Without animation the new offset is in place when the call returns, so it can be read at
        // once.
        panel->showSettingMenuWithIndex(page, false);
        EXPECT_EQ(panel->scrollView()->contentOffset().x, 320.0 * page);
    }
}

// The overlap is measured from the text field's lower edge, not the panel's. The field ends at 300
// + 80 = 380, so a keyboard top at 352 lifts the panel by 28 and one at 200 by 180. At 380 they
// just touch and at 568 the keyboard is below, so the shift stays 0 and never turns downwards.
TEST_F(TextSettingPanel, ClimbsAboveTheKeyboardByTheOverlapOnly)
{
    struct Case {
        CGFloat keyboardTop;
        CGFloat expectedShift;
    };
    auto host = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    panel->setFrame(CGRectMake(0, 300, 320, 180));
    host->addSubview(panel);
    for (const Case& c : { Case { 352, -28 }, Case { 200, -180 }, Case { 380, 0 }, Case { 568, 0 } }) {
        Value info = Value::dictionary();
        info.set(UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(CGRectMake(0, c.keyboardTop, 320, 216)));
        info.set(UIKeyboardAnimationDurationUserInfoKey, 0.0);
        info.set(UIKeyboardAnimationCurveUserInfoKey, int64_t { 7 });
        // Clears the shift left by the case before, so each case is judged from the resting place.
        // The next test leaves this step out on purpose.
        panel->setTransform(CGAffineTransformIdentity);
        NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardWillShowNotification, nullptr, info);
        qv::RunLoop::main().runUntilIdle();
        EXPECT_EQ(panel->transform().ty, c.expectedShift) << c.keyboardTop;
        // While the keyboard is announced as showing, the field keeps its short height; the
        // will-hide below stretches it to 160.
        EXPECT_EQ(panel->textView()->frame().size.height, 80);
    }
    Value info = Value::dictionary();
    info.set(UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(CGRectMake(0, 568, 320, 216)));
    NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardWillHideNotification, nullptr, info);
    qv::RunLoop::main().runUntilIdle();
    // After will-hide the panel is back at its resting place.
    EXPECT_EQ(panel->transform().ty, 0);
    EXPECT_EQ(panel->textView()->frame().size.height, 160);
}

TEST_F(TextSettingPanel, EachWillShowShiftsFromThePanelsOwnPlace)
{
    // Keyboards that change their height while shown post one will-show after another, with no will-hide between.
    auto host = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    panel->setFrame(CGRectMake(0, 300, 320, 180));
    host->addSubview(panel);
    struct Step {
        CGFloat keyboardTop;
        CGFloat expectedShift;
    };
    // The steps run on without a reset. The second 352 must again give -28: measured from the
    // lifted panel the field would already end at 352 and the overlap would come out as 0. Going
    // from 300 back to 352 checks that the panel also comes down again.
    for (const Step& step : { Step { 352, -28 }, Step { 352, -28 }, Step { 300, -80 }, Step { 352, -28 },
             Step { 380, 0 }, Step { 200, -180 } }) {
        Value info = Value::dictionary();
        info.set(UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(CGRectMake(0, step.keyboardTop, 320, 216)));
        info.set(UIKeyboardAnimationDurationUserInfoKey, 0.0);
        NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardWillShowNotification, nullptr, info);
        qv::RunLoop::main().runUntilIdle();
        EXPECT_EQ(panel->transform().ty, step.expectedShift) << step.keyboardTop;
    }
}

TEST(TextSettingPanelBare, APanelWithoutPagesAnswersEmptyAndIgnoresCalls)
{
    // Built with the constructor alone, so there are no pages or controls behind the accessors.
    // The setters must do nothing, and the getters answer with an empty string, null or 0 instead
    // of reaching through a missing view.
    QVTextSettingView panel(CGRectMake(0, 0, 320, 180));
    panel.setSelectedText("x");
    panel.setSelectedFillColor(UIColor::blackColor());
    panel.setSelectedBorderWidth(0.5);
    panel.showSettingMenuWithIndex(2, true);
    EXPECT_EQ(panel.selectedText(), "");
    EXPECT_FALSE(panel.selectedFillColor());
    EXPECT_EQ(panel.selectedBorderWidth(), 0);
    EXPECT_FALSE(panel.becomeFirstResponder());
    EXPECT_FALSE(panel.isFirstResponder());
}

} // namespace
