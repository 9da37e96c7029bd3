// The outlined label: stroke width and inset from the outline width and font size, the redraws its setters ask
// for, and the two passes as painted pixels.

#include "editor/tools/text/QVTextLabel.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/internal/CairoContext.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/CALayer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

struct Pixel {
    int red { 0 }, green { 0 }, blue { 0 }, alpha { 0 };
};

// The middle row of a label drawn by its own drawRect: into an image context, one pixel per point.
std::vector<Pixel> middleRow(UILabel& label)
{
    std::vector<Pixel> row;
    const CGSize size = label.bounds().size;
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    if (auto context = UIGraphicsGetCurrentContext()) {
        label.drawRect(label.bounds());
        cairo_surface_t* surface = qv::CairoContext::surface(*context);
        cairo_surface_flush(surface);
        const int y = int(size.height / 2);
        const unsigned char* data = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
            const uint32_t value = reinterpret_cast<const uint32_t*>(data)[x];
            row.push_back({ int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF), int(value >> 24) });
        }
    }
    UIGraphicsEndImageContext();
    return row;
}

int firstInk(const std::vector<Pixel>& row)
{
    for (size_t x = 0; x < row.size(); ++x)
        if (row[x].alpha > 128)
            return int(x);
    return -1;
}

// A full block glyph, so the middle row crosses solid ink from edge to edge.
template<class Label> std::shared_ptr<Label> blockLabel()
{
    auto label = std::make_shared<Label>(CGRectMake(0, 0, 200, 120));
    label->setText("\u2588");
    label->setFont(UIFont::systemFontOfSize(80));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setTextColor(UIColor::blueColor());
    return label;
}

TEST(QVTextLabel, StrokeWidthAndInsetFollowTheOutlineWidthAndFontSize)
{
    struct Case {
        double outlineWidth;
        CGFloat pointSize;
        CGFloat stroke;
    };
    const Case cases[] = {
        { 0.5, 50, 7.5 },
        { 0, 50, 0 },
        { 1, 20, 6 },
        { 0.25, 80, 6 },
        // Unusable widths draw the thinnest line rather than a negative or undefined one.
        { -1, 50, 0 },
        { std::nan(""), 50, 0 },
        { INFINITY, 50, 0 },
    };
    for (const auto& c : cases) {
        QVTextLabel label(CGRectMake(0, 0, 100, 60));
        label.setFont(UIFont::systemFontOfSize(c.pointSize));
        label.setOutlineWidth(c.outlineWidth);
        EXPECT_DOUBLE_EQ(label.strokeWidth(), c.stroke) << c.outlineWidth << " at " << c.pointSize;
        const CGRect inset = label.outlinedTextRect(CGRectMake(0, 0, 100, 60));
        EXPECT_DOUBLE_EQ(inset.origin.x, c.stroke / 4);
        EXPECT_DOUBLE_EQ(inset.origin.y, c.stroke / 4);
        EXPECT_DOUBLE_EQ(inset.size.width, 100 - c.stroke / 2);
        EXPECT_DOUBLE_EQ(inset.size.height, 60 - c.stroke / 2);
    }
}

TEST(QVTextLabel, StartsWithoutOutline)
{
    QVTextLabel label;
    EXPECT_EQ(label.outlineColor(), nullptr);
    EXPECT_EQ(label.outlineWidth(), 0);
}

TEST(QVTextLabel, SettersRedrawOnlyForAChange)
{
    QVTextLabel label(CGRectMake(0, 0, 50, 20));
    auto red = UIColor::colorWithRed(1, 0, 0, 1);
    auto settle = [&] { label.layer()->displayIfNeeded(); };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool redraws;
    };
    const Case cases[] = {
        { "a new colour", [&] { label.setOutlineColor(red); }, true },
        { "the same object", [&] { label.setOutlineColor(red); }, false },
        { "an equal but different object", [&] { label.setOutlineColor(UIColor::colorWithRed(1, 0, 0, 1)); }, true },
        { "no colour", [&] { label.setOutlineColor(nullptr); }, true },
        { "a new width", [&] { label.setOutlineWidth(0.4); }, true },
        { "the same width", [&] { label.setOutlineWidth(0.4); }, false },
    };
    for (const auto& c : cases) {
        settle();
        ASSERT_FALSE(label.layer()->needsDisplay());
        c.change();
        EXPECT_EQ(label.layer()->needsDisplay(), c.redraws) << c.name;
    }
    EXPECT_EQ(label.outlineWidth(), 0.4);
}

TEST(QVTextLabel, PaintsARimOfHalfTheStrokeAroundTheFill)
{
    // 0.25 x 80 x 0.3: a 6-point stroke, of which the outer 3 points show.
    auto outlined = blockLabel<QVTextLabel>();
    outlined->setOutlineColor(UIColor::redColor());
    outlined->setOutlineWidth(0.25);
    const auto fill = outlined->textColor();
    const auto row = middleRow(*outlined);
    auto plain = blockLabel<UILabel>();
    const auto plainRow = middleRow(*plain);
    ASSERT_FALSE(row.empty());

    const int left = firstInk(row);
    const int plainLeft = firstInk(plainRow);
    ASSERT_GE(plainLeft, 0);
    // The centred glyph keeps its place; the stroke reaches 3 points beyond its edge.
    EXPECT_NEAR(left, plainLeft - 3, 1);
    const Pixel rim = row[left + 1];
    EXPECT_GT(rim.red, 200);
    EXPECT_LT(rim.blue, 60);
    const Pixel inside = row[plainLeft + 2];
    EXPECT_GT(inside.blue, 200);
    EXPECT_LT(inside.red, 60);
    const Pixel centre = row[100];
    EXPECT_GT(centre.blue, 200);
    EXPECT_LT(centre.red, 60);
    // Drawing hands the label its fill colour back.
    EXPECT_EQ(outlined->textColor(), fill);
}

TEST(QVTextLabel, AnEmptyLabelOrOneWithoutOutlineColourDrawsSafely)
{
    for (const char* text : { "", "\u2588" }) {
        auto label = blockLabel<QVTextLabel>();
        label->setText(text);
        label->setOutlineWidth(0.5);
        const auto fill = label->textColor();
        const auto row = middleRow(*label);
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(firstInk(row) >= 0, *text != 0) << text;
        EXPECT_EQ(label->textColor(), fill) << "fill colour kept";
    }
    // Outside any image context nothing is drawn and nothing changes.
    auto label = blockLabel<QVTextLabel>();
    const auto fill = label->textColor();
    label->drawTextInRect(label->bounds());
    EXPECT_EQ(label->textColor(), fill);
}

} // namespace

namespace {

TEST(QVTextLabel, ADisplayLeavesNoRedrawBehind)
{
    // The passes swap the text colour; that must not ask for yet another display.
    auto label = blockLabel<QVTextLabel>();
    label->setOutlineColor(UIColor::redColor());
    label->setOutlineWidth(0.5);
    label->layer()->display();
    EXPECT_FALSE(label->layer()->needsDisplay());
    label->setTextColor(UIColor::greenColor());
    EXPECT_TRUE(label->layer()->needsDisplay()) << "a real change still redraws";
}

} // namespace
