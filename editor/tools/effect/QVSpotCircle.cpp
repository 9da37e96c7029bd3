/*
 * Draws an ellipse outline and restarts its fade at every redraw. Moving or resizing the view asks
 * for a redraw, so a circle in motion keeps returning to full alpha.
 */
#include "editor/tools/effect/QVSpotCircle.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

void QVSpotCircle::setFrame(CGRect frame)
{
    UIView::setFrame(frame);
    setNeedsDisplay();
}

void QVSpotCircle::setCenter(CGPoint center)
{
    UIView::setCenter(center);
    setNeedsDisplay();
}

void QVSpotCircle::drawRect(CGRect)
{
    if (auto context = UIGraphicsGetCurrentContext(); context && m_color) {
        CGContextSetStrokeColorWithColor(context, m_color->CGColor());
        const CGRect bounds = this->bounds();
        // The stroke straddles its path, so the path is inset by 1 on each side to stay inside:
        // bounds 100 wide give an ellipse 98 wide.
        CGContextStrokeEllipseInRect(context,
            CGRectMake(bounds.origin.x + 1, bounds.origin.y + 1, bounds.size.width - 2, bounds.size.height - 2));
    }
    // Show the outline again and let it fade once the spot has rested a moment.
    setAlpha(1);
    std::weak_ptr<QVSpotCircle> weak = sharedAs<QVSpotCircle>();
    UIView::animateWithDuration(kFadeDuration, kFadeDelay, UIViewAnimationOptionAllowUserInteraction, [weak] {
        if (auto circle = weak.lock())
            circle->setAlpha(0);
    });
}
