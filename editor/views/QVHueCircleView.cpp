/*
 * Turns the position of a draggable knob inside a drawn ring of hues into a colour. Taps, pans and
 * the colour setters lead to the same end: the knob is moved or a stored component replaced, then
 * colorStateDidChange works out the knob's fill and tells the delegate. Hue and brightness have no
 * fields of their own, so a value passed in comes back only as the geometry gives it. Centre and
 * radius are computed from the current bounds on each call.
 */
#include "editor/views/QVHueCircleView.h"

#include "editor/views/QVCircleView.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The finite test comes first because comparisons with NaN are false and clamp would let it
// through. Infinity becomes 0 as well, not 1.
double unitValue(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

} // namespace

std::shared_ptr<QVHueCircleView> QVHueCircleView::create(CGRect frame)
{
    auto view = std::make_shared<QVHueCircleView>(frame);
    view->addSubview(view->m_circleView);
    view->initGestures();
    return view;
}

QVHueCircleView::QVHueCircleView()
    : QVHueCircleView(CGRectZero)
{
}

QVHueCircleView::QVHueCircleView(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::clearColor());
    m_saturation = 1.0;
    m_alpha = 1.0;
    m_circleView = std::make_shared<QVCircleView>(CGRectMake(0, 0, kKnobSide, kKnobSide));
    m_circleView->setRadius(0.6);
    m_circleView->setBorderColor(UIColor::colorWithWhite(0.2, 1));
    m_circleView->setBorderWidth(3);
    m_circleView->setColor(UIColor::blackColor());
    // At the centre, so that the black knob and the brightness it reads agree on any shape of wheel.
    m_circleView->setCenter(circleCenter());
}

// The pan sits on the knob and the tap on the whole wheel, so a drag has to begin on the knob
// while a tap can send it elsewhere.
void QVHueCircleView::initGestures()
{
    auto self = sharedAs<QVHueCircleView>();
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addTarget(self, &QVHueCircleView::circleViewDidPan);
    m_circleView->addGestureRecognizer(pan);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(self, &QVHueCircleView::viewDidTap);
    addGestureRecognizer(tap);
}

void QVHueCircleView::setFrame(CGRect frame)
{
    UIView::setFrame(frame);
    setNeedsDisplay();
}

CGPoint QVHueCircleView::circleCenter() const
{
    const CGRect b = bounds();
    return CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2);
}

CGFloat QVHueCircleView::circleRadius() const
{
    const CGSize size = bounds().size;
    // A 200 by 100 wheel gets 100 * 0.8 * 0.5 = 40, which leaves room for the stroke that drawRect
    // centres on this radius.
    return std::max<CGFloat>(0, std::min(size.width, size.height) * 0.8 * 0.5);
}

double QVHueCircleView::hue() const
{
    const CGPoint m = circleCenter();
    const CGPoint p = m_circleView->center();
    const double angle = std::atan2(p.y - m.y, p.x - m.x);
    const double t = angle / (2 * std::numbers::pi);
    // atan2 gives negative angles for the upper half, and adding a turn lifts them: straight up is
    // -0.25 and reads 0.75. Zero is lifted too, so a hue set as 0 reads back as 1.0.
    return angle > 0 ? t : t + 1;
}

double QVHueCircleView::brightness() const
{
    const CGFloat radius = circleRadius();
    if (radius <= 0)
        return 0;
    const CGPoint m = circleCenter();
    const CGPoint p = m_circleView->center();
    // The cap absorbs rounding in the cos and sin that placed the knob, which can leave it a hair
    // beyond the radius.
    return std::min(1.0, std::hypot(p.x - m.x, p.y - m.y) / radius);
}

std::shared_ptr<UIColor> QVHueCircleView::color() const { return m_circleView->color(); }

void QVHueCircleView::setColor(const std::shared_ptr<UIColor>& color)
{
    CGFloat h = 0, s = 0, b = 0, a = 0, white = 0;
    // HSB is tried first. A colour with only a white form, say 0.5, enters as hue 0, saturation 0,
    // brightness 0.5: the knob lands half a radius right of the centre and the ring turns white.
    if (color && color->getHue(&h, &s, &b, &a))
        setColorWithHue(h, s, b, a);
    else if (color && color->getWhite(&white, &a))
        setColorWithHue(0, 0, white, a);
    setNeedsDisplay();
}

void QVHueCircleView::setColorWithHue(double hue, double saturation, double brightness, double alpha)
{
    // Hue is not clamped, since cos and sin repeat each turn: 1.25 lands where 0.25 does.
    hue = std::isfinite(hue) ? hue : 0.0;
    brightness = unitValue(brightness);
    // Black has no saturation of its own; keep the ring fully coloured rather than grey.
    const double newSaturation = brightness == 0 ? 1.0 : unitValue(saturation);
    // The ring shows the saturation, so a new one must not leave it stale; a knob move alone never redraws it.
    if (newSaturation != m_saturation)
        setNeedsDisplay();
    m_saturation = newSaturation;
    m_alpha = unitValue(alpha);
    // With radius 40, hue 0.25 and brightness 0.5 the knob goes 20 points straight below the
    // centre. At brightness 0 each hue lands on the centre itself, so the hue is not remembered.
    const CGPoint m = circleCenter();
    const double r = brightness * circleRadius();
    const double angle = 2 * std::numbers::pi * hue;
    m_circleView->setCenter(CGPointMake(m.x + r * std::cos(angle), m.y + r * std::sin(angle)));
    colorStateDidChange();
}

void QVHueCircleView::setColorSaturation(double saturation)
{
    m_saturation = unitValue(saturation);
    setNeedsDisplay();
    colorStateDidChange();
}

void QVHueCircleView::setColorAlpha(double alpha)
{
    m_alpha = unitValue(alpha);
    setNeedsDisplay();
    colorStateDidChange();
}

// Call this last, once knob, saturation and alpha are in place, because the fill is computed from
// all of them. The fill is set before the delegate runs, so color() is current inside the
// callback. An unchanged colour is reported too.
void QVHueCircleView::colorStateDidChange()
{
    m_circleView->setColor(UIColor::colorWithHue(hue(), m_saturation, brightness(), m_alpha));
    if (auto delegate = m_delegate.lock())
        delegate->hueCircleViewDidChange(*this);
}

void QVHueCircleView::setCircleViewToPoint(CGPoint point)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    const CGPoint m = circleCenter();
    const double dx = point.x - m.x;
    const double dy = point.y - m.y;
    const double angle = std::atan2(dy, dx);
    // Only the distance is limited and the angle is kept, so a finger outside the ring slides the
    // knob along it: centre (50, 50), radius 40 and point (130, 50) give (90, 50).
    const double r = std::min<double>(circleRadius(), std::hypot(dx, dy));
    m_circleView->setCenter(CGPointMake(m.x + r * std::cos(angle), m.y + r * std::sin(angle)));
    colorStateDidChange();
}

void QVHueCircleView::viewDidTap(UIGestureRecognizer* recognizer)
{
    if (recognizer)
        setCircleViewToPoint(recognizer->locationInView(this));
}

void QVHueCircleView::circleViewDidPan(UIGestureRecognizer* recognizer)
{
    // The location is taken in the wheel, not in the knob that owns the recognizer, because the
    // knob moves during the drag.
    if (recognizer)
        setCircleViewToPoint(recognizer->locationInView(this));
}

void QVHueCircleView::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    const CGFloat radius = circleRadius();
    if (!context || radius <= 0)
        return;
    const CGPoint m = circleCenter();
    CGContextSetLineWidth(context, 0.1 * radius);
    // Each segment reaches half a segment into the next so no seam shows between them.
    for (int i = 0; i < kRingSegments; ++i) {
        const double start = 2 * std::numbers::pi * i / kRingSegments;
        const double end = 2 * std::numbers::pi * (i + 1.5) / kRingSegments;
        // Segment i is drawn at the angle where hue() reads i / kRingSegments, so the knob points
        // at its own hue. Brightness and alpha stay 1 whatever the knob says.
        auto stroke = UIColor::colorWithHue(double(i) / kRingSegments, m_saturation, 1, 1);
        CGContextSetStrokeColorWithColor(context, stroke->CGColor());
        CGContextAddArc(context, m.x, m.y, radius, start, end, false);
        CGContextStrokePath(context);
    }
}
