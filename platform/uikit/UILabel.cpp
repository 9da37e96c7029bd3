/*
 * Lays out and paints a label's text. Setters store a value and ask for a redraw; drawing then
 * goes from drawRect to drawTextInRect, which builds the attributes for the rectangle, including a
 * font shrunk to fit, and draws a text layout. Measuring takes a separate path through measure,
 * which lays the text out without painting it. Nothing is cached between calls: layouts and the
 * shrunk font are worked out afresh from the current fields.
 */
#include "platform/uikit/UILabel.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/text/TextLayout.h"
#include "platform/graphics/text/UIFont.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr CGFloat kDefaultFontSize = 17;
constexpr CGFloat kDisabledTextAlpha = 0.5;
// Enough halvings to settle the shrunk size within a hundredth of a point for any sensible font.
constexpr int kShrinkSteps = 12;

// Zero, negative, infinite and NaN widths all count as no limit.
bool isWidthLimit(CGFloat width) { return std::isfinite(width) && width > 0; }

// Rounds up to whole points, so a view given this size is not narrower or lower than its text.
CGSize ceilSize(CGSize size) { return { std::ceil(size.width), std::ceil(size.height) }; }

} // namespace

UILabel::UILabel()
    : UILabel(CGRectZero)
{
}

UILabel::UILabel(CGRect frame)
    : UIView(frame)
    , m_font(UIFont::systemFontOfSize(kDefaultFontSize))
    , m_textColor(UIColor::blackColor())
{
    // The text is laid out for the bounds, so a new size needs a new drawing, not a stretched one.
    setContentMode(UIViewContentMode::Redraw);
}

void UILabel::changed() { setNeedsDisplay(); }

void UILabel::setText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    changed();
}

void UILabel::setFont(std::shared_ptr<UIFont> font)
{
    m_font = font ? std::move(font) : UIFont::systemFontOfSize(kDefaultFontSize);
    changed();
}

void UILabel::setTextColor(std::shared_ptr<UIColor> color)
{
    m_textColor = color ? std::move(color) : UIColor::blackColor();
    changed();
}

void UILabel::setHighlightedTextColor(std::shared_ptr<UIColor> color)
{
    m_highlightedTextColor = std::move(color);
    changed();
}

void UILabel::setTextAlignment(NSTextAlignment alignment)
{
    m_textAlignment = alignment;
    changed();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode)
{
    m_lineBreakMode = mode;
    changed();
}

void UILabel::setNumberOfLines(long lines)
{
    m_numberOfLines = std::max(lines, 0L);
    changed();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSizeToFitWidth = adjusts;
    changed();
}

void UILabel::setMinimumScaleFactor(CGFloat factor)
{
    // Kept within 0 to 1, as fontFittingSize multiplies the point size by it; an infinite or NaN
    // factor becomes 0, which turns shrinking off.
    m_minimumScaleFactor = std::isfinite(factor) ? std::clamp(factor, 0.0, 1.0) : 0;
    changed();
}

void UILabel::setShadowColor(std::shared_ptr<UIColor> color)
{
    m_shadowColor = std::move(color);
    changed();
}

void UILabel::setShadowOffset(CGSize offset)
{
    m_shadowOffset = offset;
    changed();
}

void UILabel::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    changed();
}

void UILabel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

// Asks for no redraw, since only intrinsicContentSize reads this width.
void UILabel::setPreferredMaxLayoutWidth(CGFloat width) { m_preferredMaxLayoutWidth = std::max(width, 0.0); }

TextAttributes UILabel::textAttributes(CGSize size) const
{
    TextAttributes attributes;
    attributes.font = fontFittingSize(size);
    attributes.foregroundColor = drawingColor();
    attributes.alignment = m_textAlignment;
    attributes.lineBreakMode = m_lineBreakMode;
    return attributes;
}

std::shared_ptr<UIColor> UILabel::drawingColor() const
{
    // The highlighted colour applies only when one is set; otherwise a highlighted label keeps its
    // normal colour.
    auto color = m_highlighted && m_highlightedTextColor ? m_highlightedTextColor : m_textColor;
    // Dimming scales the colour's own alpha, so 0.8 becomes 0.4 and a translucent colour stays
    // translucent.
    if (!m_enabled)
        color = color->colorWithAlphaComponent(color->alpha() * kDisabledTextAlpha);
    return color;
}

// Takes the font as an argument because sizeThatFits measures with the full-size font and
// textRectForBounds with the shrunk one.
CGSize UILabel::measure(CGSize limit, long lines, const std::shared_ptr<UIFont>& font) const
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.alignment = m_textAlignment;
    attributes.lineBreakMode = m_lineBreakMode;
    qv::TextLayout::Constraints constraints;
    constraints.width = limit.width;
    constraints.height = limit.height;
    // Capped at 1048576 before the cast, so that a huge long cannot overflow the int.
    constraints.maximumLines = static_cast<int>(std::min(lines, 1L << 20));
    constraints.wraps = lines != 1;
    return qv::TextLayout(m_text, attributes, constraints).size();
}

// Tells whether the whole text shows in the box with this font. The slack of 0.01 points keeps
// rounding in the layout from rejecting a text that fits exactly.
bool UILabel::fits(CGSize size, const std::shared_ptr<UIFont>& font) const
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.alignment = m_textAlignment;
    // Word wrapping replaces the label's own mode here: a truncating mode could cut the text down
    // to the box and make it seem to fit.
    attributes.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    if (m_numberOfLines == 1) {
        // A single line is judged by its width alone; its height does not matter.
        qv::TextLayout layout(m_text, attributes, { .wraps = false });
        return layout.size().width <= size.width + 0.01;
    }
    // Wrapped at the width with no limit, the text must stay within the lines and the height it has.
    qv::TextLayout layout(m_text, attributes, { .width = size.width, .wraps = true });
    if (m_numberOfLines > 0 && layout.lineCount() > m_numberOfLines)
        return false;
    return layout.size().height <= size.height + 0.01 && layout.size().width <= size.width + 0.01;
}

// Tries the full size, then the smallest allowed, and only between those two searches by halving.
// The result is never larger than the label's font.
std::shared_ptr<UIFont> UILabel::fontFittingSize(CGSize size) const
{
    if (!m_adjustsFontSizeToFitWidth || m_minimumScaleFactor <= 0 || m_minimumScaleFactor >= 1 || m_text.empty())
        return m_font;
    // Written as a negated comparison so that a NaN width also keeps the label's font.
    if (!(size.width > 0) || fits(size, m_font))
        return m_font;
    const CGFloat pointSize = m_font->pointSize();
    auto smallest = m_font->fontWithSize(pointSize * m_minimumScaleFactor);
    // Even the smallest size is too large, so it is used anyway and the line break mode deals with
    // the rest.
    if (!fits(size, smallest))
        return smallest;
    // Throughout the loop the scale low fits and high does not. From 0.5 to 1, twelve halvings
    // leave a gap of 0.5 / 4096, about 0.002 points for a 17 point font.
    CGFloat low = m_minimumScaleFactor, high = 1;
    for (int step = 0; step < kShrinkSteps; ++step) {
        CGFloat middle = (low + high) / 2;
        if (fits(size, m_font->fontWithSize(pointSize * middle)))
            low = middle;
        else
            high = middle;
    }
    // Uses low, the last scale known to fit, rather than the untested middle of the final range.
    return m_font->fontWithSize(pointSize * low);
}

CGRect UILabel::textRectForBounds(CGRect bounds, long numberOfLines) const
{
    bounds = CGRectStandardize(bounds);
    if (m_text.empty() || CGRectIsNull(bounds))
        return { bounds.origin, CGSizeZero };
    CGSize size = measure(bounds.size, std::max(numberOfLines, 0L), fontFittingSize(bounds.size));
    size = ceilSize(size);
    // Rounding up may pass the bounds, so both sides are cut back to them: a width of 99.4 in
    // bounds of 99.5 rounds to 100 and returns as 99.5.
    return { bounds.origin, { std::min(size.width, bounds.size.width), std::min(size.height, bounds.size.height) } };
}

void UILabel::drawTextInRect(CGRect rect)
{
    auto context = UIGraphicsGetCurrentContext();
    rect = CGRectStandardize(rect);
    if (!context || m_text.empty() || CGRectIsNull(rect))
        return;
    // The font is fitted to this rectangle, so a subclass that passes a smaller one gets smaller
    // text when the label adjusts.
    TextAttributes attributes = textAttributes(rect.size);
    qv::TextLayout::Constraints constraints;
    constraints.width = rect.size.width;
    constraints.height = rect.size.height;
    constraints.maximumLines = static_cast<int>(std::min(m_numberOfLines, 1L << 20));
    constraints.wraps = m_numberOfLines != 1;
    qv::TextLayout layout(m_text, attributes, constraints);
    // Centred vertically; a line taller than the rectangle overhangs it evenly.
    CGPoint origin { rect.origin.x, rect.origin.y + (rect.size.height - layout.size().height) / 2 };
    // The shadow is drawn first so that the text covers it. It shares the font and constraints of
    // the text, which makes its lines break at the same places.
    if (m_shadowColor) {
        TextAttributes shadowAttributes = attributes;
        shadowAttributes.foregroundColor = m_shadowColor;
        qv::TextLayout shadow(m_text, shadowAttributes, constraints);
        shadow.draw(context, { origin.x + m_shadowOffset.width, origin.y + m_shadowOffset.height });
    }
    layout.draw(context, origin);
}

void UILabel::drawRect(CGRect) { drawTextInRect(bounds()); }

CGSize UILabel::sizeThatFits(CGSize size) const
{
    if (m_text.empty())
        return CGSizeZero;
    // A single line never wraps; more lines wrap at the width offered, when there is one.
    CGFloat width = m_numberOfLines != 1 && isWidthLimit(size.width) ? size.width : 0;
    // Measures with the full-size font: the label asks for the room it would need without
    // shrinking.
    return ceilSize(measure({ width, 0 }, m_numberOfLines, m_font));
}

CGSize UILabel::intrinsicContentSize() const
{
    // A single line passes 0, as it never wraps and so has no use for the preferred width.
    return sizeThatFits({ m_numberOfLines != 1 ? m_preferredMaxLayoutWidth : 0, 0 });
}

std::string UILabel::description() const
{
    std::ostringstream text;
    CGRect f = frame();
    text << "<UILabel; frame = (" << f.origin.x << " " << f.origin.y << "; " << f.size.width << " " << f.size.height
         << "); text = '" << m_text << "'>";
    return text.str();
}
