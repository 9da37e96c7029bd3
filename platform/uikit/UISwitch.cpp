/*
 * Draws an on/off switch of fixed size and changes it by tap or by drag. The touch's start is kept
 * when tracking begins, and the state is decided only when the finger lifts, so nothing moves
 * during the drag. Both touch and code go through setOn, which stores and redraws; the event is
 * sent by the touch path alone.
 */
#include "platform/uikit/UISwitch.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/ControlShapes.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouch.h"

#include <cmath>
#include <sstream>

namespace {

// A finger that travels this far is a drag, not a tap.
constexpr CGFloat kDragDistance = 10;
constexpr CGFloat kKnobInset = 2;
constexpr CGFloat kBorderWidth = 1.5;

} // namespace

UISwitch::UISwitch()
    : UISwitch(CGRectZero)
{
}

// Only the origin of the given frame is used, here and in setFrame; drawRect relies on this, as it
// paints at kSize whatever the bounds are.
UISwitch::UISwitch(CGRect frame)
    : UIControl(CGRect { frame.origin, kSize })
{
    setBackgroundColor(UIColor::clearColor());
}

void UISwitch::setFrame(CGRect frame) { UIControl::setFrame(CGRect { frame.origin, kSize }); }

void UISwitch::setBounds(CGRect bounds) { UIControl::setBounds(CGRect { bounds.origin, kSize }); }

CGSize UISwitch::sizeThatFits(CGSize) const { return kSize; }

void UISwitch::setOn(bool on)
{
    // Setting the current state again costs no redraw.
    if (on == m_on)
        return;
    m_on = on;
    setNeedsDisplay();
}

void UISwitch::setOn(bool on, bool) { setOn(on); }

void UISwitch::setOnTintColor(std::shared_ptr<UIColor> color)
{
    m_onTintColor = std::move(color);
    setNeedsDisplay();
}

void UISwitch::setThumbTintColor(std::shared_ptr<UIColor> color)
{
    m_thumbTintColor = std::move(color);
    setNeedsDisplay();
}

bool UISwitch::beginTrackingWithTouch(UITouch& touch, UIEvent*)
{
    m_touchStartX = touch.locationInView(this).x;
    return true;
}

void UISwitch::endTrackingWithTouch(UITouch* touch, UIEvent* event)
{
    // Without a touch there is no end position to judge, so the state stays.
    if (!touch)
        return;
    CGFloat x = touch->locationInView(this).x;
    bool on = m_on;
    // A drag is judged by the half it ends in, even if the finger has left the switch; a shorter
    // move toggles only when it ends inside. From x = 10, lifting at 19 is a tap and at 20 a drag.
    // Dragging an on switch to its right half changes nothing and sends no event.
    if (std::fabs(x - m_touchStartX) >= kDragDistance)
        on = x >= CGRectGetMidX(bounds());
    else if (isTouchInside())
        on = !m_on;
    if (on == m_on)
        return;
    // The state changes before the event, so an action reading the switch sees the new one.
    setOn(on);
    sendActionsForControlEvents(UIControlEventValueChanged, event);
}

bool UISwitch::allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const
{
    auto* tap = dynamic_cast<const UITapGestureRecognizer*>(&recognizer);
    // A single tap with one finger is refused even when no touch is tracked, as it would compete
    // with the toggle; double taps and taps with more fingers may begin. Pans are held back only
    // during tracking.
    if (tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1)
        return false;
    return !(isTracking() && dynamic_cast<const UIPanGestureRecognizer*>(&recognizer));
}

void UISwitch::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    CGRect body = CGRectMake(0, 0, kSize.width, kSize.height);
    if (m_on) {
        auto fill = m_onTintColor ? m_onTintColor : UIColor::colorWithRed(76.0 / 255, 217.0 / 255, 100.0 / 255, 1);
        CGContextSetFillColorWithColor(context, fill->CGColor());
        qv::addRoundedRectPath(context, body, kSize.height / 2);
        CGContextFillPath(context);
    } else {
        // A stroke lies half on each side of its path, so moving the path in by 0.75 keeps the 1.5
        // border within the body.
        CGRect inner = CGRectInset(body, kBorderWidth / 2, kBorderWidth / 2);
        CGContextSetFillColorWithColor(context, UIColor::whiteColor()->CGColor());
        qv::addRoundedRectPath(context, inner, inner.size.height / 2);
        CGContextFillPath(context);
        CGContextSetStrokeColorWithColor(context, UIColor::colorWithWhite(0.9, 1)->CGColor());
        CGContextSetLineWidth(context, kBorderWidth);
        // Filling used up the current path, so the outline is built again for the stroke.
        qv::addRoundedRectPath(context, inner, inner.size.height / 2);
        CGContextStrokePath(context);
    }
    CGFloat diameter = kSize.height - 2 * kKnobInset;
    // The knob keeps the same inset from the right edge when on as from the left edge when off.
    CGFloat x = m_on ? kSize.width - kKnobInset - diameter : kKnobInset;
    CGRect knob = CGRectMake(x, kKnobInset, diameter, diameter);
    // Saved so that the shadow set for the knob does not outlast it.
    CGContextSaveGState(context);
    CGContextSetShadowWithColor(context, CGSizeMake(0, 0), 2, UIColor::colorWithWhite(0, 0.3)->CGColor());
    auto knobColor = m_thumbTintColor ? m_thumbTintColor : UIColor::whiteColor();
    CGContextSetFillColorWithColor(context, knobColor->CGColor());
    CGContextFillEllipseInRect(context, knob);
    CGContextRestoreGState(context);
}

std::string UISwitch::description() const
{
    std::ostringstream out;
    CGRect f = frame();
    out << "<UISwitch frame = (" << f.origin.x << " " << f.origin.y << "; " << f.size.width << " " << f.size.height
        << "); on = " << (m_on ? "YES" : "NO") << ">";
    return out.str();
}
