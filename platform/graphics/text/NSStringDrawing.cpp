/*
 * Measures and draws strings by building a temporary qv::TextLayout per call, then asking it for
 * its size or having it paint. Each function picks the constraints: no width, a width to wrap at,
 * or a width to cut at. The overloads without a context pass on the current UIGraphics one.
 */
#include "platform/graphics/text/NSStringDrawing.h"

#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/text/TextLayout.h"
#include "platform/graphics/text/UIFont.h"

CGSize sizeWithAttributes(const std::string& text, const TextAttributes& attributes)
{
    qv::TextLayout layout(text, attributes, { .wraps = false });
    return layout.size();
}

CGRect boundingRectWithSize(
    const std::string& text, CGSize size, NSStringDrawingOptions options, const TextAttributes& attributes)
{
    if (options & NSStringDrawingUsesLineFragmentOrigin) {
        qv::TextLayout::Constraints constraints;
        constraints.width = size.width;
        // Without the truncating option the height goes in as 0, which the layout reads as no
        // limit, so the result can be taller than size.height.
        constraints.height = (options & NSStringDrawingTruncatesLastVisibleLine) ? size.height : 0;
        qv::TextLayout layout(text, attributes, constraints);
        return { CGPointZero, layout.size() };
    }
    qv::TextLayout layout(text, attributes, { .width = size.width, .wraps = false });
    auto font = attributes.font ? attributes.font : UIFont::systemFontOfSize(12);
    CGSize measured = layout.size();
    // The baseline is y = 0 and the top lies above it: an ascender of 9.6 gives y = -9.6.
    return CGRectMake(0, measured.height > 0 ? -font->ascender() : 0, measured.width, measured.height);
}

void drawAtPoint(const CGContextRef& context, const std::string& text, CGPoint point, const TextAttributes& attributes)
{
    if (!context)
        return;
    qv::TextLayout layout(text, attributes, { .wraps = false });
    layout.draw(context, point);
}

void drawAtPoint(const std::string& text, CGPoint point, const TextAttributes& attributes)
{
    drawAtPoint(UIGraphicsGetCurrentContext(), text, point, attributes);
}

void drawInRect(const CGContextRef& context, const std::string& text, CGRect rect, const TextAttributes& attributes)
{
    if (!context || CGRectIsNull(rect))
        return;
    // TextLayout takes a negative extent for no limit, so the rectangle is made positive first.
    rect = CGRectStandardize(rect);
    qv::TextLayout::Constraints constraints;
    constraints.width = rect.size.width;
    constraints.height = rect.size.height;
    qv::TextLayout layout(text, attributes, constraints);
    layout.draw(context, rect.origin);
}

void drawInRect(const std::string& text, CGRect rect, const TextAttributes& attributes)
{
    drawInRect(UIGraphicsGetCurrentContext(), text, rect, attributes);
}
