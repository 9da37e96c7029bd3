/*
 * Turns a drag of the thumb into a float value and paints track and thumb from that value.
 * thumbRectForBounds maps the value to a place for drawing and hit testing, and valueAtThumbCenter
 * maps a place back to a value during a drag, so the two must stay inverse to each other. Dragging
 * and setValue meet in setValueInternal, which clamps, stores and sends ValueChanged only when
 * told to. A drag begins on the thumb, continues with moves and closes in finishDrag, with
 * m_dragging marking the time between.
 */
#include "platform/uikit/UISlider.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// The least height reported by the sizing methods; a taller thumb image raises it.
constexpr CGFloat kDefaultHeight = 31;
// Added on each side of the thumb, so it counts twice in the touch width and height.
constexpr CGFloat kThumbTouchMargin = 10;

// The lookup needs the exact state value, not a shared bit: a combined state without its own entry
// goes straight to the normal image, even if one of its bits has an image.
std::shared_ptr<UIImage> imageForState(const std::map<uint32_t, std::shared_ptr<UIImage>>& images, uint32_t state)
{
    if (auto it = images.find(state); it != images.end())
        return it->second;
    if (auto it = images.find(UIControlStateNormal); it != images.end())
        return it->second;
    return nullptr;
}

// A null image erases the entry instead of being stored, because a stored null would be found by
// imageForState and block the fallback to the normal image.
void store(std::map<uint32_t, std::shared_ptr<UIImage>>& images, std::shared_ptr<UIImage> image, uint32_t state)
{
    if (image)
        images[state] = std::move(image);
    else
        images.erase(state);
}

std::shared_ptr<UIColor> defaultMaximumTrackColor() { return UIColor::colorWithWhite(183.0 / 255, 1); }

void fillBar(const CGContextRef& context, CGRect rect, const std::shared_ptr<UIColor>& color)
{
    if (!color || rect.size.width <= 0 || rect.size.height <= 0)
        return;
    CGContextSetFillColorWithColor(context, color->CGColor());
    CGContextFillRect(context, rect);
}

} // namespace

UISlider::UISlider()
    : UISlider(CGRectZero)
{
}

UISlider::UISlider(CGRect frame)
    : UIControl(frame)
{
    setBackgroundColor(UIColor::clearColor());
}

// Value and range

void UISlider::setValueInternal(float value, Notify notify, UIEvent* event)
{
    // NaN passes through std::clamp and differs from every value, so without this test it would be
    // stored.
    if (std::isnan(value))
        return;
    value = std::clamp(value, m_minimumValue, m_maximumValue);
    // Compared after clamping, so dragging on past an end of the track sends no further events.
    if (value == m_value)
        return;
    // Stored before the event goes out, so an action that reads value() gets the new one.
    m_value = value;
    setNeedsDisplay();
    if (notify == Notify::Yes)
        sendActionsForControlEvents(UIControlEventValueChanged, event);
}

void UISlider::setValue(float value) { setValueInternal(value, Notify::No, nullptr); }

void UISlider::setValue(float value, bool) { setValue(value); }

void UISlider::setMinimumValue(float minimum)
{
    if (std::isnan(minimum))
        return;
    m_minimumValue = minimum;
    // The other bound moves before the value is clamped, since std::clamp needs minimum <=
    // maximum. With range 0 to 1 and value 0.5, a minimum of 5 gives range 5 to 5 and value 5,
    // without an event.
    m_maximumValue = std::max(m_maximumValue, minimum);
    m_value = std::clamp(m_value, m_minimumValue, m_maximumValue);
    setNeedsDisplay();
}

void UISlider::setMaximumValue(float maximum)
{
    if (std::isnan(maximum))
        return;
    m_maximumValue = maximum;
    // Mirrors setMinimumValue: with range 0 to 1, a maximum of -2 pulls the minimum and then the
    // value down to -2.
    m_minimumValue = std::min(m_minimumValue, maximum);
    m_value = std::clamp(m_value, m_minimumValue, m_maximumValue);
    setNeedsDisplay();
}

// Images and tints

void UISlider::setMinimumTrackImage(std::shared_ptr<UIImage> image, uint32_t state)
{
    store(m_minimumTrackImages, std::move(image), state);
    setNeedsDisplay();
}

void UISlider::setMaximumTrackImage(std::shared_ptr<UIImage> image, uint32_t state)
{
    store(m_maximumTrackImages, std::move(image), state);
    setNeedsDisplay();
}

void UISlider::setThumbImage(std::shared_ptr<UIImage> image, uint32_t state)
{
    store(m_thumbImages, std::move(image), state);
    setNeedsDisplay();
}

std::shared_ptr<UIImage> UISlider::minimumTrackImageForState(uint32_t state) const
{
    return imageForState(m_minimumTrackImages, state);
}

std::shared_ptr<UIImage> UISlider::maximumTrackImageForState(uint32_t state) const
{
    return imageForState(m_maximumTrackImages, state);
}

std::shared_ptr<UIImage> UISlider::thumbImageForState(uint32_t state) const
{
    return imageForState(m_thumbImages, state);
}

void UISlider::setMinimumTrackTintColor(std::shared_ptr<UIColor> color)
{
    m_minimumTrackTintColor = std::move(color);
    // drawRect prefers an image to a tint, so images left here would hide the new colour. They go
    // even when the colour is null, which brings back the default look; an image set afterwards
    // wins again.
    m_minimumTrackImages.clear();
    setNeedsDisplay();
}

void UISlider::setMaximumTrackTintColor(std::shared_ptr<UIColor> color)
{
    m_maximumTrackTintColor = std::move(color);
    m_maximumTrackImages.clear();
    setNeedsDisplay();
}

void UISlider::setThumbTintColor(std::shared_ptr<UIColor> color)
{
    m_thumbTintColor = std::move(color);
    m_thumbImages.clear();
    setNeedsDisplay();
}

// Geometry

CGRect UISlider::trackRectForBounds(CGRect bounds) const
{
    CGFloat height = kTrackHeight;
    auto minimumImage = currentMinimumTrackImage();
    auto maximumImage = currentMaximumTrackImage();
    if (minimumImage || maximumImage) {
        // The taller side decides, and a side without an image counts as the plain bar. A minimum
        // image 9 points high with no maximum image gives 9, which in bounds 31 high puts the
        // track at y = 11.
        height = 0;
        for (auto& image : { minimumImage, maximumImage })
            height = std::max(height, image ? image->size().height : kTrackHeight);
    }
    return CGRectMake(bounds.origin.x, bounds.origin.y + (bounds.size.height - height) / 2, bounds.size.width, height);
}

CGSize UISlider::thumbSize() const
{
    if (auto image = currentThumbImage())
        return image->size();
    return { kThumbDiameter, kThumbDiameter };
}

CGRect UISlider::thumbRectForBounds(CGRect bounds, CGRect trackRect, float value) const
{
    CGSize size = thumbSize();
    float span = m_maximumValue - m_minimumValue;
    // An empty range has no span to divide by, so the thumb rests at the left end.
    CGFloat fraction = span > 0 ? std::clamp((value - m_minimumValue) / span, 0.0f, 1.0f) : 0;
    // The thumb's left edge travels the track width less the thumb width, which keeps the thumb
    // within the track. On a track 200 wide with the 28 point thumb, fraction 0.5 gives x = 86 and
    // a centre at 100.
    CGFloat x = trackRect.origin.x + (trackRect.size.width - size.width) * fraction;
    CGFloat centerY = bounds.origin.y + bounds.size.height / 2;
    return CGRectMake(x, centerY - size.height / 2, size.width, size.height);
}

CGRect UISlider::minimumValueImageRectForBounds(CGRect) const { return CGRectZero; }
CGRect UISlider::maximumValueImageRectForBounds(CGRect) const { return CGRectZero; }

CGRect UISlider::thumbTouchRect() const
{
    CGRect bounds = this->bounds();
    CGRect thumb = thumbRectForBounds(bounds, trackRectForBounds(bounds), m_value);
    // The default thumb takes 28 + 2 * 10 = 48 points; a thumb image 10 wide would reach only 30
    // and is raised to 44.
    CGFloat width = std::max(thumb.size.width + 2 * kThumbTouchMargin, kMinimumThumbTouchSize);
    CGFloat height = std::max(thumb.size.height + 2 * kThumbTouchMargin, kMinimumThumbTouchSize);
    return CGRectMake(CGRectGetMidX(thumb) - width / 2, CGRectGetMidY(thumb) - height / 2, width, height);
}

float UISlider::valueAtThumbCenter(CGFloat x) const
{
    CGRect track = trackRectForBounds(bounds());
    CGFloat thumbWidth = thumbSize().width;
    CGFloat travel = track.size.width - thumbWidth;
    // With no room to travel there is no position to read, so the current value comes back and
    // setValueInternal sees no change. The negated test also catches a NaN width.
    if (!(travel > 0) || !std::isfinite(x))
        return m_value;
    // Undoes thumbRectForBounds: a centre at 100 on a track 200 wide gives (100 - 14) / 172 = 0.5.
    // Places beyond either end clamp to that end.
    CGFloat fraction = std::clamp((x - track.origin.x - thumbWidth / 2) / travel, 0.0, 1.0);
    return float(m_minimumValue + fraction * (double(m_maximumValue) - m_minimumValue));
}

// Tracking

bool UISlider::beginTrackingWithTouch(UITouch& touch, UIEvent*)
{
    CGPoint point = touch.locationInView(this);
    if (!CGRectContainsPoint(thumbTouchRect(), point))
        return false;
    CGRect bounds = this->bounds();
    CGRect thumb = thumbRectForBounds(bounds, trackRectForBounds(bounds), m_value);
    // With the thumb centred at 100 and the finger at 106 the offset is 6, so a finger at 126
    // later puts the centre at 120.
    m_grabOffset = point.x - CGRectGetMidX(thumb);
    m_valueAtDragStart = m_value;
    m_dragging = true;
    setNeedsDisplay();
    return true;
}

bool UISlider::continueTrackingWithTouch(UITouch& touch, UIEvent* event)
{
    if (!m_dragging)
        return false;
    CGPoint point = touch.locationInView(this);
    setValueInternal(valueAtThumbCenter(point.x - m_grabOffset), m_continuous ? Notify::Yes : Notify::No, event);
    return true;
}

void UISlider::endTrackingWithTouch(UITouch* touch, UIEvent* event)
{
    // The lift position counts as one last move, which in a continuous slider may send its own
    // ValueChanged before the drag closes.
    if (touch && m_dragging)
        continueTrackingWithTouch(*touch, event);
    finishDrag(event);
}

// The thumb stays where the finger left it, so a slider that reports only at the end reports a cancelled drag too:
// otherwise its owner would never learn the value the slider now shows.
void UISlider::cancelTrackingWithEvent(UIEvent* event) { finishDrag(event); }

void UISlider::finishDrag(UIEvent* event)
{
    if (!m_dragging)
        return;
    // Cleared before the event is sent, so an action that ends or cancels tracking again finds no
    // drag and cannot cause a second report.
    m_dragging = false;
    setNeedsDisplay();
    // A continuous slider has already reported its moves. Otherwise only the net change counts:
    // dragging from 0.5 to 0.8 and back to 0.5 sends nothing.
    if (!m_continuous && m_value != m_valueAtDragStart)
        sendActionsForControlEvents(UIControlEventValueChanged, event);
}

bool UISlider::allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const
{
    // A drag of the thumb belongs to the slider, not to an ancestor's pan.
    return !(m_dragging && dynamic_cast<const UIPanGestureRecognizer*>(&recognizer));
}

// Size and drawing

CGSize UISlider::sizeThatFits(CGSize) const
{
    // The width is kept as it is because a slider fits any length; only the height depends on the
    // content.
    return { bounds().size.width, std::max(kDefaultHeight, thumbSize().height) };
}

// A width of -1 is UIKit's mark for no intrinsic metric, leaving the length to the layout.
CGSize UISlider::intrinsicContentSize() const { return { -1, std::max(kDefaultHeight, thumbSize().height) }; }

void UISlider::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    CGRect bounds = this->bounds();
    CGRect track = trackRectForBounds(bounds);
    CGRect thumb = thumbRectForBounds(bounds, track, m_value);
    // The two track parts meet under the thumb's centre, where the thumb covers the seam.
    CGFloat split = CGRectGetMidX(thumb);

    auto drawPart = [&](CGRect part, const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIColor>& tint) {
        if (part.size.width <= 0)
            return;
        // An image replaces the bar even when its size is empty, so such an image leaves this part
        // blank instead of falling back to the tint. Otherwise it keeps its own height and
        // stretches only in width.
        if (image) {
            CGSize size = image->size();
            if (size.width > 0 && size.height > 0)
                image->drawInRect(
                    CGRectMake(part.origin.x, CGRectGetMidY(track) - size.height / 2, part.size.width, size.height));
            return;
        }
        CGRect bar = CGRectMake(part.origin.x, CGRectGetMidY(track) - kTrackHeight / 2, part.size.width, kTrackHeight);
        fillBar(context, bar, tint);
    };
    drawPart(CGRectMake(track.origin.x, track.origin.y, split - track.origin.x, track.size.height),
        currentMinimumTrackImage(), m_minimumTrackTintColor ? m_minimumTrackTintColor : tintColor());
    drawPart(CGRectMake(split, track.origin.y, CGRectGetMaxX(track) - split, track.size.height),
        currentMaximumTrackImage(), m_maximumTrackTintColor ? m_maximumTrackTintColor : defaultMaximumTrackColor());

    if (auto image = currentThumbImage()) {
        if (thumb.size.width > 0 && thumb.size.height > 0)
            image->drawInRect(thumb);
        return;
    }
    // The default thumb: a round knob with a soft shadow and a faint rim.
    CGContextSaveGState(context);
    // The saved state confines the shadow to the knob's fill; without the restore below, the rim
    // would cast one too.
    CGContextSetShadowWithColor(context, CGSizeMake(0, 0), 3, UIColor::colorWithWhite(0, 0.3)->CGColor());
    auto fill = m_thumbTintColor ? m_thumbTintColor : UIColor::whiteColor();
    CGContextSetFillColorWithColor(context, fill->CGColor());
    CGContextFillEllipseInRect(context, CGRectInset(thumb, 0.5, 0.5));
    CGContextRestoreGState(context);
    CGContextSetStrokeColorWithColor(context, UIColor::colorWithWhite(0, 0.08)->CGColor());
    CGContextSetLineWidth(context, 0.5);
    CGContextStrokeEllipseInRect(context, CGRectInset(thumb, 0.5, 0.5));
}

std::string UISlider::description() const
{
    std::ostringstream out;
    CGRect f = frame();
    out << "<UISlider frame = (" << f.origin.x << " " << f.origin.y << "; " << f.size.width << " " << f.size.height
        << "); value = " << m_value << ">";
    return out.str();
}
