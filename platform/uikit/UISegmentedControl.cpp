/*
 * Lays a row of titles or images side by side across the bounds, tracks a finger over them and
 * reports the one it is lifted from. Hit testing and drawing both take their geometry from
 * rectForSegmentAtIndex, which adds up the widths from segmentWidths, so what is pressed matches
 * what is painted. Two indices drive the look: the tracked one follows the finger and is cleared
 * when tracking ends, while the selected one persists. Only the end of a touch sends
 * UIControlEventValueChanged; selecting, inserting or removing from code just updates the state
 * and asks for a redraw.
 */
#include "platform/uikit/UISegmentedControl.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/text/NSStringDrawing.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/ControlShapes.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace {

constexpr CGFloat kFontSize = 13;
// Added to the width of the widest item, image or title, when the control sizes itself.
constexpr CGFloat kTitlePadding = 20;
constexpr CGFloat kBorderWidth = 1;
constexpr CGFloat kCornerRadius = 4;

// Measuring and drawing share these attributes, so a measured title matches the drawn one.
// Measuring passes a null colour because colour has no effect on size.
TextAttributes titleAttributes(std::shared_ptr<UIColor> color)
{
    TextAttributes attributes;
    attributes.font = UIFont::systemFontOfSize(kFontSize);
    attributes.foregroundColor = std::move(color);
    attributes.alignment = NSTextAlignment::Center;
    attributes.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    return attributes;
}

// A segment without an image measures as zero, which also makes drawing skip it.
CGSize itemSize(const UISegmentedControl::Item& item)
{
    if (auto* title = std::get_if<std::string>(&item))
        return sizeWithAttributes(*title, titleAttributes(nullptr));
    auto& image = std::get<std::shared_ptr<UIImage>>(item);
    return image ? image->size() : CGSizeZero;
}

} // namespace

UISegmentedControl::UISegmentedControl()
    : UISegmentedControl(CGRectZero)
{
}

UISegmentedControl::UISegmentedControl(CGRect frame)
    : UIControl(frame)
{
    setBackgroundColor(UIColor::clearColor());
}

// The segments must be in place before the frame is set, since the size is computed from them.
UISegmentedControl::UISegmentedControl(const std::vector<Item>& items)
    : UISegmentedControl(CGRectZero)
{
    for (auto& item : items)
        m_segments.push_back({ item });
    setFrame(CGRect { CGPointZero, sizeThatFits(CGSizeZero) });
}

// Segments

void UISegmentedControl::insertSegment(Item item, size_t index)
{
    // An index past the end appends: 9 with three segments becomes 3. With segment 1 selected, an
    // insert at 0 or 1 moves the selection to 2, while an insert at 2 leaves it at 1.
    index = std::min(index, m_segments.size());
    m_segments.insert(m_segments.begin() + std::ptrdiff_t(index), Segment { std::move(item) });
    // The selection stays on the same segment.
    if (m_selectedIndex != UISegmentedControlNoSegment && long(index) <= m_selectedIndex)
        ++m_selectedIndex;
    setNeedsDisplay();
}

// The unnamed flag is ignored here and in the image and removal variants: the change takes effect
// at once.
void UISegmentedControl::insertSegmentWithTitle(const std::string& title, size_t index, bool)
{
    insertSegment(title, index);
}

void UISegmentedControl::insertSegmentWithImage(std::shared_ptr<UIImage> image, size_t index, bool)
{
    insertSegment(std::move(image), index);
}

void UISegmentedControl::removeSegmentAtIndex(size_t index, bool)
{
    if (index >= m_segments.size())
        return;
    m_segments.erase(m_segments.begin() + std::ptrdiff_t(index));
    // Removing the selected segment clears the selection instead of passing it to a neighbour.
    // With 2 selected, removing 0 leaves 1 selected. The no-segment value is negative, so neither
    // branch touches it.
    if (m_selectedIndex == long(index))
        m_selectedIndex = UISegmentedControlNoSegment;
    else if (m_selectedIndex > long(index))
        --m_selectedIndex;
    setNeedsDisplay();
}

void UISegmentedControl::removeAllSegments()
{
    m_segments.clear();
    m_selectedIndex = UISegmentedControlNoSegment;
    setNeedsDisplay();
}

void UISegmentedControl::setTitle(const std::string& title, size_t index)
{
    if (index >= m_segments.size())
        return;
    // A segment holds either a title or an image, so this replaces an image too. Its width and
    // enabled state stay.
    m_segments[index].item = title;
    setNeedsDisplay();
}

std::string UISegmentedControl::titleForSegmentAtIndex(size_t index) const
{
    if (index >= m_segments.size())
        return {};
    auto* title = std::get_if<std::string>(&m_segments[index].item);
    return title ? *title : std::string {};
}

void UISegmentedControl::setImage(std::shared_ptr<UIImage> image, size_t index)
{
    if (index >= m_segments.size())
        return;
    m_segments[index].item = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<UIImage> UISegmentedControl::imageForSegmentAtIndex(size_t index) const
{
    if (index >= m_segments.size())
        return nullptr;
    auto* image = std::get_if<std::shared_ptr<UIImage>>(&m_segments[index].item);
    return image ? *image : nullptr;
}

void UISegmentedControl::setWidth(CGFloat width, size_t index)
{
    if (index >= m_segments.size() || !std::isfinite(width))
        return;
    // Zero marks a flexible segment that shares the leftover space, so a negative width means
    // flexible as well. Non-finite values are turned away above because they would spoil the sums
    // that place the other segments.
    m_segments[index].width = std::max<CGFloat>(width, 0);
    setNeedsDisplay();
}

CGFloat UISegmentedControl::widthForSegmentAtIndex(size_t index) const
{
    return index < m_segments.size() ? m_segments[index].width : 0;
}

void UISegmentedControl::setEnabled(bool enabled, size_t index)
{
    if (index >= m_segments.size())
        return;
    m_segments[index].enabled = enabled;
    setNeedsDisplay();
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(size_t index) const
{
    return index < m_segments.size() && m_segments[index].enabled;
}

void UISegmentedControl::setSelectedSegmentIndex(long index)
{
    // The no-segment value passes this test and clears the selection. A disabled segment can be
    // selected from code, though not by touch.
    if (index < UISegmentedControlNoSegment || index >= long(m_segments.size()))
        return;
    m_selectedIndex = index;
    setNeedsDisplay();
}

void UISegmentedControl::setMomentary(bool momentary)
{
    m_momentary = momentary;
    setNeedsDisplay();
}

// Geometry

std::vector<CGFloat> UISegmentedControl::segmentWidths() const
{
    std::vector<CGFloat> widths;
    CGFloat fixed = 0;
    size_t flexible = 0;
    for (auto& segment : m_segments) {
        fixed += segment.width;
        flexible += segment.width > 0 ? 0 : 1;
    }
    // Fixed widths come first and flexible segments split the rest evenly: with bounds 300 wide
    // and widths 60, 0, 0, the share is 240 / 2 = 120. If the fixed widths use up the bounds,
    // flexible segments get 0; if there are none, leftover space stays empty.
    CGFloat share = flexible ? std::max<CGFloat>(0, bounds().size.width - fixed) / CGFloat(flexible) : 0;
    for (auto& segment : m_segments)
        widths.push_back(segment.width > 0 ? segment.width : share);
    return widths;
}

CGRect UISegmentedControl::rectForSegmentAtIndex(size_t index) const
{
    auto widths = segmentWidths();
    if (index >= widths.size())
        return CGRectZero;
    CGRect bounds = this->bounds();
    // Starts at the bounds origin, as touch locations are in the same coordinates. For widths 60,
    // 120, 120 and origin 0, segment 2 starts at 180.
    CGFloat x = bounds.origin.x;
    for (size_t i = 0; i < index; ++i)
        x += widths[i];
    return CGRectMake(x, bounds.origin.y, widths[index], bounds.size.height);
}

long UISegmentedControl::segmentIndexAtPoint(CGPoint point) const
{
    CGRect bounds = this->bounds();
    if (point.y < CGRectGetMinY(bounds) || point.y >= CGRectGetMaxY(bounds))
        return UISegmentedControlNoSegment;
    for (size_t i = 0; i < m_segments.size(); ++i)
        if (CGRectContainsPoint(rectForSegmentAtIndex(i), point))
            return long(i);
    return UISegmentedControlNoSegment;
}

// Tracking

bool UISegmentedControl::beginTrackingWithTouch(UITouch& touch, UIEvent*)
{
    long index = segmentIndexAtPoint(touch.locationInView(this));
    m_trackedIndex = index >= 0 && m_segments[size_t(index)].enabled ? index : UISegmentedControlNoSegment;
    setNeedsDisplay();
    // Tracking goes on even when the touch starts on a disabled segment or outside them, so the
    // finger can still slide onto an enabled one.
    return true;
}

bool UISegmentedControl::continueTrackingWithTouch(UITouch& touch, UIEvent*)
{
    long index = segmentIndexAtPoint(touch.locationInView(this));
    long tracked = index >= 0 && m_segments[size_t(index)].enabled ? index : UISegmentedControlNoSegment;
    // Redraws only when the finger crosses into another segment, not on every move.
    if (tracked != m_trackedIndex) {
        m_trackedIndex = tracked;
        setNeedsDisplay();
    }
    return true;
}

void UISegmentedControl::endTrackingWithTouch(UITouch* touch, UIEvent* event)
{
    // Takes in the final position first; without a touch, the last tracked segment counts.
    if (touch)
        continueTrackingWithTouch(*touch, event);
    // The pressed state is cleared before the action goes out, so handlers that change the control
    // don't find a segment still tracked.
    long index = std::exchange(m_trackedIndex, UISegmentedControlNoSegment);
    setNeedsDisplay();
    // Tapping the selected segment again reports nothing, except in momentary mode, where each tap
    // counts.
    if (index == UISegmentedControlNoSegment || (!m_momentary && index == m_selectedIndex))
        return;
    // Stored before sending, in momentary mode too, so a handler can read which segment was
    // tapped; drawing ignores it in that mode.
    m_selectedIndex = index;
    sendActionsForControlEvents(UIControlEventValueChanged, event);
}

void UISegmentedControl::cancelTrackingWithEvent(UIEvent*)
{
    m_trackedIndex = UISegmentedControlNoSegment;
    setNeedsDisplay();
}

// Refuses single taps with one finger, which would compete with choosing a segment. Other
// recognisers, such as double taps, may begin.
bool UISegmentedControl::allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const
{
    auto* tap = dynamic_cast<const UITapGestureRecognizer*>(&recognizer);
    return !(tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1);
}

// Size and drawing

CGSize UISegmentedControl::sizeThatFits(CGSize) const
{
    CGFloat widest = 0;
    CGFloat fixed = 0;
    size_t flexible = 0;
    for (auto& segment : m_segments) {
        if (segment.width > 0) {
            fixed += segment.width;
            continue;
        }
        ++flexible;
        widest = std::max(widest, itemSize(segment.item).width + kTitlePadding);
    }
    // Flexible segments get equal shares when laid out, so each is counted at the widest one's
    // size. A fixed 50 plus two titles 30 and 41.3 wide gives 50 + 2 × 61.3 = 172.6, rounded up to
    // 173.
    return { std::ceil(fixed + widest * CGFloat(flexible)), kDefaultHeight };
}

void UISegmentedControl::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context || m_segments.empty())
        return;
    auto tint = tintColor();
    if (!isEnabled())
        tint = tint->colorWithAlphaComponent(0.4);
    // A stroke is centred on its path, so insetting by half its width keeps the border inside the
    // bounds. Bounds too small for the inset give a null rectangle, and nothing is drawn.
    CGRect outline = CGRectInset(bounds(), kBorderWidth / 2, kBorderWidth / 2);
    if (CGRectIsNull(outline))
        return;
    // Selected (or pressed) segments fill with the tint, clipped to the rounded outline.
    CGContextSaveGState(context);
    qv::addRoundedRectPath(context, outline, kCornerRadius);
    CGContextClip(context);
    for (size_t i = 0; i < m_segments.size(); ++i) {
        bool selected = !m_momentary && long(i) == m_selectedIndex;
        bool pressed = long(i) == m_trackedIndex;
        if (!selected && !pressed)
            continue;
        auto fill = selected ? tint : tint->colorWithAlphaComponent(0.2);
        CGContextSetFillColorWithColor(context, fill->CGColor());
        CGContextFillRect(context, rectForSegmentAtIndex(i));
    }
    // Lifts the clip, which would otherwise cut off the outer half of the border. Clipping also
    // used up the path, so the outline is added again below.
    CGContextRestoreGState(context);

    CGContextSetStrokeColorWithColor(context, tint->CGColor());
    CGContextSetLineWidth(context, kBorderWidth);
    qv::addRoundedRectPath(context, outline, kCornerRadius);
    CGContextStrokePath(context);
    // Starts at 1 because separators stand only between segments, centred on the shared edge: an
    // edge at 180 is painted from 179.5 to 180.5.
    for (size_t i = 1; i < m_segments.size(); ++i) {
        CGFloat x = rectForSegmentAtIndex(i).origin.x;
        CGContextSetFillColorWithColor(context, tint->CGColor());
        CGContextFillRect(
            context, CGRectMake(x - kBorderWidth / 2, outline.origin.y, kBorderWidth, outline.size.height));
    }

    for (size_t i = 0; i < m_segments.size(); ++i) {
        CGRect rect = rectForSegmentAtIndex(i);
        bool selected = !m_momentary && long(i) == m_selectedIndex;
        auto color = selected ? UIColor::whiteColor() : tint;
        if (!m_segments[i].enabled)
            color = color->colorWithAlphaComponent(0.4);
        CGSize size = itemSize(m_segments[i].item);
        if (auto* title = std::get_if<std::string>(&m_segments[i].item)) {
            // Leaves 4 points on each side, so a 100-point segment gives its title 92; longer
            // titles are truncated at the tail.
            CGRect textRect = CGRectMake(rect.origin.x + 4, CGRectGetMidY(rect) - size.height / 2,
                std::max<CGFloat>(rect.size.width - 8, 0), size.height);
            drawInRect(context, *title, textRect, titleAttributes(color));
        } else if (auto image = imageForSegmentAtIndex(i); image && size.width > 0 && size.height > 0) {
            image->drawInRect(CGRectMake(
                CGRectGetMidX(rect) - size.width / 2, CGRectGetMidY(rect) - size.height / 2, size.width, size.height));
        }
    }
}

std::string UISegmentedControl::description() const
{
    std::ostringstream out;
    CGRect f = frame();
    out << "<UISegmentedControl frame = (" << f.origin.x << " " << f.origin.y << "; " << f.size.width << " "
        << f.size.height << "); segments = " << m_segments.size() << "; selected = " << m_selectedIndex << ">";
    return out.str();
}
