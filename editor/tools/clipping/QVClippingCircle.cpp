/*
 * Draws the handle's dot in a colour of its own, apart from the view's background, and asks for a
 * redraw when it changes.
 */
#include "editor/tools/clipping/QVClippingCircle.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

void QVClippingCircle::setBgColor(std::shared_ptr<UIColor> color)
{
    m_bgColor = std::move(color);
    setNeedsDisplay();
}

void QVClippingCircle::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context || !m_bgColor)
        return;
    const CGRect b = bounds();
    const CGFloat w = b.size.width, h = b.size.height;
    CGContextSetFillColorWithColor(context, m_bgColor->CGColor());
    // A 75-point square gives a 25-point dot starting at 25.
    CGContextFillEllipseInRect(context, CGRectMake(w / 2 - w / 6, h / 2 - h / 6, w / 3, h / 3));
}
