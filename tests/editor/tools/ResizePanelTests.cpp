// The resize panel's size rules: the limit, the aspect chain, the fields' input filter and keyboard avoidance.

#include "editor/tools/resize/QVResizePanel.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"

#include "support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The tests read the panel through the texts of its two fields, because an emptied side shows as
// an empty text and not as "0".
class ResizePanel : public ::testing::Test {
protected:
    std::shared_ptr<QVResizePanel> make(CGSize size, double limit = 3200)
    {
        // The size goes in before the limit, so setLimitSize has to bring sides that are already
        // set back within the new limit.
        auto panel = QVResizePanel::initWithFrame(CGRectMake(0, 64, 320, 424), size, nullptr);
        panel->setLimitSize(limit);
        return panel;
    }
    static std::pair<std::string, std::string> fields(const QVResizePanel& panel)
    {
        return { panel.fieldW()->text(), panel.fieldH()->text() };
    }
    // What an accepted edit does: the field's text changes, then it reports the change.
    static void edit(QVResizePanel& panel, UITextField& field, const std::string& text)
    {
        // Setting the text directly goes past the input filter, so a test can bring in a whole
        // value such as "012" at once.
        field.setText(text);
        panel.textFieldDidChanged(&field);
    }

    TempDeviceRoot m_root;
};

using Fields = std::pair<std::string, std::string>;

// The larger side is cut to the limit and the other follows the ratio, with fractions dropped:
// 10000 x 10 becomes 3200 and 3.2, shown as 3. A side of a real image doesn't fall below 1, so a
// limit of 1 turns 1000 x 750 into 1 x 1 and not 1 x 0. A NaN limit leaves the sides as they were,
// and the label keeps the image's own size.
TEST_F(ResizePanel, OpensWithTheImageSizeHeldToTheLimit)
{
    struct Case {
        CGSize size;
        double limit;
        Fields expected;
        std::string label;
    } cases[] = {
        { { 1000, 750 }, 3200, { "1000", "750" }, "1000 x 750" },
        { { 4000, 3000 }, 3200, { "3200", "2400" }, "4000 x 3000" },
        { { 3000, 4000 }, 3200, { "2400", "3200" }, "3000 x 4000" },
        { { 10000, 10 }, 3200, { "3200", "3" }, "10000 x 10" },
        { { 10, 10000 }, 3200, { "3", "3200" }, "10 x 10000" },
        { { 1000.9, 750.9 }, 3200, { "1000", "750" }, "1000 x 750" },
        // A limit below 1 could never settle; it is raised to 1.
        { { 1000, 750 }, 0, { "1", "1" }, "1000 x 750" },
        { { 1000, 750 }, -5, { "1", "1" }, "1000 x 750" },
        { { 1000, 750 }, std::nan(""), { "1000", "750" }, "1000 x 750" },
        // An image without a side has no ratio; nothing divides by zero.
        { { 0, 0 }, 3200, { "0", "0" }, "0 x 0" },
    };
    for (const auto& c : cases) {
        auto panel = make(c.size, c.limit);
        EXPECT_EQ(fields(*panel), c.expected) << c.size.width << " x " << c.size.height << " limit " << c.limit;
        EXPECT_EQ(panel->originalSizeLabel()->text(), c.label);
        EXPECT_TRUE(panel->chainBtn()->isSelected());
    }
}

// With the chain on, a height of 2048 gives a width of 2048 * 1000 / 750 = 2730.67, shown as 2730.
// A height of 3000 would need a width of 4000, so the width becomes 3200 and the height is worked
// out again as 2400. A width of 240 on 10000 x 10 gives 0.24, raised to 1.
TEST_F(ResizePanel, SettingASideKeepsTheRatioWithinTheLimit)
{
    // Zero, negative and NaN values empty the partner's field while the chain is on and leave the
    // side's own text alone; with the chain off, a zero changes nothing. Infinity counts as too
    // large and ends at the limit. An image with a zero side has no ratio, so its partner stays as
    // it is.
    struct Case {
        CGSize size;
        bool width;
        double value;
        bool chained;
        Fields expected;
    } cases[] = {
        { { 1000, 750 }, true, 2048, true, { "2048", "1536" } },
        { { 1000, 750 }, false, 2048, true, { "2730", "2048" } },
        // The partner would pass the limit: the partner is set to the limit instead.
        { { 1000, 750 }, false, 3000, true, { "3200", "2400" } },
        { { 1000, 750 }, true, 99999, true, { "3200", "2400" } },
        { { 10000, 10 }, true, 240, true, { "240", "1" } },
        { { 1000, 750 }, true, 0, true, { "1000", "" } },
        { { 1000, 750 }, false, -3, true, { "", "750" } },
        { { 1000, 750 }, true, std::nan(""), true, { "1000", "" } },
        { { 1000, 750 }, true, std::numeric_limits<double>::infinity(), true, { "3200", "2400" } },
        { { 1000, 750 }, true, 500, false, { "500", "750" } },
        { { 1000, 750 }, false, 9000, false, { "1000", "3200" } },
        { { 1000, 750 }, true, 0, false, { "1000", "750" } },
        { { 0, 750 }, true, 300, true, { "300", "750" } },
    };
    for (const auto& c : cases) {
        auto panel = make(c.size);
        // The button's selected state is the chain itself. Setting it directly skips the
        // recomputation that chainBtnDidPush does on relocking.
        panel->chainBtn()->setSelected(c.chained);
        if (c.width)
            panel->setImageWidth(c.value);
        else
            panel->setImageHeight(c.value);
        EXPECT_EQ(fields(*panel), c.expected)
            << c.size.width << " x " << c.size.height << (c.width ? " width " : " height ") << c.value;
    }
}

TEST_F(ResizePanel, TypedValuesAreRewrittenAtOnce)
{
    auto panel = make({ 4000, 3000 });
    edit(*panel, *panel->fieldW(), "");
    EXPECT_EQ(fields(*panel), Fields("", "")) << "emptying the width empties the height with the chain on";
    EXPECT_EQ(panel->imageSize(), CGSizeMake(0, 0));
    // The ratio comes from the image and not from the fields, so it survives both of them being
    // empty: 4000 is cut to 3200, and 3200 * 3 / 4 = 2400.
    edit(*panel, *panel->fieldW(), "4000");
    EXPECT_EQ(fields(*panel), Fields("3200", "2400"));
    // The text is written back from the parsed number, which drops the leading zero; the width
    // follows as 12 * 4000 / 3000 = 16.
    edit(*panel, *panel->fieldH(), "012");
    EXPECT_EQ(fields(*panel), Fields("16", "12"));
    EXPECT_EQ(panel->imageSize(), CGSizeMake(16, 12));
}

TEST_F(ResizePanel, TheChainFreesTheSidesAndRelockingRecomputesTheSmaller)
{
    auto panel = make({ 1000, 750 });
    panel->chainBtnDidPush(panel->chainBtn().get());
    EXPECT_FALSE(panel->chainBtn()->isSelected());
    EXPECT_EQ(fields(*panel), Fields("1000", "750")) << "unlocking changes nothing visible";
    edit(*panel, *panel->fieldW(), "500");
    EXPECT_EQ(fields(*panel), Fields("500", "750"));
    edit(*panel, *panel->fieldH(), "");
    EXPECT_EQ(fields(*panel), Fields("500", "")) << "a free side empties alone";
    edit(*panel, *panel->fieldH(), "600");
    // Height 600 is now the larger side, so the width is recomputed as 600 * 1000 / 750 = 800. Had
    // the width led, 500 would have given a height of 375.
    panel->chainBtnDidPush(panel->chainBtn().get());
    EXPECT_TRUE(panel->chainBtn()->isSelected());
    EXPECT_EQ(fields(*panel), Fields("800", "600")) << "the larger side leads";
    // A push that doesn't come from the panel's own button is ignored, so the chain stays on.
    panel->chainBtnDidPush(nullptr);
    EXPECT_TRUE(panel->chainBtn()->isSelected());
}

// The zero rule applies to an empty field: "0" put in front of "12" is accepted, and
// textFieldDidChanged then rewrites the text. Only the ASCII digits count, so digits of other
// scripts and broken UTF-8 are refused.
TEST_F(ResizePanel, FieldsAcceptOnlyUpToFourDigitsWithoutALeadingZero)
{
    auto panel = make({ 1000, 750 });
    struct Case {
        const char* text;
        NSRange range;
        const char* replacement;
        bool accepted;
    } cases[] = {
        { "", { 0, 0 }, "0", false }, { "", { 0, 0 }, "05", false }, { "", { 0, 0 }, "5", true },
        { "12", { 0, 0 }, "0", true }, { "12", { 2, 0 }, "0", true }, { "1", { 1, 0 }, "999", true },
        { "123", { 3, 0 }, "4", true }, { "1234", { 4, 0 }, "5", false }, { "1234", { 0, 4 }, "5", false },
        { "1234", { 3, 1 }, "", true }, { "12", { 2, 0 }, "a", false }, { "12", { 2, 0 }, "1.5", false },
        { "12", { 2, 0 }, "-1", false }, { "12", { 2, 0 }, " ", false },
        { "12", { 2, 0 }, "\xef\xbc\x95", false }, // a full-width five
        { "12", { 2, 0 }, "\xff", false }, { "", { 0, 0 }, "\xd9\xa5", false }, // an Arabic-Indic five
    };
    for (const auto& c : cases)
        for (const auto& field : { panel->fieldW(), panel->fieldH() }) {
            field->setText(c.text);
            EXPECT_EQ(panel->textFieldShouldChangeCharactersInRange(*field, c.range, c.replacement), c.accepted)
                << "'" << c.text << "' + '" << c.replacement << "'";
        }
    auto other = std::make_shared<UITextField>();
    other->setText("12345");
    EXPECT_TRUE(panel->textFieldShouldChangeCharactersInRange(*other, { 0, 0 }, "x")) << "not one of the panel's";
}

// The box is centred in the part of the panel above the keyboard. The panel starts at 64, so a
// keyboard at 352 leaves 288 and the centre is 144. A keyboard at 200 leaves 136, whose middle,
// 68, would push the box past the panel's top, so the centre stops at 90.
TEST_F(ResizePanel, TheKeyboardMovesTheBoxIntoTheVisiblePart)
{
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    auto panel = make({ 1000, 750 });
    root->addSubview(panel);
    ASSERT_EQ(panel->infoPanel()->center().y, 212);
    auto post = [](const char* name, CGRect frame) {
        Value info = Value::dictionary();
        info.set(UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(frame));
        info.set(UIKeyboardAnimationDurationUserInfoKey, 0.25);
        info.set(UIKeyboardAnimationCurveUserInfoKey, 7);
        NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
    };
    struct Case {
        const char* name;
        CGRect keyboard;
        CGFloat centerY;
    } cases[] = {
        { UIKeyboardWillShowNotification, CGRectMake(0, 352, 320, 216), 144 },
        { UIKeyboardWillHideNotification, CGRectMake(0, 568, 320, 216), 212 },
        // Less room above the keyboard than the box needs: the box stays within the panel, its top on the panel's.
        { UIKeyboardWillShowNotification, CGRectMake(0, 200, 320, 368), 90 },
        { UIKeyboardWillShowNotification, CGRectMake(0, 0, 320, 568), 90 },
    };
    for (const auto& c : cases) {
        // The cases share one panel, so each position must be worked out afresh and not from the
        // last one. It is checked right after the post, without waiting for the 0.25 second
        // animation.
        post(c.name, c.keyboard);
        EXPECT_EQ(panel->infoPanel()->center().y, c.centerY) << c.keyboard.origin.y;
        EXPECT_EQ(panel->infoPanel()->center().x, 160);
    }
    // Gone panels stop listening.
    std::weak_ptr<QVResizePanel> weak = panel;
    // The root view owns the panel as well, so both references have to go. If the panel's observer
    // held it strongly, weak would not expire.
    panel->removeFromSuperview();
    panel.reset();
    EXPECT_TRUE(weak.expired());
    post(UIKeyboardWillShowNotification, CGRectMake(0, 352, 320, 216));
}

} // namespace
