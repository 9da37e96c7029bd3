/*
 * Draws the label's text in two passes over the same rectangle, outline first and fill on top, by
 * switching the text colour between calls to the base class. The stroke width follows from the
 * outline width and the font size, and the text rectangle follows from the stroke width.
 */
#include "editor/tools/text/QVTextLabel.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/text/CGContextText.h"
#include "platform/graphics/text/UIFont.h"

#include <cmath>

void QVTextLabel::setOutlineColor(std::shared_ptr<UIColor> color)
{
    if (color == m_outlineColor)
        return;
    m_outlineColor = std::move(color);
    setNeedsDisplay();
}

void QVTextLabel::setOutlineWidth(double width)
{
    if (width == m_outlineWidth)
        return;
    m_outlineWidth = width;
    setNeedsDisplay();
}

CGFloat QVTextLabel::strokeWidth() const
{
    // At 20 points, an outline width of 0.5 gives 0.5 * 20 * 0.3 = 3 points.
    const CGFloat width = m_outlineWidth * font()->pointSize() * kStrokeFactor;
    // A negative or non-finite width has no stroke to draw; the thinnest line stands in for it.
    return std::isfinite(width) && width > 0 ? width : 0;
}

CGRect QVTextLabel::outlinedTextRect(CGRect rect) const
{
    // A 3-point stroke insets the text by 0.75 points on each side.
    const CGFloat inset = strokeWidth() / 4;
    return CGRectInset(rect, inset, inset);
}

void QVTextLabel::drawTextInRect(CGRect rect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const std::shared_ptr<UIColor> fillColor = textColor();
    // Must be set before the first colour swap and cleared only after the fill colour is back.
    m_drawingPasses = true;
    const CGRect textRect = outlinedTextRect(rect);

    CGContextSetLineWidth(context, strokeWidth());
    CGContextSetLineJoin(context, CGLineJoin::Round);
    CGContextSetTextDrawingMode(context, CGTextDrawingMode::Stroke);
    setTextColor(m_outlineColor);
    UILabel::drawTextInRect(textRect);

    CGContextSetTextDrawingMode(context, CGTextDrawingMode::Fill);
    setTextColor(fillColor);
    UILabel::drawTextInRect(textRect);
    m_drawingPasses = false;
}

void QVTextLabel::setNeedsDisplay()
{
    if (!m_drawingPasses)
        UILabel::setNeedsDisplay();
}
