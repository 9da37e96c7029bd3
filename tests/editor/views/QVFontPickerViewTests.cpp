/*
 * Checks the font picker, whose face column and size column are turning drums, by setting fonts,
 * moving the drums and reading back the chosen font. The font is put together from the two
 * selected rows, so what is read back can differ from what was set. Setting a font from code
 * reports nothing, while turning the face column reports each row passed. Many tests use a picker
 * 300 by 180 that is laid out at once, which gives rows 45 points high. The last test turns the
 * drum with a finger in a window and lets the wheel come to rest.
 */
#include "editor/views/QVFontPickerView.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "support/UIKitTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps the fonts in the order they were reported, so both their number and their sequence can be
// checked.
class Listener : public QVFontPickerViewDelegate {
public:
    void fontPickerViewDidSelectFont(QVFontPickerView&, const std::shared_ptr<UIFont>& font) override
    {
        fonts.push_back(font);
    }
    std::vector<std::shared_ptr<UIFont>> fonts;
};

// Lays the picker out straight away, because callers read drum frames and scroll offsets without
// waiting for a layout pass.
std::shared_ptr<QVFontPickerView> makePicker(CGFloat width = 300)
{
    auto picker = QVFontPickerView::create(CGRectMake(0, 0, width, 180));
    picker->layoutIfNeeded();
    return picker;
}

// Labels come in subview order, which need not be the order of the rows, and views that are not
// labels are left out. Callers therefore look at the labels as a set or sort their texts.
std::vector<std::shared_ptr<UILabel>> ringLabels(const QVPickerDrum& drum)
{
    std::vector<std::shared_ptr<UILabel>> labels;
    for (const auto& view : drum.scrollView()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(view))
            labels.push_back(label);
    }
    return labels;
}

} // namespace

TEST(QVFontPickerView, ListsEveryInstalledFaceByNameAndTheThirteenSizes)
{
    const auto fonts = QVFontPickerView::allFontList();
    size_t faces = 0;
    for (const auto& family : UIFont::familyNames())
        faces += UIFont::fontNamesForFamilyName(family).size();
    EXPECT_EQ(fonts.size(), faces);
    ASSERT_FALSE(fonts.empty());
    // The order is a plain comparison of face names. Equal neighbours would pass, since only a
    // step backwards counts as unsorted.
    EXPECT_TRUE(std::is_sorted(
        fonts.begin(), fonts.end(), [](const auto& a, const auto& b) { return a->fontName() < b->fontName(); }));
    // Faces are all listed at one size; the chosen size is applied to the selected face when the
    // font is read.
    for (const auto& font : fonts)
        EXPECT_EQ(font->pointSize(), kQVFontPickerViewConstantFontSize);
    EXPECT_EQ(kQVFontPickerViewConstantFontSize, 14.0);
    const std::vector<double> sizes { 8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 38, 44, 50 };
    EXPECT_EQ(QVFontPickerView::defaultSizes(), sizes);
}

TEST(QVFontPickerView, StartsOnTheDefaultFaceAtFourteenPoints)
{
    auto picker = makePicker();
    auto font = picker->font();
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->isEqual(QVFontPickerView::defaultFont()));
    EXPECT_EQ(font->pointSize(), 14);
    EXPECT_FALSE(picker->sizeComponentHidden());
}

TEST(QVFontPickerView, QuarterHeightRowsAndTheSizeColumnOnTheRight)
{
    auto picker = makePicker();
    const auto& drums = picker->pickerView()->drums();
    ASSERT_EQ(drums.size(), 2u);
    // A quarter of the height of 180 is 45, so four rows fit in view. The drum keeps seven views,
    // more than can show at one time.
    EXPECT_EQ(drums[0]->viewHeight(), 45);
    EXPECT_EQ(drums[0]->viewCount(), 7);
    EXPECT_EQ(ringLabels(*drums[0]).size(), 7u);
    EXPECT_TRUE(CGRectEqualToRect(drums[0]->frame(), CGRectMake(0, 0, 240, 180)));
    EXPECT_TRUE(CGRectEqualToRect(drums[1]->frame(), CGRectMake(240, 0, 60, 180)));
}

TEST(QVFontPickerView, AFontIsReadBackAtTheFirstSizeNotBelowIt)
{
    auto picker = makePicker();
    auto listener = std::make_shared<Listener>();
    picker->setDelegate(listener);
    picker->setSizeComponentHidden(true);
    // Hiding the size column changes the frames at the next layout, so it is run before they are
    // read.
    picker->layoutIfNeeded();
    const auto& drums = picker->pickerView()->drums();
    EXPECT_TRUE(CGRectEqualToRect(drums[0]->frame(), CGRectMake(0, 0, 300, 180)));
    // Hidden: laid out beyond the clipped bounds.
    EXPECT_GE(drums[1]->frame().origin.x, 300);

    const auto& face = picker->fontList().back();
    struct Case {
        CGFloat size;
        CGFloat readBack;
    };
    // The size picked is the first in the list that is not smaller: 30 goes up to 32 and 7.5 to 8.
    // Above the largest entry there is none, so 50.5 and 400 both end on 50.
    for (const Case& c :
        { Case { 30, 32 }, Case { 8, 8 }, Case { 7.5, 8 }, Case { 14, 14 }, Case { 50.5, 50 }, Case { 400, 50 } }) {
        picker->setFont(face->fontWithSize(c.size));
        auto font = picker->font();
        ASSERT_TRUE(font);
        EXPECT_EQ(font->fontName(), face->fontName()) << c.size;
        EXPECT_EQ(font->pointSize(), c.readBack) << c.size;
    }
    // Setting never reports.
    EXPECT_TRUE(listener->fonts.empty());
}

TEST(QVFontPickerView, UnknownOrMissingFontsSelectTheFirstRow)
{
    auto picker = makePicker();
    // The new list is a full vector built from the old one before the call, so replacing the list
    // cannot disturb its source.
    picker->setFontList({ picker->fontList().begin() + 1, picker->fontList().end() });
    // The first face is no longer offered, so it is not found.
    picker->setFont(QVFontPickerView::allFontList().front()->fontWithSize(20));
    // Only the face falls back to the first row; the size of 20 is still found.
    EXPECT_TRUE(picker->font()->isEqual(picker->fontList().front()->fontWithSize(20)));
    picker->setFont(nullptr);
    // With no font there is no size to look for either, so both columns go to their first row and
    // the size is 8.
    EXPECT_TRUE(picker->font()->isEqual(picker->fontList().front()->fontWithSize(8)));
}

TEST(QVFontPickerView, EmptyListsAnswerNoFont)
{
    auto picker = makePicker();
    // A copy of the list, so its fonts stay at hand after the picker's own list is emptied.
    auto fonts = picker->fontList();
    picker->setFontSizes({});
    EXPECT_EQ(picker->font(), nullptr);
    picker->setFont(fonts.front());
    // The sizes are put back so that the empty face list is the sole reason for the null font that
    // follows.
    picker->setFontSizes(QVFontPickerView::defaultSizes());
    picker->setFontList({});
    EXPECT_EQ(picker->font(), nullptr);
    picker->setFont(fonts.front());
    EXPECT_EQ(picker->font(), nullptr);

    // A shell made by the runtime's constructor has nothing to offer and takes every call.
    auto shell = std::make_shared<QVFontPickerView>();
    shell->setFont(fonts.front());
    shell->setSizeComponentHidden(true);
    EXPECT_EQ(shell->font(), nullptr);
}

TEST(QVFontPickerView, RowsShowTheTextOrTheFaceNameInTheirOwnFace)
{
    for (const std::string text : { "", "Hello" }) {
        auto picker = QVFontPickerView::create(CGRectMake(0, 0, 300, 180));
        picker->setText(text);
        auto red = UIColor::redColor();
        picker->setTextColor(red);
        // Text and colour are set after the picker was made, and the reload makes the rows anew
        // with both.
        picker->pickerView()->reloadComponent(0);
        auto& drum = *picker->pickerView()->drums()[0];
        const auto labels = ringLabels(drum);
        ASSERT_EQ(labels.size(), 7u);
        for (const auto& label : labels) {
            ASSERT_TRUE(label->font());
            EXPECT_EQ(label->text(), text.empty() ? label->font()->fontName() : text);
            EXPECT_EQ(label->textColor(), red);
            // A long name may shrink to half its size to fit the column.
            EXPECT_EQ(label->minimumScaleFactor(), 0.5);
            EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
        }
        // The centre row shows the selected face.
        auto centre = std::dynamic_pointer_cast<UILabel>(drum.viewInSlot(3));
        ASSERT_TRUE(centre);
        // Rows are drawn at 14 points whatever size is selected, so the selected font is brought
        // to 14 before comparing.
        EXPECT_TRUE(centre->font()->isEqual(picker->font()->fontWithSize(14)));
    }
    auto picker = makePicker();
    auto sizeLabels = ringLabels(*picker->pickerView()->drums()[1]);
    std::vector<std::string> texts;
    for (const auto& label : sizeLabels)
        texts.push_back(label->text());
    // The picker starts on 14, the fourth size, so its seven rows hold 8 to 20 with three on
    // either side. Sorting goes by text, which puts "8" after "20".
    std::sort(texts.begin(), texts.end());
    const std::vector<std::string> expected { "10", "12", "14", "16", "18", "20", "8" };
    EXPECT_EQ(texts, expected);
}

TEST(QVFontPickerView, TurningTheFontColumnReportsEachFacePassed)
{
    auto picker = makePicker();
    auto listener = std::make_shared<Listener>();
    picker->setDelegate(listener);
    // Starts from row 0 at size 20, so the rows passed are known to be 1 and 2 and both reports
    // must carry the 20.
    picker->setFont(picker->fontList().front()->fontWithSize(20));
    auto& drum = *picker->pickerView()->drums()[0];
    const CGFloat rest = drum.scrollView()->contentOffset().y;
    // One jump of 2 × 45 = 90 points crosses two rows, and the row in between must be reported
    // too.
    drum.scrollView()->setContentOffset(CGPointMake(0, rest + 2 * drum.viewHeight()));
    ASSERT_EQ(listener->fonts.size(), 2u);
    const size_t count = picker->fontList().size();
    // The face column wraps round, so on a system with only two faces the second report is row 2 %
    // 2 = 0 again.
    EXPECT_TRUE(listener->fonts[0]->isEqual(picker->fontList()[1 % count]->fontWithSize(20)));
    EXPECT_TRUE(listener->fonts[1]->isEqual(picker->fontList()[2 % count]->fontWithSize(20)));
    // No views are made while turning.
    EXPECT_EQ(ringLabels(drum).size(), 7u);
}

TEST(QVFontPickerView, TheVeilColourIsThePickerViews)
{
    auto picker = makePicker();
    ASSERT_TRUE(picker->foregroundColor());
    auto black = UIColor::blackColor();
    picker->setForegroundColor(black);
    EXPECT_EQ(picker->pickerView()->foregroundColor(), black);
    // Clipping is what keeps a hidden size column out of sight, as it is laid out past the right
    // edge.
    EXPECT_TRUE(picker->clipsToBounds());
}

namespace {

// Supplies the window, the fingers and the advancing clock used below.
class FontPickerOnScreen : public UIKitTest { };

} // namespace

TEST_F(FontPickerOnScreen, AFingerTurnsTheFaceColumnAndTheWheelSettlesOnARow)
{
    auto picker = QVFontPickerView::create(CGRectMake(10, 100, 300, 180));
    picker->setSizeComponentHidden(true);
    window->addSubview(picker);
    picker->layoutIfNeeded();
    auto listener = std::make_shared<Listener>();
    picker->setDelegate(listener);
    // The listener is already attached, but setting a font does not report, so the count later
    // covers the turning alone.
    picker->setFont(picker->fontList().front());
    auto& drum = *picker->pickerView()->drums()[0];
    const CGFloat rest = drum.scrollView()->contentOffset().y;

    // Up by two rows and a bit; whatever the release speed adds, the wheel comes to rest lined up on a row.
    const CGPoint from { 160, 260 };
    fingers->down(1, from);
    // Twenty moves at 0.05 seconds each spread 10 + 2.3 × 45 = 113.5 points over one second, a
    // little over two and a half rows.
    for (int i = 1; i <= 20; ++i) {
        advance(0.05);
        fingers->move(1, { from.x, from.y - (10 + 2.3 * 45) * i / 20 });
    }
    fingers->up(1);
    // Time moves only when advanced here, and ten seconds let the wheel run down and settle.
    advance(10);
    EXPECT_FALSE(drum.scrollView()->isDecelerating());

    // At row 0 the top index is half the surface rows, so the difference is the number of rows
    // turned.
    const int64_t moved = drum.topContentIndex() - QVPickerDrum::kSurfaceRows / 2;
    EXPECT_GE(moved, 2);
    // Compared exactly: resting a fraction of a point off a row would fail.
    EXPECT_EQ(drum.scrollView()->contentOffset().y, rest + static_cast<CGFloat>(moved) * 45);
    const size_t count = picker->fontList().size();
    // The wheel may have gone round the whole list, so the row count is reduced to a place in it.
    const auto expected = picker->fontList()[static_cast<size_t>(moved) % count];
    ASSERT_TRUE(picker->font());
    EXPECT_EQ(picker->font()->fontName(), expected->fontName());
    // One report per row passed, the last one the face at rest.
    ASSERT_EQ(listener->fonts.size(), static_cast<size_t>(moved));
    EXPECT_EQ(listener->fonts.back()->fontName(), expected->fontName());
    // The drum reuses its seven views however far it turns.
    EXPECT_EQ(drum.scrollView()->subviews().size(), 7u);
}
