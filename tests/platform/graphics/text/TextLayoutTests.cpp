/*
 * Checks text measuring, wrapping, truncation and drawing. The layout tests take sizes and line
 * counts from sizeWithAttributes, boundingRectWithSize or qv::TextLayout and mostly compare them
 * with one another, so few expectations depend on the exact widths of the font in use. The drawing
 * tests render through a CGContextRef into a Cairo image and judge the result by the alpha of its
 * pixels, which needs no reference pictures. Canvas supplies that image and the counting, except
 * in the last test, which reads the surface of the current image context itself.
 */
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/internal/CairoContext.h"
#include "platform/graphics/text/CGContextText.h"
#include "platform/graphics/text/NSStringDrawing.h"
#include "platform/graphics/text/TextLayout.h"
#include "platform/graphics/text/UIFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const std::string kArabic = "تفعيل"; // "Enable" in the settings pane
const std::string kPangram = "the quick brown fox jumps over the lazy dog";

// Sets only the font, alignment and line break mode. Tests that need a colour or a stroke width
// set it on the returned value.
TextAttributes attributesWith(CGFloat size, NSTextAlignment alignment = NSTextAlignment::Natural,
    NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping)
{
    TextAttributes attributes;
    attributes.font = UIFont::systemFontOfSize(size);
    attributes.alignment = alignment;
    attributes.lineBreakMode = mode;
    return attributes;
}

// A y-down drawing surface, one pixel per point, transparent at start.
class Canvas {
public:
    // The initialiser of m_context uses m_surface, so the surface has to stay the first of the two
    // members: C++ initialises them in declaration order, whatever the order written here.
    Canvas(int width, int height)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
        , m_context(qv::CairoContext::createForSurface(m_surface, 1))
    {
    }
    ~Canvas() { cairo_surface_destroy(m_surface); }
    const CGContextRef& context() const { return m_context; }
    int width() const { return cairo_image_surface_get_width(m_surface); }
    int height() const { return cairo_image_surface_get_height(m_surface); }
    // Does not check its arguments: x and y must lie inside the surface. ink clamps its rectangle
    // before calling this.
    int alpha(int x, int y) const
    {
        // Cairo may hold drawing back, so the surface must be flushed before its memory is read
        // directly.
        cairo_surface_flush(m_surface);
        const unsigned char* row
            = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        // ARGB32 stores a pixel as one 32-bit word in native byte order with alpha in the top
        // eight bits, so the shift yields 0 to 255 on any machine. The stride counts bytes, which
        // is why the row is located through a char pointer before the cast.
        return reinterpret_cast<const uint32_t*>(row)[x] >> 24;
    }
    // Inked pixels (alpha over a quarter) inside the rectangle of columns [x0, x1) and rows [y0, y1).
    int ink(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        // Clamping lets callers pass rectangles that stick out of the surface: columns [-1, 2) are
        // read as [0, 2). A rectangle that lies wholly outside, or whose ends are reversed, counts
        // 0.
        for (int y = std::max(y0, 0); y < std::min(y1, height()); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width()); ++x)
                count += alpha(x, y) > 64;
        }
        return count;
    }
    // Returns the highest column holding an inked pixel, or -1 for a blank canvas. It asks ink
    // about one full-height column at a time from the right, so a canvas 200 wide starts with
    // columns [199, 200).
    int inkRightEdge() const
    {
        for (int x = width() - 1; x >= 0; --x) {
            if (ink(x, 0, x + 1, height()))
                return x;
        }
        return -1;
    }

private:
    cairo_surface_t* m_surface;
    CGContextRef m_context;
};

TEST(TextLayout, SizesGrowWithTextAndFont)
{
    CGSize shortText = sizeWithAttributes("ab", attributesWith(12));
    CGSize longText = sizeWithAttributes("abcdef", attributesWith(12));
    CGSize larger = sizeWithAttributes("abcdef", attributesWith(24));
    EXPECT_GT(shortText.width, 0);
    EXPECT_GT(longText.width, shortText.width);
    EXPECT_EQ(longText.height, shortText.height);
    // Unhinted layout scales linearly with the font.
    EXPECT_NEAR(larger.width, 2 * longText.width, 0.05);
    EXPECT_NEAR(larger.height, 2 * longText.height, 0.05);
    EXPECT_NEAR(longText.height, UIFont::systemFontOfSize(12)->lineHeight(), 0.5);
    // An empty string has no size at all, not even the height of one line.
    EXPECT_EQ(sizeWithAttributes("", attributesWith(12)), CGSizeZero);
    // No font given: the system font at 12 points.
    EXPECT_EQ(sizeWithAttributes("abcdef", TextAttributes {}), longText);
}

TEST(TextLayout, LineFeedsAndWrappingGiveMoreLines)
{
    auto attributes = attributesWith(14);
    CGSize one = sizeWithAttributes("one", attributes);
    struct Case {
        std::string text;
        CGFloat width;
        NSLineBreakMode mode;
        int minimumLines;
        int maximumLines;
    };
    // A width of 0 means no limit, so the pangram stays on one line there. A carriage return with
    // its line feed makes one break, not two, and a trailing line feed opens a second, empty line.
    // Where wrapping depends on glyph widths, a range of line counts is accepted instead of an
    // exact number.
    const Case cases[] = {
        { "one\ntwo\nthree", 0, NSLineBreakMode::ByWordWrapping, 3, 3 },
        { "one\r\ntwo", 0, NSLineBreakMode::ByWordWrapping, 2, 2 },
        { "one\n", 0, NSLineBreakMode::ByWordWrapping, 2, 2 }, { kPangram, 0, NSLineBreakMode::ByWordWrapping, 1, 1 },
        { kPangram, 90, NSLineBreakMode::ByWordWrapping, 3, 6 },
        { kPangram, 90, NSLineBreakMode::ByCharWrapping, 3, 6 },
        { "Supercalifragilisticexpialidocious", 60, NSLineBreakMode::ByWordWrapping, 3, 8 },
        { std::string(300, 'x'), 100, NSLineBreakMode::ByWordWrapping, 20, 40 }, // a word longer than any line
    };
    for (const auto& c : cases) {
        attributes.lineBreakMode = c.mode;
        // The options left out keep their defaults. The cases with a width expect several lines,
        // so they rely on wrapping being on by default.
        qv::TextLayout layout(c.text, attributes, { .width = c.width });
        EXPECT_GE(layout.lineCount(), c.minimumLines) << c.text;
        EXPECT_LE(layout.lineCount(), c.maximumLines) << c.text;
        // Lines are stacked without extra space: three lines must come to three times the height
        // of the single line measured above, within half a point.
        EXPECT_NEAR(layout.size().height, layout.lineCount() * one.height, 0.5) << c.text;
        if (c.width > 0) {
            EXPECT_LE(layout.size().width, c.width + 0.01) << c.text;
        }
        EXPECT_FALSE(layout.isTruncated()) << c.text;
    }
    CGRect wrapped = boundingRectWithSize(kPangram, { 90, 1000 }, NSStringDrawingUsesLineFragmentOrigin, attributes);
    EXPECT_EQ(wrapped.origin, CGPointZero);
    EXPECT_GT(wrapped.size.height, 2 * one.height);
    // Without the line fragment option the 90 point width does not wrap the text, so the height is
    // that of one line.
    CGRect singleLine = boundingRectWithSize(kPangram, { 90, 1000 }, 0, attributes);
    EXPECT_NEAR(singleLine.size.height, one.height, 0.01);
    EXPECT_LT(singleLine.origin.y, 0); // from the baseline
}

TEST(TextLayout, LimitsKeepLinesAndTruncate)
{
    const std::string text = kPangram + "\nsecond paragraph\nthird";
    struct Case {
        NSLineBreakMode mode;
        bool wraps;
        int maximumLines;
        CGFloat heightInLines;
        int expectedLines;
    };
    // A 0 in maximumLines or heightInLines leaves that limit off. A height of 2.5 lines has room
    // for two whole lines, so the third is dropped rather than cut through.
    const Case cases[] = {
        { NSLineBreakMode::ByTruncatingTail, false, 0, 0, 3 }, // one line per paragraph
        { NSLineBreakMode::ByTruncatingTail, false, 1, 0, 1 }, { NSLineBreakMode::ByTruncatingHead, false, 1, 0, 1 },
        { NSLineBreakMode::ByTruncatingMiddle, false, 1, 0, 1 }, { NSLineBreakMode::ByClipping, false, 1, 0, 1 },
        { NSLineBreakMode::ByTruncatingTail, true, 2, 0, 2 }, { NSLineBreakMode::ByWordWrapping, true, 2, 0, 2 },
        { NSLineBreakMode::ByTruncatingTail, true, 0, 2.5, 2 },
        { NSLineBreakMode::ByWordWrapping, true, 0, 0.3, 1 }, // less than a line still shows one
    };
    auto attributes = attributesWith(14);
    CGFloat lineHeight = sizeWithAttributes("x", attributes).height;
    for (const auto& c : cases) {
        attributes.lineBreakMode = c.mode;
        qv::TextLayout layout(text, attributes,
            { .width = 100, .height = c.heightInLines * lineHeight, .maximumLines = c.maximumLines, .wraps = c.wraps });
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(layout.lineCount(), c.expectedLines);
        // Text is lost in every case: either an unwrapped pangram is wider than 100 points, or a
        // limit drops later lines.
        EXPECT_TRUE(layout.isTruncated());
        EXPECT_LE(layout.size().width, 100.01);
    }
}

TEST(TextLayout, BadInputLaysOutWithoutHarm)
{
    auto attributes = attributesWith(14);
    // The explicit length 5 keeps the zero byte and what follows it; without it the string would
    // end at "ab". The next two strings are malformed UTF-8: bytes that can never occur, and
    // sequences cut off before their last byte. The long one has no place to break between words.
    const std::string texts[]
        = { std::string("ab\0cd", 5), "\xff\xfe broken \xc3", "\xe2\x80", std::string(20000, 'x') };
    const CGFloat widths[] = { 0, -5, NAN, INFINITY, 1e300, 0.001 };
    for (const auto& text : texts) {
        for (CGFloat width : widths) {
            qv::TextLayout layout(text, attributes, { .width = width, .height = width, .maximumLines = 3 });
            EXPECT_TRUE(std::isfinite(layout.size().width));
            EXPECT_GE(layout.lineCount(), 1);
        }
    }
    // These calls have no expectations; they pass by returning. They cover a negative width
    // together with malformed text, a null context and a position that is not a number.
    Canvas canvas(40, 40);
    drawInRect(canvas.context(), texts[1], CGRectMake(0, 0, -40, 40), attributes);
    drawInRect(nullptr, "x", CGRectMake(0, 0, 40, 40), attributes);
    drawAtPoint(canvas.context(), "x", { NAN, NAN }, attributes);
}

TEST(TextDrawing, ExplicitAlignmentStaysAbsoluteForRightToLeftText)
{
    struct Case {
        std::string text;
        NSTextAlignment alignment;
        bool inkOnLeft;
    };
    const Case cases[] = {
        { kArabic, NSTextAlignment::Right, false },
        { kArabic, NSTextAlignment::Left, true },
        { kArabic, NSTextAlignment::Natural, false },
        { "Enable", NSTextAlignment::Natural, true },
        { "Enable", NSTextAlignment::Right, false },
    };
    for (const auto& c : cases) {
        Canvas canvas(240, 40);
        auto attributes = attributesWith(20, c.alignment);
        attributes.foregroundColor = UIColor::blackColor();
        drawInRect(canvas.context(), c.text, CGRectMake(0, 0, 240, 40), attributes);
        // Only the outer thirds of the 240 columns are compared. The short words must fit inside
        // one third, so that ink on one side means none on the other.
        int left = canvas.ink(0, 0, 80, 40), right = canvas.ink(160, 0, 240, 40);
        SCOPED_TRACE(c.text + " alignment " + std::to_string(static_cast<int>(c.alignment)));
        EXPECT_EQ(left > 0, c.inkOnLeft);
        EXPECT_EQ(right > 0, !c.inkOnLeft);
    }
    // Shaped, not a row of isolated letters: joined Arabic is narrower than its letters set apart.
    auto attributes = attributesWith(20);
    EXPECT_LT(sizeWithAttributes(kArabic, attributes).width, sizeWithAttributes("ت ف ع ي ل", attributes).width);
}

TEST(TextDrawing, StrokeModesOutlineOrFill)
{
    const std::string block = "\u2588"; // a full block: solid in its middle when filled
    struct Case {
        CGTextDrawingMode contextMode;
        CGFloat strokeWidth;
        bool centreInked;
        bool edgeInked;
    };
    const Case cases[] = {
        { CGTextDrawingMode::Fill, 0, true, true },
        { CGTextDrawingMode::Stroke, 0, false, true },
        { CGTextDrawingMode::FillStroke, 0, true, true },
        { CGTextDrawingMode::Invisible, 0, false, false },
        { CGTextDrawingMode::Fill, 5, false, true }, // positive: stroke only, whatever the context says
        { CGTextDrawingMode::Fill, -5, true, true },
    };
    for (const auto& c : cases) {
        Canvas canvas(120, 120);
        auto attributes = attributesWith(80);
        attributes.foregroundColor = UIColor::blackColor();
        attributes.strokeWidth = c.strokeWidth;
        CGContextSetLineWidth(canvas.context(), 2);
        CGContextSetTextDrawingMode(canvas.context(), c.contextMode);
        qv::TextLayout layout(block, attributes, {});
        layout.draw(canvas.context(), { 10, 10 });
        CGRect ink = layout.inkRect();
        // inkRect is relative to the point the layout is drawn at, so the 10 of that point is
        // added to reach canvas pixels.
        int cx = static_cast<int>(10 + CGRectGetMidX(ink)), cy = static_cast<int>(10 + CGRectGetMidY(ink));
        int edgeX = static_cast<int>(std::lround(10 + CGRectGetMinX(ink)));
        // Packs both inputs into one number for the failure message: a mode with value 2 and a
        // width of -5 would show as 195.
        SCOPED_TRACE(static_cast<int>(c.contextMode) * 100 + c.strokeWidth);
        EXPECT_EQ(canvas.alpha(cx, cy) > 64, c.centreInked);
        // A stroke straddles the outline, so three columns around the left edge are searched
        // instead of one exact pixel.
        EXPECT_EQ(canvas.ink(edgeX - 1, cy - 2, edgeX + 2, cy + 2) > 0, c.edgeInked);
    }
}

TEST(TextDrawing, TextDrawingModeFollowsTheGraphicsState)
{
    Canvas canvas(10, 10);
    const auto& context = canvas.context();
    EXPECT_EQ(CGContextGetTextDrawingMode(context), CGTextDrawingMode::Fill);
    CGContextSetTextDrawingMode(context, CGTextDrawingMode::Stroke);
    // The mode set after the save must be undone by the restore, which brings back Stroke and not
    // the initial Fill.
    CGContextSaveGState(context);
    CGContextSetTextDrawingMode(context, CGTextDrawingMode::FillStroke);
    EXPECT_EQ(CGContextGetTextDrawingMode(context), CGTextDrawingMode::FillStroke);
    CGContextRestoreGState(context);
    EXPECT_EQ(CGContextGetTextDrawingMode(context), CGTextDrawingMode::Stroke);
    // Drawing text leaves the mode as it was.
    drawAtPoint(context, "x", { 0, 0 }, attributesWith(8));
    EXPECT_EQ(CGContextGetTextDrawingMode(context), CGTextDrawingMode::Stroke);
    EXPECT_EQ(CGContextGetTextDrawingMode(nullptr), CGTextDrawingMode::Fill);
}

TEST(TextDrawing, TailTruncationEndsWithAnEllipsisInsideTheWidth)
{
    Canvas canvas(200, 50);
    auto attributes = attributesWith(30, NSTextAlignment::Left, NSLineBreakMode::ByTruncatingTail);
    drawInRect(canvas.context(), std::string(20, 'W'), CGRectMake(0, 0, 150, 40), attributes);
    int right = canvas.inkRightEdge();
    // Stops here if too little was drawn: a blank canvas gives -1, and the strips measured from
    // this column below would mean nothing. The canvas is 200 wide, so text running past 150 would
    // be seen.
    ASSERT_GT(right, 100);
    EXPECT_LT(right, 150);
    // The last marks are the ellipsis dots: ink only near the baseline, none where a W would reach up.
    auto font = attributes.font;
    // The rectangle starts at y = 0 and y grows downwards, so the first baseline lies at the
    // ascender, and the top of a lowercase x lies xHeight above it.
    int baseline = static_cast<int>(font->ascender());
    int xHeightTop = static_cast<int>(font->ascender() - font->xHeight());
    EXPECT_EQ(canvas.ink(right - 4, 0, right + 1, xHeightTop), 0);
    EXPECT_GT(canvas.ink(right - 4, xHeightTop, right + 1, baseline + 1), 0);
}

TEST(TextDrawing, DrawsIntoTheCurrentImageContext)
{
    UIGraphicsBeginImageContextWithOptions({ 40, 20 }, false, 2);
    auto context = UIGraphicsGetCurrentContext();
    ASSERT_NE(context, nullptr);
    // No context is passed, so this overload has to find the one begun above.
    drawAtPoint("Hi", { 2, 2 }, attributesWith(14));
    cairo_surface_t* surface = qv::CairoContext::surface(*context);
    cairo_surface_flush(surface);
    int inked = 0;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Steps through the pixels four bytes at a time. Byte 3 of each is its alpha on a
    // little-endian machine. The count is taken before the image context is ended.
    for (int i = 0; i < cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface); i += 4)
        inked += data[i + 3] > 64;
    UIGraphicsEndImageContext();
    EXPECT_GT(inked, 20);
}

} // namespace
