/*
 * Turns three stored numbers, rotation, scale and offset, into one view transform and redraws the
 * band outline whenever its geometry changes. Each setter rebuilds the transform from all three
 * numbers, so the order of the calls does not matter and rounding does not build up during a
 * gesture. The result goes through the setTransform override, which requests a redraw, and drawing
 * shows the outline and starts its fade.
 */
#include "editor/tools/blur/QVBlurBand.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

#include <cmath>

void QVBlurBand::setRotation(double rotation)
{
    m_rotation = rotation;
    calcTransform();
}

void QVBlurBand::setScale(double scale)
{
    m_scale = scale;
    calcTransform();
}

void QVBlurBand::setOffset(double offset)
{
    m_offset = offset;
    calcTransform();
}

CGAffineTransform QVBlurBand::transformFor(double rotation, double scale, double offset)
{
    // The offset runs along the turned normal (-sin, cos) and is not stretched by the scale. A
    // quarter turn with offset 10 moves the band by (-10, 0).
    CGAffineTransform transform
        = CGAffineTransformMakeTranslation(-offset * std::sin(rotation), offset * std::cos(rotation));
    transform = CGAffineTransformRotate(transform, rotation);
    return CGAffineTransformScale(transform, 1, scale);
}

void QVBlurBand::calcTransform() { setTransform(transformFor(m_rotation, m_scale, m_offset)); }

void QVBlurBand::setFrame(CGRect frame)
{
    UIView::setFrame(frame);
    setNeedsDisplay();
}

void QVBlurBand::setCenter(CGPoint center)
{
    UIView::setCenter(center);
    setNeedsDisplay();
}

void QVBlurBand::setTransform(const CGAffineTransform& transform)
{
    UIView::setTransform(transform);
    setNeedsDisplay();
}

void QVBlurBand::drawRect(CGRect)
{
    const CGSize size = bounds().size;
    if (auto context = UIGraphicsGetCurrentContext(); context && m_color) {
        CGContextSetStrokeColorWithColor(context, m_color->CGColor());
        // One point on screen after the view's vertical stretch.
        CGContextSetLineWidth(context, m_scale > 0 ? 1 / m_scale : 1);
        CGContextStrokeRect(context, CGRectMake(0, size.height * 0.3, size.width, size.height * 0.4));
    }
    // An earlier fade may have left the alpha at 0, so it goes back to 1 before the new fade
    // starts.
    setAlpha(1);
    std::weak_ptr<QVBlurBand> weak = sharedAs<QVBlurBand>();
    UIView::animateWithDuration(kFadeDuration, kFadeDelay, UIViewAnimationOptionAllowUserInteraction, [weak] {
        if (auto band = weak.lock())
            band->setAlpha(0);
    });
}
