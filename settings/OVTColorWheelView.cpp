/*
 * Draws a field of hue and saturation with a knob, turns touches into colours, and lets sliders
 * drive the same selection. A touch goes through selectAtPoint, which stores knob, hue, saturation
 * and colour together before changed tells the delegate, so the delegate reads a finished state. A
 * colour given by code goes through takeColor, which works the other way and derives the knob from
 * the colour. Drawing reuses a cached bitmap of the field and paints the knob, with the opacity,
 * over it. A slider must be attached to a wheel before it drives anything, and it holds the wheel
 * weakly.
 */
#include "settings/OVTColorWheelView.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr CGFloat kKnobDiameter = 22;

// NaN and both infinities become 0; clamp alone would let a NaN through.
CGFloat unit(CGFloat value) { return std::isfinite(value) ? std::clamp<CGFloat>(value, 0, 1) : 0; }

// Hue by the angle counterclockwise from the right, as the eye reads a wheel; `dy` grows downwards.
CGFloat hueAt(CGFloat dx, CGFloat dy)
{
    // atan2 gives a turn from -0.5 to 0.5, and the negative half is lifted by 1. A point straight
    // below the centre (dx 0, dy 1) gives -0.25, hence hue 0.75.
    CGFloat turn = std::atan2(-dy, dx) / (2 * std::numbers::pi);
    return turn < 0 ? turn + 1 : turn;
}

// Rounds to the nearest step: 0.5 gives 127.5, stored as 128.
uint8_t byte(CGFloat value) { return static_cast<uint8_t>(std::lround(unit(value) * 255)); }

} // namespace

OVTColorWheelView::OVTColorWheelView(CGRect frame)
    : UIControl(frame)
    , m_color(UIColor::whiteColor())
{
    // The pixels outside a cropped circle are transparent and let the view behind show through.
    setBackgroundColor(UIColor::clearColor());
}

OVTColorWheelView::~OVTColorWheelView() = default;

std::shared_ptr<UIColor> OVTColorWheelView::selectionColor() const
{
    // A default-constructed wheel holds no colour yet, so white stands in for it.
    auto color = m_color ? m_color : UIColor::whiteColor();
    return color->colorWithAlphaComponent(m_opacity);
}

// Both colour setters go through here and differ only in whether they report. Everything is read
// into locals first, so a null colour or one without RGB components leaves the old selection
// whole.
bool OVTColorWheelView::takeColor(const std::shared_ptr<UIColor>& color)
{
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
    if (!color || !color->getRed(&red, &green, &blue, &alpha))
        return false;
    CGFloat hue = 0, saturation = 0, brightness = 0, ignored = 0;
    if (!UIColor::colorWithRed(red, green, blue, 1)->getHue(&hue, &saturation, &brightness, &ignored))
        return false;
    // Built from the components as read, not from hue and saturation, whose round trip could shift
    // them. The alpha lives apart in m_opacity and is joined again in selectionColor.
    m_color = UIColor::colorWithRed(red, green, blue, 1);
    m_hue = unit(hue);
    m_saturation = unit(saturation);
    m_brightness = unit(brightness);
    m_opacity = unit(alpha);
    const CGFloat angle = m_hue * 2 * std::numbers::pi;
    // The inverse of hueAt: hue 0.25 at saturation 1 is a quarter turn, so the knob lands at (0,
    // -1), the top of the circle.
    m_knob = { m_saturation * std::cos(angle), -m_saturation * std::sin(angle) };
    setNeedsDisplay();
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
    // Hue and saturation are fields of their own, so they survive a brightness of 0, where the
    // colour is plain black, and return when the brightness rises again.
    m_brightness = unit(brightness);
    m_color = UIColor::colorWithHue(m_hue, m_saturation, m_brightness, 1);
    setNeedsDisplay();
    changed();
}

void OVTColorWheelView::setOpacity(CGFloat opacity)
{
    m_opacity = unit(opacity);
    setNeedsDisplay();
    changed();
}

void OVTColorWheelView::setCropToCircle(bool crop, AllowCallback allowCallback)
{
    m_cropToCircle = crop;
    // Must follow the mode change, because clampedKnob reads it. A knob at (1.2, 0.9) has length
    // 1.5 and is pulled to (0.8, 0.6) when cropping, which keeps its hue.
    m_knob = clampedKnob(m_knob);
    setNeedsDisplay();
    if (allowCallback == AllowCallback::Yes)
        changed();
}

CGFloat OVTColorWheelView::radius() const
{
    const CGRect b = bounds();
    return std::min(b.size.width, b.size.height) / 2;
}

CGPoint OVTColorWheelView::clampedKnob(CGPoint knob) const
{
    if (!std::isfinite(knob.x) || !std::isfinite(knob.y))
        return { 0, 0 };
    const CGFloat length = std::hypot(knob.x, knob.y);
    if (m_cropToCircle) {
        if (length > 1)
            return { knob.x / length, knob.y / length };
        return knob;
    }
    // The square field covers the whole view, which may be wider or taller than the circle.
    const CGRect b = bounds();
    const CGFloat r = radius();
    // Written as a negation so that a NaN radius is refused along with zero, before the divisions
    // below.
    if (!(r > 0))
        return { 0, 0 };
    // Half the view's size in radii: a view of 300 by 200 has radius 100, so the knob may reach
    // 1.5 sideways and 1 up or down.
    const CGFloat halfWidth = b.size.width / 2 / r, halfHeight = b.size.height / 2 / r;
    return { std::clamp(knob.x, -halfWidth, halfWidth), std::clamp(knob.y, -halfHeight, halfHeight) };
}

CGPoint OVTColorWheelView::selectionPoint() const
{
    const CGRect b = bounds();
    const CGFloat r = radius();
    return { CGRectGetMidX(b) + m_knob.x * r, CGRectGetMidY(b) + m_knob.y * r };
}

void OVTColorWheelView::selectAtPoint(CGPoint point)
{
    const CGRect b = bounds();
    const CGFloat r = radius();
    // A view without size or a broken point changes nothing and reports nothing.
    if (!(r > 0) || !std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    // Clamping comes before hue and saturation are derived, so a finger dragged off the field
    // picks the colour at its edge, where the knob is shown.
    m_knob = clampedKnob({ (point.x - CGRectGetMidX(b)) / r, (point.y - CGRectGetMidY(b)) / r });
    m_hue = hueAt(m_knob.x, m_knob.y);
    // Past the circle the distance exceeds 1, as at a square's corner with about 1.41, and counts
    // as full saturation.
    m_saturation = unit(std::hypot(m_knob.x, m_knob.y));
    m_color = UIColor::colorWithHue(m_hue, m_saturation, m_brightness, 1);
    setNeedsDisplay();
    changed();
}

bool OVTColorWheelView::beginTrackingWithTouch(UITouch& touch, UIEvent*)
{
    // The selection moves on the first contact, so a plain tap picks a colour without a drag.
    selectAtPoint(touch.locationInView(this));
    return true;
}

bool OVTColorWheelView::continueTrackingWithTouch(UITouch& touch, UIEvent*)
{
    selectAtPoint(touch.locationInView(this));
    return true;
}

bool OVTColorWheelView::allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const
{
    // The cast also matches subclasses of the pan recognizer; other kinds of recognizer may still
    // begin.
    return !dynamic_cast<const UIPanGestureRecognizer*>(&recognizer);
}

void OVTColorWheelView::changed()
{
    if (auto delegate = m_delegate.lock())
        delegate->colorWheelSelectionChanged(*this);
}

// The field at the current brightness in device pixels; the same per-pixel rule as selectAtPoint, so the colour a
// touch picks is the colour drawn under it. The circle's rim is smoothed over one pixel.
std::shared_ptr<CGImage> OVTColorWheelView::fieldImage()
{
    const CGRect b = bounds();
    const CGFloat scale = std::max<CGFloat>(1, contentScaleFactor());
    // Rounded up so a fractional size is still covered: 100.3 points at scale 2 make 201 pixels.
    const CGFloat pixelWidth = std::ceil(b.size.width * scale), pixelHeight = std::ceil(b.size.height * scale);
    // Checked before the casts to size_t, which are undefined for NaN or values out of range.
    if (!(pixelWidth >= 1 && pixelHeight >= 1) || !qv::imageSizeIsSane(size_t(pixelWidth), size_t(pixelHeight)))
        return nullptr;
    const auto width = static_cast<size_t>(pixelWidth), height = static_cast<size_t>(pixelHeight);
    // Opacity is no part of this comparison, since it shows only in the knob; dragging the opacity
    // slider redraws without computing the pixels again.
    if (m_field && m_fieldWidth == width && m_fieldHeight == height && m_fieldBrightness == m_brightness
        && m_fieldCropped == m_cropToCircle)
        return m_field;

    const CGFloat r = radius() * scale;
    const CGFloat cx = CGFloat(width) / 2, cy = CGFloat(height) / 2;
    std::vector<uint8_t> pixels(width * height * 4);
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = pixels.data() + y * width * 4;
        // Sampled at the pixel's middle, hence the half.
        const CGFloat dy = CGFloat(y) + 0.5 - cy;
        for (size_t x = 0; x < width; ++x) {
            const CGFloat dx = CGFloat(x) + 0.5 - cx;
            const CGFloat distance = std::hypot(dx, dy);
            // With a radius of 100 pixels, coverage is 1 up to a distance of 99.5, one half at 100
            // and 0 from 100.5 on.
            const CGFloat coverage = m_cropToCircle ? unit(r - distance + 0.5) : 1;
            // The buffer starts zeroed, so a skipped pixel stays transparent.
            if (coverage <= 0)
                continue;
            const auto rgb = qv::rgbFromHSB(hueAt(dx, dy), distance / r, m_brightness);
            // Premultiplied BGRA.
            row[x * 4 + 0] = byte(rgb.blue * coverage);
            row[x * 4 + 1] = byte(rgb.green * coverage);
            row[x * 4 + 2] = byte(rgb.red * coverage);
            row[x * 4 + 3] = byte(coverage);
        }
    }
    m_field = CGImage::createWithPixels(width, height, qv::PixelFormat::BGRA, width * 4, std::move(pixels));
    m_fieldWidth = width;
    m_fieldHeight = height;
    m_fieldBrightness = m_brightness;
    m_fieldCropped = m_cropToCircle;
    return m_field;
}

void OVTColorWheelView::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const CGRect b = bounds();
    if (auto field = fieldImage()) {
        const CGFloat scale = std::max<CGFloat>(1, contentScaleFactor());
        // Drawn at the image's own size in points, not the view's, so pixels are not stretched:
        // 201 pixels at scale 2 take 100.5 points.
        if (auto image = UIImage::imageWithCGImage(field, scale, UIImageOrientation::Up))
            image->drawInRect(CGRectMake(b.origin.x, b.origin.y, image->size().width, image->size().height));
    }
    // The knob: the selection (with its opacity) in a white ring with a dark rim, readable on any hue.
    const CGPoint at = selectionPoint();
    const CGRect knob = CGRectMake(at.x - kKnobDiameter / 2, at.y - kKnobDiameter / 2, kKnobDiameter, kKnobDiameter);
    // The order matters, as each step covers the edge of the last. The disc is 18 points wide, the
    // white ring fills the outer 3 points of the 22-point knob and overlaps the disc by 1, and the
    // dark rim lies just outside.
    CGContextSetFillColorWithColor(context, selectionColor()->CGColor());
    CGContextFillEllipseInRect(context, CGRectInset(knob, 2, 2));
    CGContextSetLineWidth(context, 3);
    CGContextSetStrokeColorWithColor(context, UIColor::whiteColor()->CGColor());
    CGContextStrokeEllipseInRect(context, CGRectInset(knob, 1.5, 1.5));
    CGContextSetLineWidth(context, 1);
    CGContextSetStrokeColorWithColor(context, UIColor::colorWithWhite(0, 0.5)->CGColor());
    CGContextStrokeEllipseInRect(context, CGRectInset(knob, -0.5, -0.5));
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
    // The wheel is stored before followWheel reads it, and the slider takes the wheel's value
    // before its own changes are listened to.
    slider->m_wheel = wheel;
    slider->followWheel();
    slider->addTarget(slider, &OVTColorWheelSlider::valueChanged, UIControlEventValueChanged);
}

void OVTColorWheelSlider::followWheel()
{
    if (auto wheel = m_wheel.lock())
        setValue(float(m_kind == OVTColorWheelSliderKind::Brightness ? wheel->brightness() : wheel->opacity()));
}

bool OVTColorWheelSlider::allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const
{
    return !dynamic_cast<const UIPanGestureRecognizer*>(&recognizer);
}

void OVTColorWheelSlider::valueChanged(UIControl*)
{
    // Values go through the wheel's setters, so the wheel's delegate hears of a slider move just
    // as it hears of a touch. Once the wheel is gone the slider moves without effect.
    auto wheel = m_wheel.lock();
    if (!wheel)
        return;
    if (m_kind == OVTColorWheelSliderKind::Brightness)
        wheel->setBrightness(value());
    else
        wheel->setOpacity(value());
}
