/*
 * Draws a one point outline of a rectangle given in the panel's own coordinates. The setters store
 * a value and request a redraw, and drawRect paints from what is stored.
 */
#include "editor/tools/rotate/QVRotatePanel.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

std::shared_ptr<QVRotatePanel> QVRotatePanel::initWithSuperview(const std::shared_ptr<UIView>& superview, CGRect frame)
{
    if (!superview)
        return nullptr;
    auto panel = std::make_shared<QVRotatePanel>();
    panel->setFrame(superview->bounds());
    panel->m_gridRect = frame;
    superview->addSubview(panel);
    return panel;
}

void QVRotatePanel::setGridColor(std::shared_ptr<UIColor> color)
{
    m_gridColor = std::move(color);
    setNeedsDisplay();
}

void QVRotatePanel::setGridRect(CGRect rect)
{
    m_gridRect = rect;
    setNeedsDisplay();
}

void QVRotatePanel::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    // No colour is set at creation, so nothing is drawn until setGridColor supplies one.
    if (!context || !m_gridColor || CGRectIsNull(m_gridRect))
        return;
    CGContextSetStrokeColorWithColor(context, m_gridColor->CGColor());
    CGContextSetLineWidth(context, 1);
    CGContextStrokeRect(context, m_gridRect);
}
