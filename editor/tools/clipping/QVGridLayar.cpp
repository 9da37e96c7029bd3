/*
 * Draws the dimming and grid around one rectangle, and makes that rectangle reachable by key as
 * well as by setter. The key-value overrides handle only the rectangle's key and pass the rest to
 * CALayer, so an animation can read and write it. A copied layer takes over colours and rectangle,
 * so it draws the same picture.
 */
#include "editor/tools/clipping/QVGridLayar.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"

void QVGridLayar::setClippingRect(CGRect rect)
{
    willChangeValue(kClippingRectKey);
    m_clippingRect = rect;
}

bool QVGridLayar::needsDisplayForKey(const std::string& key) const
{
    return key == kClippingRectKey || CALayer::needsDisplayForKey(key);
}

CAValue QVGridLayar::valueForKeyPath(const std::string& keyPath) const
{
    if (keyPath == kClippingRectKey)
        return m_clippingRect;
    return CALayer::valueForKeyPath(keyPath);
}

bool QVGridLayar::setValueForKeyPath(const std::string& keyPath, const CAValue& value)
{
    if (keyPath != kClippingRectKey)
        return CALayer::setValueForKeyPath(keyPath, value);
    // A value of another type is refused and the old rectangle stays.
    const auto* rect = std::get_if<CGRect>(&value);
    if (!rect)
        return false;
    m_clippingRect = *rect;
    return true;
}

std::shared_ptr<CALayer> QVGridLayar::makeBlankCopy() const { return std::make_shared<QVGridLayar>(); }

void QVGridLayar::initWithLayer(const CALayer& other)
{
    CALayer::initWithLayer(other);
    if (const auto* grid = dynamic_cast<const QVGridLayar*>(&other)) {
        m_bgColor = grid->m_bgColor;
        m_gridColor = grid->m_gridColor;
        m_clippingRect = grid->m_clippingRect;
    }
}

void QVGridLayar::drawInContext(const CGContextRef& context)
{
    if (!context)
        return;
    if (m_bgColor) {
        CGContextSetFillColorWithColor(context, m_bgColor->CGColor());
        CGContextFillRect(context, bounds());
    }
    const CGRect r = m_clippingRect;
    // Clearing must follow the fill: it cuts the transparent window out of the dimming.
    CGContextClearRect(context, r);
    if (!m_gridColor)
        return;
    CGContextSetStrokeColorWithColor(context, m_gridColor->CGColor());
    CGContextSetLineWidth(context, 1);
    CGContextBeginPath(context);
    // Four lines make three columns, the outer two being the frame. With x 30 and width 90 they
    // fall at 30, 60, 90 and 120.
    for (int i = 0; i <= 3; ++i) {
        const CGFloat x = r.origin.x + r.size.width * i / 3;
        CGContextMoveToPoint(context, x, r.origin.y);
        CGContextAddLineToPoint(context, x, r.origin.y + r.size.height);
    }
    for (int i = 0; i <= 3; ++i) {
        const CGFloat y = r.origin.y + r.size.height * i / 3;
        CGContextMoveToPoint(context, r.origin.x, y);
        CGContextAddLineToPoint(context, r.origin.x + r.size.width, y);
    }
    CGContextStrokePath(context);
}
