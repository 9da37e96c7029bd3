/*
 * Strokes the circle guide and starts its fade in the same drawing pass. Moving and resizing only
 * request a redraw, so drawRect is the one place here that makes the guide visible again.
 */
#include "editor/tools/blur/QVBlurCircle.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

void QVBlurCircle::setFrame(CGRect frame)
{
    UIView::setFrame(frame);
    setNeedsDisplay();
}

void QVBlurCircle::setCenter(CGPoint center)
{
    UIView::setCenter(center);
    setNeedsDisplay();
}

void QVBlurCircle::drawRect(CGRect)
{
    const CGSize size = bounds().size;
    if (auto context = UIGraphicsGetCurrentContext(); context && m_color) {
        CGContextSetStrokeColorWithColor(context, m_color->CGColor());
        CGContextSetLineWidth(context, 1);
        // Bounds 200 wide give an ellipse from 70 to 130, the same fractions
        // QVBlurTool::circleMask uses when it has no mask image.
        CGContextStrokeEllipseInRect(
            context, CGRectMake(size.width * 0.35, size.height * 0.35, size.width * 0.3, size.height * 0.3));
    }
    // Shown at every change, gone once the circle has rested a moment.
    setAlpha(1);
    std::weak_ptr<QVBlurCircle> weak = sharedAs<QVBlurCircle>();
    UIView::animateWithDuration(kFadeDuration, kFadeDelay, UIViewAnimationOptionAllowUserInteraction, [weak] {
        if (auto circle = weak.lock())
            circle->setAlpha(0);
    });
}
