#include "settings/OVTColorWheelView.h"

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

CGFloat unit(CGFloat value) { return std::isfinite(value) ? std::clamp<CGFloat>(value, 0, 1) : 0; }

} // namespace

OVTColorWheelView::OVTColorWheelView(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(selectionColor());
}

std::shared_ptr<UIColor> OVTColorWheelView::selectionColor() const
{
    return UIColor::colorWithHue(m_hue, m_saturation, m_brightness, m_opacity);
}

bool OVTColorWheelView::takeColor(const std::shared_ptr<UIColor>& color)
{
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 0;
    if (!color)
        return false;
    if (!color->getHue(&hue, &saturation, &brightness, &alpha)) {
        // Grey colours answer only their components: go through RGB.
        CGFloat red = 0, green = 0, blue = 0;
        if (!color->getRed(&red, &green, &blue, &alpha)
            || !UIColor::colorWithRed(red, green, blue, alpha)->getHue(&hue, &saturation, &brightness, &alpha))
            return false;
    }
    m_hue = unit(hue);
    m_saturation = unit(saturation);
    m_brightness = unit(brightness);
    m_opacity = unit(alpha);
    setBackgroundColor(selectionColor());
    return true;
}

void OVTColorWheelView::setSelectionColor(const std::shared_ptr<UIColor>& color)
{
    if (takeColor(color))
        changed();
}

void OVTColorWheelView::setSelectionColorQuietly(const std::shared_ptr<UIColor>& color) { takeColor(color); }

void OVTColorWheelView::setBrightness(CGFloat brightness)
{
    m_brightness = unit(brightness);
    changed();
}

void OVTColorWheelView::setOpacity(CGFloat opacity)
{
    m_opacity = unit(opacity);
    changed();
}

void OVTColorWheelView::setCropToCircle(bool crop)
{
    m_cropToCircle = crop;
    clampToShape();
    changed();
}

void OVTColorWheelView::clampToShape()
{
    // Saturation is the distance from the centre over the inscribed radius; the circle holds up to 1, the
    // square's corners reach further but read as full saturation too, so both shapes clamp to 1.
    m_saturation = unit(m_saturation);
}

void OVTColorWheelView::selectAtPoint(CGPoint point)
{
    const CGRect b = bounds();
    const CGFloat radius = std::min(b.size.width, b.size.height) / 2;
    if (!(radius > 0) || !std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    const CGFloat dx = point.x - (b.origin.x + b.size.width / 2);
    const CGFloat dy = point.y - (b.origin.y + b.size.height / 2);
    const CGFloat distance = std::hypot(dx, dy) / radius;
    // Outside the circle (crop mode) or in the square's corners the selection sits on the rim: full saturation.
    CGFloat angle = std::atan2(-dy, dx) / (2 * std::numbers::pi);
    if (angle < 0)
        angle += 1;
    m_hue = unit(angle);
    m_saturation = unit(distance);
    setBackgroundColor(selectionColor());
    changed();
}

void OVTColorWheelView::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    if (!touches.empty() && touches.front())
        selectAtPoint(touches.front()->locationInView(this));
}

void OVTColorWheelView::touchesMoved(const UITouchSet& touches, UIEvent* event) { touchesBegan(touches, event); }

void OVTColorWheelView::changed()
{
    setBackgroundColor(selectionColor());
    if (auto delegate = m_delegate.lock())
        delegate->colorWheelSelectionChanged(*this);
}

OVTColorWheelSlider::OVTColorWheelSlider(CGRect frame, OVTColorWheelSliderKind kind)
    : UISlider(frame)
    , m_kind(kind)
{
}

void OVTColorWheelSlider::attach(
    const std::shared_ptr<OVTColorWheelSlider>& slider, const std::shared_ptr<OVTColorWheelView>& wheel)
{
    if (!slider)
        return;
    slider->m_wheel = wheel;
    if (wheel)
        slider->setValue(
            float(slider->m_kind == OVTColorWheelSliderKind::Brightness ? wheel->brightness() : wheel->opacity()));
    slider->addTarget(slider, &OVTColorWheelSlider::valueChanged, UIControlEventValueChanged);
}

void OVTColorWheelSlider::valueChanged(UIControl*)
{
    auto wheel = m_wheel.lock();
    if (!wheel)
        return;
    if (m_kind == OVTColorWheelSliderKind::Brightness)
        wheel->setBrightness(value());
    else
        wheel->setOpacity(value());
}
