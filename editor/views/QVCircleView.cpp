/*
 * Draws an ellipse scaled about the centre of the view's bounds, filled first and then outlined.
 * The colour and border setters store a changed value and request a redraw; drawRect reads the
 * stored state when it runs.
 */
#include "editor/views/QVCircleView.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

QVCircleView::QVCircleView()
    : QVCircleView(CGRectZero)
{
}

QVCircleView::QVCircleView(CGRect frame)
    : UIView(frame)
{
    initCircle();
}

void QVCircleView::initCircle()
{
    setBackgroundColor(UIColor::clearColor());
    m_color = UIColor::blackColor();
    m_radius = 1.0;
    m_borderColor = UIColor::clearColor();
    m_borderWidth = 0;
}

void QVCircleView::setColor(std::shared_ptr<UIColor> color)
{
    if (color == m_color)
        return;
    m_color = std::move(color);
    setNeedsDisplay();
}

void QVCircleView::setBorderColor(std::shared_ptr<UIColor> color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = std::move(color);
    setNeedsDisplay();
}

void QVCircleView::setBorderWidth(CGFloat width)
{
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    setNeedsDisplay();
}

CGRect QVCircleView::ellipseRect() const
{
    // The radius is a fraction of the bounds, not a length: a 100 x 60 view with radius 0.5 gives
    // a 50 x 30 ellipse at (25, 15).
    const CGSize size = bounds().size;
    const CGFloat r = m_radius;
    return CGRectMake(
        (size.width - r * size.width) * 0.5, (size.height - r * size.height) * 0.5, size.width * r, size.height * r);
}

void QVCircleView::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const CGRect rect = ellipseRect();
    // A nil colour draws nothing, as a message to nil would.
    if (m_color) {
        CGContextSetFillColorWithColor(context, m_color->CGColor());
        CGContextFillEllipseInRect(context, rect);
    }
    // Stroked after the fill so the outline lies on top. The line is centred on the ellipse's
    // edge, so at radius 1.0 half of its width falls outside the bounds.
    if (m_borderColor) {
        CGContextSetStrokeColorWithColor(context, m_borderColor->CGColor());
        CGContextSetLineWidth(context, m_borderWidth);
        CGContextStrokeEllipseInRect(context, rect);
    }
}
