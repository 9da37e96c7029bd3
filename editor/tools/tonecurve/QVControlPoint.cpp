/*
 * Keeps a curve value and a view position in step: storing a new value moves the view's centre
 * within the layout frame, and drawing fills a dot in the middle of the view. The layout frame has
 * to be set before the value, since changing it later does not move the view.
 */
#include "editor/tools/tonecurve/QVControlPoint.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/imaging/CIVector.h"

void QVControlPoint::setControlPoint(std::shared_ptr<CIVector> controlPoint)
{
    if (controlPoint == m_controlPoint)
        return;
    m_controlPoint = std::move(controlPoint);
    if (!m_controlPoint)
        return;
    const CGRect frame = m_layoutFrame;
    // Y is flipped because view coordinates grow downwards: in a 240 x 240 frame at (10, 20), the
    // value (0.25, 0.25) lands at (70, 200).
    setCenter(CGPointMake(frame.origin.x + m_controlPoint->X() * frame.size.width,
        frame.origin.y + (1 - m_controlPoint->Y()) * frame.size.height));
}

void QVControlPoint::setBgColor(std::shared_ptr<UIColor> color)
{
    m_bgColor = std::move(color);
    setNeedsDisplay();
}

void QVControlPoint::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context || !m_bgColor)
        return;
    const CGSize size = bounds().size;
    CGContextSetFillColorWithColor(context, m_bgColor->CGColor());
    CGContextFillEllipseInRect(context,
        CGRectMake(
            size.width / 2 - size.width / 6, size.height / 2 - size.height / 6, size.width / 3, size.height / 3));
}
