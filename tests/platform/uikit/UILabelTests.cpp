/*
 * Checks a label's defaults, its measuring and its drawing. The measuring tests compare sizes with
 * each other, not with fixed numbers, so they don't depend on the exact metrics of the font. The
 * drawing tests run the label inside a Rendering, which keeps the bitmap after the image context
 * has ended, and then count pixels in chosen regions. The background is left transparent, so alpha
 * alone tells whether something was drawn.
 */
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/internal/CairoContext.h"
#include "platform/graphics/text/CGContextText.h"
#include "platform/graphics/text/NSStringDrawing.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UILabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const std::string kPangram = "the quick brown fox jumps over the lazy dog";

struct Pixel {
    int red { 0 }, green { 0 }, blue { 0 }, alpha { 0 };
};

// A label drawn into an image context, one pixel per point: by its own drawRect: in its bounds, or as told.
class Rendering {
public:
    // Draws at the size of the label's bounds by delegating to the general constructor, which
    // calls the function before it returns; capturing the label by reference is therefore enough.
    explicit Rendering(UILabel& label)
        : Rendering(label.bounds().size, [&] { label.drawRect(label.bounds()); })
    {
    }
    Rendering(CGSize size, const std::function<void()>& draw)
    {
        UIGraphicsBeginImageContextWithOptions(size, false, 1);
        auto context = UIGraphicsGetCurrentContext();
        // Without a context nothing is drawn and the surface stays null. Tests check valid()
        // before they read pixels, since the accessors use the surface directly.
        if (context) {
            draw();
            // The extra reference keeps the pixels alive after the context ends below. The
            // destructor gives it back.
            m_surface = cairo_surface_reference(qv::CairoContext::surface(*context));
            cairo_surface_flush(m_surface);
        }
        UIGraphicsEndImageContext();
    }
    ~Rendering()
    {
        if (m_surface)
            cairo_surface_destroy(m_surface);
    }
    bool valid() const { return m_surface != nullptr; }
    int width() const { return cairo_image_surface_get_width(m_surface); }
    int height() const { return cairo_image_surface_get_height(m_surface); }
    Pixel at(int x, int y) const
    {
        const unsigned char* row
            = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        // The stride is in bytes, so the row is found on the byte pointer and only then indexed as
        // 32-bit pixels. The colours are premultiplied by alpha, as Cairo stores them.
        uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
        return { int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF), int(value >> 24) };
    }
    // Counts the pixels that pass the test. The right and bottom limits are exclusive, and the
    // region is cut to the bitmap, so a caller may pass limits beyond its edges.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& test) const
    {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height()); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width()); ++x)
                n += test(at(x, y));
        }
        return n;
    }
    int ink(int x0, int y0, int x1, int y1) const
    {
        // A pixel needs more than a quarter of full alpha to count, which leaves out the faint
        // fringe of antialiased edges.
        return count(x0, y0, x1, y1, [](Pixel p) { return p.alpha > 64; });
    }
    // First and last rows holding ink; (-1, -1) for none.
    std::pair<int, int> inkRows() const
    {
        int first = -1, last = -1;
        for (int y = 0; y < height(); ++y) {
            if (ink(0, y, width(), y + 1)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        return { first, last };
    }

private:
    cairo_surface_t* m_surface { nullptr };
};

std::shared_ptr<UILabel> makeLabel(CGRect frame, const std::string& text)
{
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    return label;
}

TEST(UILabel, Defaults)
{
    UILabel label;
    EXPECT_EQ(label.font()->fontName(), UIFont::systemFontOfSize(17)->fontName());
    EXPECT_EQ(label.font()->pointSize(), 17);
    EXPECT_TRUE(label.textColor()->isEqual(UIColor::blackColor()));
    EXPECT_EQ(label.textAlignment(), NSTextAlignment::Left);
    EXPECT_EQ(label.numberOfLines(), 1);
    EXPECT_EQ(label.lineBreakMode(), NSLineBreakMode::ByTruncatingTail);
    EXPECT_FALSE(label.isUserInteractionEnabled());
    EXPECT_TRUE(label.isEnabled());
    EXPECT_FALSE(label.adjustsFontSizeToFitWidth());

    // Null does not clear these: the font goes back to 17 points and the text colour stays
    // non-null.
    label.setFont(nullptr);
    label.setTextColor(nullptr);
    EXPECT_EQ(label.font()->pointSize(), 17);
    EXPECT_NE(label.textColor(), nullptr);
    // A negative line count becomes 0, which the sizing tests below use for unlimited lines.
    label.setNumberOfLines(-4);
    EXPECT_EQ(label.numberOfLines(), 0);
    label.setUserInteractionEnabled(true);
    EXPECT_TRUE(label.isUserInteractionEnabled());
}

TEST(UILabel, SizeThatFitsFollowsTextFontAndLines)
{
    auto label = makeLabel(CGRectMake(0, 0, 100, 20), "Text");
    CGSize small = label->sizeThatFits({ 0, 0 });
    // Comparing a size with its own ceiling shows that it was rounded up to whole points.
    EXPECT_EQ(small.width, std::ceil(small.width));
    EXPECT_EQ(small.height, std::ceil(small.height));
    label->setText("Longer text");
    EXPECT_GT(label->sizeThatFits({ 0, 0 }).width, small.width);
    label->setFont(UIFont::systemFontOfSize(50));
    CGSize large = label->sizeThatFits({ 0, 0 });
    // Going from 17 to 50 points is a factor of about 2.9, so twice the height leaves room for
    // rounding.
    EXPECT_GT(large.height, 2 * small.height);

    label->setFont(UIFont::systemFontOfSize(17));
    label->setText(kPangram);
    CGSize oneLine = label->sizeThatFits({ 100, 0 }); // a single line does not wrap
    EXPECT_GT(oneLine.width, 100);
    label->setNumberOfLines(0);
    CGSize wrapped = label->sizeThatFits({ 100, 0 });
    EXPECT_LE(wrapped.width, 100);
    // The text needs at least three lines at this width. The 3 points of slack allow for rounding:
    // three single heights, each rounded up, can exceed the rounded height of the whole block.
    EXPECT_GE(wrapped.height, 3 * oneLine.height - 3);
    label->setNumberOfLines(2);
    EXPECT_NEAR(label->sizeThatFits({ 100, 0 }).height, 2 * oneLine.height, 2);
    // The text box asks with the largest float for both sides.
    label->setNumberOfLines(0);
    label->setText("Line one\nLine two");
    // Such a huge limit must act as no limit. The two lines come from the line break in the text,
    // not from wrapping.
    CGSize unlimited = label->sizeThatFits({ 3.4e38, 3.4e38 });
    EXPECT_NEAR(unlimited.height, 2 * oneLine.height, 2);

    label->setText("");
    EXPECT_EQ(label->sizeThatFits({ 100, 100 }), CGSizeZero);
    EXPECT_EQ(label->intrinsicContentSize(), CGSizeZero);

    label->setText("Fit me");
    label->setNumberOfLines(1);
    label->sizeToFit();
    // sizeToFit has to agree with sizeThatFits, and the intrinsic size with both.
    EXPECT_EQ(label->bounds().size, label->sizeThatFits({ 0, 0 }));
    EXPECT_EQ(label->intrinsicContentSize(), label->bounds().size);
}

TEST(UILabel, ShrinksToFitDownToTheMinimumScale)
{
    struct Case {
        std::string text;
        CGFloat minimumScale;
        bool adjusts;
        // The lowest and highest point size allowed for the result. The default is 17 points, so a
        // minimum scale of 0.5 puts the floor at 17 * 0.5 = 8.5; the upper value 16.99 demands
        // that some shrinking took place.
        CGFloat lowest;
        CGFloat highest;
    };
    const Case cases[] = {
        { "Short", 0.5, true, 17, 17 }, // fits already
        { "A somewhat longer title", 0.5, true, 8.5, 16.99 },
        { std::string(200, 'W'), 0.5, true, 8.5, 8.5 }, // never below the minimum
        { std::string(200, 'W'), 0, true, 17, 17 }, // no minimum: no shrinking
        { "A somewhat longer title", 0.5, false, 17, 17 },
    };
    for (const auto& c : cases) {
        auto label = makeLabel(CGRectMake(0, 0, 120, 30), c.text);
        label->setAdjustsFontSizeToFitWidth(c.adjusts);
        label->setMinimumScaleFactor(c.minimumScale);
        auto font = label->fontFittingSize(label->bounds().size);
        SCOPED_TRACE(c.text.substr(0, 30));
        EXPECT_GE(font->pointSize(), c.lowest - 1e-9);
        EXPECT_LE(font->pointSize(), c.highest + 1e-9);
        TextAttributes attributes;
        attributes.font = font;
        // The width is checked where the range is open. The 200 letters end at the floor of 8.5
        // points and still don't fit, and with no minimum scale they stay at 17, so a width check
        // would fail there.
        if (c.adjusts && c.lowest < c.highest) {
            EXPECT_LE(sizeWithAttributes(c.text, attributes).width, 120.01);
        }
    }
}

TEST(UILabel, TextRectStaysInsideTheBounds)
{
    auto label = makeLabel(CGRectMake(0, 0, 100, 40), kPangram);
    label->setNumberOfLines(0);
    CGRect bounds = CGRectMake(5, 7, 100, 40);
    CGRect rect = label->textRectForBounds(bounds, 0);
    // The rectangle begins at the origin of the bounds passed in, here (5, 7), and not at zero.
    EXPECT_EQ(rect.origin, bounds.origin);
    EXPECT_LE(rect.size.width, 100);
    EXPECT_LE(rect.size.height, 40);
    // The second argument limits the lines in place of the label's own setting of 0. The height of
    // 400 is generous, so the limit alone decides the result.
    CGRect oneLine = label->textRectForBounds(CGRectMake(0, 0, 100, 400), 1);
    CGRect twoLines = label->textRectForBounds(CGRectMake(0, 0, 100, 400), 2);
    EXPECT_NEAR(twoLines.size.height, 2 * oneLine.size.height, 2);
    label->setText("");
    EXPECT_EQ(label->textRectForBounds(bounds, 0).size, CGSizeZero);
}

TEST(UILabel, DrawsTextCentredVertically)
{
    auto label = makeLabel(CGRectMake(0, 0, 200, 100), "Hxg");
    Rendering rendering(*label);
    ASSERT_TRUE(rendering.valid());
    auto [top, bottom] = rendering.inkRows();
    ASSERT_GE(top, 0);
    // The line box is centred, so the ink of a line with ascenders and descenders sits around the middle.
    EXPECT_NEAR((top + bottom) / 2.0, 50, 4);
    // The text is short, so ink in the first 40 columns and none in the right half shows its
    // alignment.
    EXPECT_GT(rendering.ink(0, 0, 40, 100), 0); // left aligned by default
    EXPECT_EQ(rendering.ink(100, 0, 200, 100), 0);
}

TEST(UILabel, RightAlignedArabicInksAtTheRightEdge)
{
    // Both alignments are tried because the text runs right to left: an explicit Left must still
    // put it at the left edge and not follow the writing direction.
    for (auto alignment : { NSTextAlignment::Right, NSTextAlignment::Left }) {
        auto label = makeLabel(CGRectMake(0, 0, 240, 44), "حول المطور");
        label->setTextAlignment(alignment);
        Rendering rendering(*label);
        ASSERT_TRUE(rendering.valid());
        bool right = alignment == NSTextAlignment::Right;
        EXPECT_EQ(rendering.ink(0, 0, 60, 44) > 0, !right);
        EXPECT_EQ(rendering.ink(180, 0, 240, 44) > 0, right);
        // Ink reaches the aligned edge within a few points.
        EXPECT_GT(right ? rendering.ink(228, 0, 240, 44) : rendering.ink(0, 0, 12, 44), 0);
    }
}

TEST(UILabel, TailTruncationStaysInsideTheTextRectangle)
{
    auto label = makeLabel(CGRectMake(0, 0, 120, 30), kPangram);
    label->setFont(UIFont::systemFontOfSize(20));
    // Drawn into a wider bitmap so that ink past the rectangle would show.
    Rendering rendering(CGSizeMake(200, 30), [&] { label->drawTextInRect(CGRectMake(0, 0, 120, 30)); });
    ASSERT_TRUE(rendering.valid());
    EXPECT_GT(rendering.ink(0, 0, 120, 30), 0);
    EXPECT_EQ(rendering.ink(120, 0, 200, 30), 0);
    // Walks left from the last column of the rectangle to the rightmost one with ink, which
    // belongs to the truncation mark.
    int right = 119;
    while (right > 0 && !rendering.ink(right, 0, right + 1, 30))
        --right;
    // The last marks are the ellipsis dots: ink only in the lower part of the line.
    auto [top, bottom] = rendering.inkRows();
    int middle = (top + bottom) / 2;
    // The last four inked columns must be empty above the middle of the line and inked below it. A
    // letter cut off at the edge would normally reach higher than the dots do.
    EXPECT_EQ(rendering.ink(right - 3, 0, right + 1, middle - 2), 0);
    EXPECT_GT(rendering.ink(right - 3, middle - 2, right + 1, 30), 0);
}

TEST(UILabel, RendersThroughItsLayer)
{
    // Full block characters give solid ink, so the alignment shows clearly. Going through the
    // layer checks that its drawing reaches the label's own text drawing.
    auto label = makeLabel(CGRectMake(0, 0, 100, 40), "\u2588\u2588\u2588");
    label->setTextAlignment(NSTextAlignment::Right);
    Rendering rendering(CGSizeMake(100, 40), [&] { label->layer()->renderInContext(UIGraphicsGetCurrentContext()); });
    ASSERT_TRUE(rendering.valid());
    EXPECT_GT(rendering.ink(80, 0, 100, 40), 0);
    EXPECT_EQ(rendering.ink(0, 0, 20, 40), 0);
}

// Draws its text as an outline only, as an outlined label does: stroke mode, then the base.
class StrokedLabel : public UILabel {
public:
    using UILabel::UILabel;
    void drawTextInRect(CGRect rect) override
    {
        auto context = UIGraphicsGetCurrentContext();
        CGContextSetLineWidth(context, 2);
        CGContextSetLineJoin(context, CGLineJoin::Round);
        // The mode is set on the context and the base class draws with it, so the base must not
        // set its own. It goes back to Fill afterwards, so that later drawing in the same context
        // is not outlined.
        CGContextSetTextDrawingMode(context, CGTextDrawingMode::Stroke);
        UILabel::drawTextInRect(rect);
        CGContextSetTextDrawingMode(context, CGTextDrawingMode::Fill);
    }
};

TEST(UILabel, SubclassStrokeModeDrawsAHollowGlyph)
{
    for (bool stroked : { false, true }) {
        std::shared_ptr<UILabel> label = stroked ? std::make_shared<StrokedLabel>(CGRectMake(0, 0, 120, 120))
                                                 : std::make_shared<UILabel>(CGRectMake(0, 0, 120, 120));
        // A full block is a plain rectangle, so its centre is inked when filled and empty when
        // just the outline is stroked. A letter could have a gap in the middle either way.
        label->setText("\u2588");
        label->setFont(UIFont::systemFontOfSize(80));
        label->setTextAlignment(NSTextAlignment::Center);
        Rendering rendering(*label);
        ASSERT_TRUE(rendering.valid());
        auto [top, bottom] = rendering.inkRows();
        ASSERT_GE(top, 0);
        int middle = (top + bottom) / 2;
        EXPECT_EQ(rendering.at(60, middle).alpha > 64, !stroked);
        // The upper edge must be there in both cases, so the hollow result can't come from drawing
        // nothing. The second row is accepted as well, as the edge may fall between two pixel
        // rows.
        EXPECT_EQ(rendering.at(60, top).alpha > 64 || rendering.at(60, top + 1).alpha > 64, true);
    }
}

TEST(UILabel, ShadowDisabledAndHighlightedColours)
{
    auto label = makeLabel(CGRectMake(0, 0, 100, 40), "\u2588\u2588");
    label->setFont(UIFont::systemFontOfSize(24));
    label->setShadowColor(UIColor::redColor());
    // The offset leaves a strip of the red shadow uncovered to the side and below. The two counts
    // show that the shadow and the black text are both visible.
    label->setShadowOffset({ 4, 4 });
    {
        Rendering rendering(*label);
        ASSERT_TRUE(rendering.valid());
        EXPECT_GT(
            rendering.count(0, 0, 100, 40, [](Pixel p) { return p.red > 200 && p.green < 60 && p.alpha > 200; }), 0);
        EXPECT_GT(rendering.count(0, 0, 100, 40, [](Pixel p) { return p.red < 40 && p.alpha > 200; }), 0);
    }
    // The shadow is removed first, so that the pixels counted from here on come from the text
    // alone.
    label->setShadowColor(nullptr);
    label->setHighlightedTextColor(UIColor::blueColor());
    label->setHighlighted(true);
    {
        Rendering rendering(*label);
        EXPECT_GT(
            rendering.count(0, 0, 100, 40, [](Pixel p) { return p.blue > 200 && p.red < 60 && p.alpha > 200; }), 0);
    }
    label->setHighlighted(false);
    label->setEnabled(false);
    {
        Rendering rendering(*label);
        // A disabled label draws at roughly half alpha: no pixel may exceed 200, and some must lie
        // between 100 and 160. Dimming shows in alpha because there is no background behind the
        // text.
        int opaque = rendering.count(0, 0, 100, 40, [](Pixel p) { return p.alpha > 200; });
        int dimmed = rendering.count(0, 0, 100, 40, [](Pixel p) { return p.alpha > 100 && p.alpha < 160; });
        EXPECT_EQ(opaque, 0);
        EXPECT_GT(dimmed, 0);
    }
}

} // namespace
