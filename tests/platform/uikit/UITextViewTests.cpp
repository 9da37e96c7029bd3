/*
 * Drives a multi-line text view on the simulated phone and checks editing, wrapping and scrolling.
 * The fixture's delegate records the changes it is asked about, the text after each accepted one
 * and the number of scrolls. Typing passes through the delegate's filter, while text set by code
 * bypasses it. The layout tests compare line counts, content height, caret rectangles and content
 * offset with each other, so they need few fixed font measurements.
 */
#include "UITextInputTestSupport.h"

#include "platform/foundation/NSString.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UITextView.h"

#include <functional>

namespace {

// Agrees to begin and to end editing in each case; only changes can be refused, through the
// filter. Without a filter they are accepted.
class ViewDelegate : public NSObject, public UITextViewDelegate {
public:
    std::vector<Change> changes;
    std::vector<std::string> calls;
    // The text at each textViewDidChange.
    std::vector<std::string> reported;
    std::function<bool(NSRange, const std::string&)> filter;
    int scrolls { 0 };

    bool textViewShouldBeginEditing(UITextView&) override
    {
        calls.push_back("shouldBegin");
        return true;
    }
    void textViewDidBeginEditing(UITextView&) override { calls.push_back("didBegin"); }
    bool textViewShouldEndEditing(UITextView&) override
    {
        calls.push_back("shouldEnd");
        return true;
    }
    void textViewDidEndEditing(UITextView&) override { calls.push_back("didEnd"); }
    bool textViewShouldChangeTextInRange(UITextView&, NSRange range, const std::string& replacement) override
    {
        // Recorded before the filter is asked, so the list holds refused changes too, whereas
        // reported holds the accepted ones.
        changes.push_back({ range, replacement });
        return filter ? filter(range, replacement) : true;
    }
    void textViewDidChange(UITextView& view) override { reported.push_back(view.text()); }
    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
};

const std::string kSmile = "\xF0\x9F\x98\x80";

} // namespace

class UITextViewTest : public TextInputTest {
protected:
    void SetUp() override
    {
        TextInputTest::SetUp();
        view = add<UITextView>(CGRectMake(10, 100, 200, 80));
        view->setFont(UIFont::systemFontOfSize(17));
        delegate = std::make_shared<ViewDelegate>();
        // The delegate is set last, so nothing the set-up does to the view gets into its records.
        view->setDelegate(delegate);
    }
    void TearDown() override
    {
        view.reset();
        delegate.reset();
        TextInputTest::TearDown();
    }

    std::shared_ptr<UITextView> view;
    std::shared_ptr<ViewDelegate> delegate;
};

TEST_F(UITextViewTest, TapBeginsEditingAndTypingReportsEveryChange)
{
    ASSERT_TRUE(driver->tapView(*view));
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "shouldBegin", "didBegin" }));
    EXPECT_EQ(noteNames(), (std::vector<std::string> { UIKeyboardWillShowNotification }));

    driver->type("a" + kSmile + "\nb\b\b");
    // The emoji goes in at 1 and takes two units, so the line feed is asked for at 3 and "b" at 4.
    // The two Backspaces then take {4, 1} and {3, 1}.
    EXPECT_EQ(delegate->changes,
        (std::vector<Change> { { { 0, 0 }, "a" }, { { 1, 0 }, kSmile }, { { 3, 0 }, "\n" }, { { 4, 0 }, "b" },
            { { 4, 1 }, "" }, { { 3, 1 }, "" } }));
    EXPECT_EQ(delegate->reported,
        (std::vector<std::string> {
            "a", "a" + kSmile, "a" + kSmile + "\n", "a" + kSmile + "\nb", "a" + kSmile + "\n", "a" + kSmile }));

    // Deleting everything reports the empty text; Backspace on nothing asks nothing.
    driver->type("\b\b\b");
    EXPECT_EQ(delegate->reported.back(), "");
    // Six changes came before. Of the three Backspaces, the first takes the emoji, the second the
    // "a", and the third finds nothing to ask about: 6 + 2 = 8.
    EXPECT_EQ(delegate->changes.size(), 8u);

    view->resignFirstResponder();
    EXPECT_EQ(delegate->calls.back(), "didEnd");
    EXPECT_EQ(noteNames().back(), UIKeyboardWillHideNotification);
}

TEST_F(UITextViewTest, DelegateFiltersTypedText)
{
    // A one-line text: Return is refused.
    delegate->filter = [](NSRange, const std::string& text) { return text != "\n"; };
    ASSERT_TRUE(view->becomeFirstResponder());
    driver->type("ab\ncd");
    EXPECT_EQ(view->text(), "abcd");
    // Five keys are typed but four reports arrive, because a refused key changes nothing. The keys
    // after it are still taken.
    EXPECT_EQ(delegate->reported.size(), 4u);
    EXPECT_EQ(view->selectedRange(), NSMakeRange(4, 0));
}

TEST_F(UITextViewTest, TextSetByCodeReportsNothing)
{
    view->setText("hello\xFF");
    EXPECT_EQ(view->text(), "hello\xEF\xBF\xBD");
    // The broken byte became one replacement character of one unit, so the caret stands at 5 + 1 =
    // 6.
    EXPECT_EQ(view->selectedRange(), NSMakeRange(6, 0));
    EXPECT_TRUE(delegate->changes.empty());
    EXPECT_TRUE(delegate->reported.empty());
    EXPECT_TRUE(driver->findFirstText("hello\xEF\xBF\xBD"));
}

TEST_F(UITextViewTest, LongTextWrapsAndScrollsToTheCaret)
{
    CGFloat oneLine = view->textContentHeight();
    EXPECT_EQ(view->numberOfLines(), 1);
    view->setText("one two three four five six seven eight nine ten eleven twelve");
    EXPECT_GT(view->numberOfLines(), 2);
    EXPECT_GT(view->textContentHeight(), oneLine * 2 - 16);
    EXPECT_GT(view->contentSize().height, view->bounds().size.height);
    // The content is as wide as the view, so long lines wrap and the view scrolls vertically
    // alone.
    EXPECT_EQ(view->contentSize().width, view->bounds().size.width);

    ASSERT_TRUE(view->becomeFirstResponder());
    // Setting the text and starting to edit may scroll as well, so the count is taken here and
    // compared after the typing.
    int scrollsBefore = delegate->scrolls;
    driver->type(" thirteen");
    // The caret's line is in view: the content moved up.
    EXPECT_GT(view->contentOffset().y, 0);
    EXPECT_GT(delegate->scrolls, scrollsBefore);
    CGRect caret = view->caretRectForPosition(view->selectedRange().location);
    // Caret and offset share the content's coordinates. The visible part runs from the offset down
    // by the view's height, and the whole caret must fit into it.
    EXPECT_LE(CGRectGetMaxY(caret), view->contentOffset().y + view->bounds().size.height);
    EXPECT_GE(caret.origin.y, view->contentOffset().y);

    // A narrower view wraps into more lines.
    int lines = view->numberOfLines();
    view->setFrame(CGRectMake(10, 100, 120, 80));
    // The new width has to be laid out before the lines are counted again.
    view->layoutIfNeeded();
    EXPECT_GT(view->numberOfLines(), lines);
}

TEST_F(UITextViewTest, AFinalLineFeedAddsAnEmptyLineForTheCaret)
{
    view->setText("abc");
    CGFloat height = view->textContentHeight();
    CGRect end = view->caretRectForPosition(3);
    ASSERT_TRUE(view->becomeFirstResponder());
    driver->type("\n");
    EXPECT_EQ(view->numberOfLines(), 2);
    // The caret is as high as its line, so it serves as the measure for the one line that the
    // content grows by.
    EXPECT_NEAR(view->textContentHeight() - height, end.size.height, 1.5);
    CGRect next = view->caretRectForPosition(4);
    EXPECT_NEAR(next.origin.x, UITextView::kLineFragmentPadding, 0.01);
    EXPECT_NEAR(next.origin.y - end.origin.y, end.size.height, 0.5);
}

TEST_F(UITextViewTest, ReadOnlyViewsDoNotEdit)
{
    view->setEditable(false);
    driver->tapView(*view);
    EXPECT_FALSE(view->isFirstResponder());
    // Calling insertText directly goes round the first responder, so the view itself has to refuse
    // the text.
    view->insertText("x");
    EXPECT_EQ(view->text(), "");
    EXPECT_TRUE(notes.empty());

    // Turning a view read-only while it is edited ends the editing.
    view->setEditable(true);
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setEditable(false);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_EQ(delegate->calls.back(), "didEnd");
}

TEST_F(UITextViewTest, ScrollRangeToVisibleBringsTheRangeEndIntoView)
{
    std::string text;
    // Each of the 12 lines ends with a line feed, so an empty thirteenth line follows and the end
    // of the text lies on it.
    for (int i = 0; i < 12; ++i)
        text += "line " + std::to_string(i) + "\n";
    view->setText(text);
    // Starting from the top makes sure that the offset checked next comes from
    // scrollRangeToVisible and not from setting the text.
    view->setContentOffset({ 0, 0 });
    view->scrollRangeToVisible({ qv::utf16Length(text), 0 });
    // The furthest offset is the content height less the view's height, where the last line
    // touches the bottom edge.
    EXPECT_NEAR(view->contentOffset().y, view->contentSize().height - view->bounds().size.height, 1);
    view->scrollRangeToVisible({ 0, 0 });
    EXPECT_EQ(view->contentOffset().y, 0);
    // Ranges past the end are cut to the text.
    view->scrollRangeToVisible({ 5000, 7 });
    EXPECT_GT(view->contentOffset().y, 0);
}
