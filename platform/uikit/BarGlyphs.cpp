/*
 * Draws the bar button symbols with vector paths and keeps the finished images. A request picks a
 * painter for the item, looks in the shared cache under its lock, and on a miss runs the painter
 * inside a temporary image context. Painters rely on the pen that drawGlyph sets up and use a
 * coordinate system with its origin at the top left and y growing downwards.
 */
#include "platform/uikit/BarGlyphs.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace qv {

namespace {

// The painters' coordinates are written for this 22 by 22 box, with 11 as its middle; they don't
// scale if this value changes.
constexpr CGFloat kGlyphSize = 22;

// Sets up a black, round-ended pen before calling the painter, so a painter can still override
// parts of it, as the back chevron does with its line width.
std::shared_ptr<UIImage> drawGlyph(CGSize size, const std::function<void(const CGContextRef&)>& draw)
{
    // False keeps the background clear, and a scale of 0 means the scale of the screen.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    auto context = UIGraphicsGetCurrentContext();
    if (context) {
        CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
        CGContextSetLineWidth(context, 1.5);
        CGContextSetLineCap(context, CGLineCap::Round);
        CGContextSetLineJoin(context, CGLineJoin::Round);
        draw(context);
    }
    // The image has to be taken before the context is ended, because afterwards this context is no
    // longer the current one.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Starts a path of its own and strokes it at once, so it must not be called while a painter is
// still building another path.
void line(const CGContextRef& c, CGFloat x0, CGFloat y0, CGFloat x1, CGFloat y1)
{
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, x0, y0);
    CGContextAddLineToPoint(c, x1, y1);
    CGContextStrokePath(c);
}

void drawCompose(const CGContextRef& c)
{
    // A sheet open at its top right, and a pen across that corner.
    CGContextBeginPath(c);
    // The outline runs from (12, 4) around to (18, 10) and is not closed, which leaves the top
    // right corner free for the pen.
    CGContextMoveToPoint(c, 12, 4);
    CGContextAddLineToPoint(c, 3, 4);
    CGContextAddLineToPoint(c, 3, 19);
    CGContextAddLineToPoint(c, 18, 19);
    CGContextAddLineToPoint(c, 18, 10);
    CGContextStrokePath(c);
    line(c, 9, 13, 20, 2);
}

void drawAction(const CGContextRef& c)
{
    // A tray open at the top with an arrow rising out of it.
    CGContextBeginPath(c);
    // The rim stops at x = 8 and resumes at x = 14, leaving a gap of 6 for the arrow's stem at x =
    // 11.
    CGContextMoveToPoint(c, 8, 8);
    CGContextAddLineToPoint(c, 4, 8);
    CGContextAddLineToPoint(c, 4, 21);
    CGContextAddLineToPoint(c, 18, 21);
    CGContextAddLineToPoint(c, 18, 8);
    CGContextAddLineToPoint(c, 14, 8);
    CGContextStrokePath(c);
    line(c, 11, 1, 11, 14);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, 7, 5);
    CGContextAddLineToPoint(c, 11, 1);
    CGContextAddLineToPoint(c, 15, 5);
    CGContextStrokePath(c);
}

void drawRefresh(const CGContextRef& c)
{
    // Most of a circle with an arrowhead at its open end.
    CGContextBeginPath(c);
    // Angles start at the right and grow clockwise on screen, so -M_PI_2 is the top. The arc
    // begins 0.5 radians past the top and stops 0.3 before it, leaving a gap of 0.8, about 46
    // degrees, for the arrowhead.
    CGContextAddArc(c, 11, 12, 7.5, -M_PI_2 + 0.5, -M_PI_2 + 2 * M_PI - 0.3, 0);
    CGContextStrokePath(c);
    CGContextBeginPath(c);
    // The tip at (15, 4.5) lies on the level of the circle's top, 12 - 7.5 = 4.5, and points
    // across the gap towards the arc's start.
    CGContextMoveToPoint(c, 10, 1);
    CGContextAddLineToPoint(c, 15, 4.5);
    CGContextAddLineToPoint(c, 10, 8);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void drawAdd(const CGContextRef& c)
{
    line(c, 11, 3, 11, 19);
    line(c, 3, 11, 19, 11);
}

void drawStop(const CGContextRef& c)
{
    line(c, 4, 4, 18, 18);
    line(c, 18, 4, 4, 18);
}

void drawSearch(const CGContextRef& c)
{
    CGContextStrokeEllipseInRect(c, CGRectMake(3, 3, 11, 11));
    // The lens has its centre at 8.5 and a radius of 5.5, so its edge on the diagonal is at about
    // 12.4, where the handle takes over.
    line(c, 12.5, 12.5, 19, 19);
}

void drawTrash(const CGContextRef& c)
{
    // The lid reaches 2 points beyond the body on both sides, and the small handle stands on it,
    // centred on x = 11.
    line(c, 3, 5, 19, 5);
    CGContextStrokeRect(c, CGRectMake(5, 5, 12, 15));
    CGContextStrokeRect(c, CGRectMake(8.5, 2, 5, 3));
}

void drawReply(const CGContextRef& c)
{
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, 9, 4);
    CGContextAddLineToPoint(c, 2, 11);
    CGContextAddLineToPoint(c, 9, 18);
    CGContextStrokePath(c);
    CGContextBeginPath(c);
    // The shaft starts at the arrow's tip and bends down to the right; as a separate path it
    // leaves the head an open angle.
    CGContextMoveToPoint(c, 2, 11);
    CGContextAddCurveToPoint(c, 12, 11, 19, 12, 20, 19);
    CGContextStrokePath(c);
}

void drawCamera(const CGContextRef& c)
{
    CGContextStrokeRect(c, CGRectMake(2, 6, 18, 13));
    // The circle's centre, (11, 12.5), is also the centre of the body below the viewfinder.
    CGContextStrokeEllipseInRect(c, CGRectMake(7, 8.5, 8, 8));
    CGContextStrokeRect(c, CGRectMake(7, 3, 8, 3));
}

void drawPlay(const CGContextRef& c)
{
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, 5, 3);
    CGContextAddLineToPoint(c, 19, 11);
    CGContextAddLineToPoint(c, 5, 19);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void drawPause(const CGContextRef& c)
{
    // Both bars are 4 wide with a gap of 4 between them, which leaves 5 free at either side of the
    // 22 points.
    CGContextFillRect(c, CGRectMake(5, 3, 4, 16));
    CGContextFillRect(c, CGRectMake(13, 3, 4, 16));
}

void drawBookmarks(const CGContextRef& c)
{
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, 5, 2);
    CGContextAddLineToPoint(c, 17, 2);
    CGContextAddLineToPoint(c, 17, 20);
    // This point lies 5 above the two lower corners and cuts the notch into the ribbon's end.
    CGContextAddLineToPoint(c, 11, 15);
    CGContextAddLineToPoint(c, 5, 20);
    CGContextClosePath(c);
    CGContextStrokePath(c);
}

void drawOrganize(const CGContextRef& c)
{
    CGContextStrokeRect(c, CGRectMake(2, 7, 18, 13));
    line(c, 4, 4, 18, 4);
}

void drawSkip(const CGContextRef& c, bool forward)
{
    // Two triangles, 9 wide and 9 apart, cover x = 2 to 20, so the tip of one touches the base of
    // the other. The backward form mirrors the same spans.
    for (CGFloat offset : { 0.0, 9.0 }) {
        CGContextBeginPath(c);
        if (forward) {
            CGContextMoveToPoint(c, 2 + offset, 5);
            CGContextAddLineToPoint(c, 11 + offset, 11);
            CGContextAddLineToPoint(c, 2 + offset, 17);
        } else {
            CGContextMoveToPoint(c, 11 + offset, 5);
            CGContextAddLineToPoint(c, 2 + offset, 11);
            CGContextAddLineToPoint(c, 11 + offset, 17);
        }
        CGContextClosePath(c);
        CGContextFillPath(c);
    }
}

// Returns an empty function for items without a glyph, which barGlyphImage tests for. A new glyph
// needs a case here as well as its painter.
std::function<void(const CGContextRef&)> painterFor(UIBarButtonSystemItem item)
{
    switch (item) {
    case UIBarButtonSystemItem::Compose:
        return drawCompose;
    case UIBarButtonSystemItem::Action:
        return drawAction;
    case UIBarButtonSystemItem::Refresh:
        return drawRefresh;
    case UIBarButtonSystemItem::Add:
        return drawAdd;
    case UIBarButtonSystemItem::Stop:
        return drawStop;
    case UIBarButtonSystemItem::Search:
        return drawSearch;
    case UIBarButtonSystemItem::Trash:
        return drawTrash;
    case UIBarButtonSystemItem::Reply:
        return drawReply;
    case UIBarButtonSystemItem::Camera:
        return drawCamera;
    case UIBarButtonSystemItem::Play:
        return drawPlay;
    case UIBarButtonSystemItem::Pause:
        return drawPause;
    case UIBarButtonSystemItem::Bookmarks:
        return drawBookmarks;
    case UIBarButtonSystemItem::Organize:
        return drawOrganize;
    case UIBarButtonSystemItem::Rewind:
        return [](const CGContextRef& c) { drawSkip(c, false); };
    case UIBarButtonSystemItem::FastForward:
        return [](const CGContextRef& c) { drawSkip(c, true); };
    default:
        return {};
    }
}

// The mutex guards both the map and the chevron, so hold it for any access to either.
struct CachedGlyphs {
    std::mutex mutex;
    std::map<UIBarButtonSystemItem, std::shared_ptr<UIImage>> items;
    std::shared_ptr<UIImage> backChevron;
};

CachedGlyphs& cachedGlyphs() { return PlatformContext::shared().service<CachedGlyphs>(PlatformService::BarGlyphs); }

} // namespace

std::shared_ptr<UIImage> barGlyphImage(UIBarButtonSystemItem item)
{
    auto painter = painterFor(item);
    // Leaving before the cache is touched keeps items without a glyph out of the map.
    if (!painter)
        return nullptr;
    // Glyphs are drawn once per item and process; the screen scale is fixed while a process runs its UI.
    auto& glyphs = cachedGlyphs();
    // Held while drawing too, so two threads asking for the same glyph can't both draw it. A
    // painter must therefore not call back into these functions: the mutex is not recursive.
    std::lock_guard lock(glyphs.mutex);
    // The reference points into the map, so the assignment below fills the cache. If drawing gave
    // no image, the null entry makes the next call try again.
    auto& image = glyphs.items[item];
    if (!image)
        image = drawGlyph(CGSizeMake(kGlyphSize, kGlyphSize), painter);
    return image;
}

std::shared_ptr<UIImage> backChevronImage()
{
    auto& glyphs = cachedGlyphs();
    std::lock_guard lock(glyphs.mutex);
    auto& image = glyphs.backChevron;
    if (!image) {
        // Narrower than the other glyphs but just as tall. The point at (2, 11) is halfway between
        // the ends at y = 2 and y = 20, and the inset of 2 leaves room for half of the 2.5 line.
        image = drawGlyph(CGSizeMake(13, 22), [](const CGContextRef& c) {
            CGContextSetLineWidth(c, 2.5);
            CGContextBeginPath(c);
            CGContextMoveToPoint(c, 11, 2);
            CGContextAddLineToPoint(c, 2, 11);
            CGContextAddLineToPoint(c, 11, 20);
            CGContextStrokePath(c);
        });
    }
    return image;
}

} // namespace qv
