/*
 * Plain value types for points, sizes and rectangles in double coordinates, with inline helpers
 * that work on them by value. Edge getters standardise their argument first, so the helpers built
 * on them accept negative sizes. A null rectangle is marked by an infinite origin and means no
 * area at all, whereas an empty one has a real position and a zero side. Intersection yields null
 * when nothing meets, and union treats null as contributing nothing.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

using CGFloat = double;

struct CGPoint {
    CGFloat x { 0 };
    CGFloat y { 0 };
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width { 0 };
    CGFloat height { 0 };
    bool operator==(const CGSize&) const = default;
};

struct CGVector {
    CGFloat dx { 0 };
    CGFloat dy { 0 };
    bool operator==(const CGVector&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

inline constexpr CGPoint CGPointZero {};
inline constexpr CGSize CGSizeZero {};
inline constexpr CGRect CGRectZero {};
// The null rectangle: the result of intersecting rectangles that do not meet.
inline constexpr CGRect CGRectNull {
    { std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity() }, { 0, 0 }
};

inline constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) { return { x, y }; }
inline constexpr CGSize CGSizeMake(CGFloat w, CGFloat h) { return { w, h }; }
inline constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return { { x, y }, { w, h } }; }

// One infinite coordinate of either sign is enough; the size is not looked at.
inline bool CGRectIsNull(const CGRect& r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }

// Rectangles with negative sizes are read as their standardised form, as on the device.
inline CGRect CGRectStandardize(const CGRect& r)
{
    if (CGRectIsNull(r))
        return r;
    CGRect s = r;
    // The origin has to move before the sign flips, because it moves by the negative size: x 10
    // with width -4 becomes x 6 with width 4.
    if (s.size.width < 0) {
        s.origin.x += s.size.width;
        s.size.width = -s.size.width;
    }
    if (s.size.height < 0) {
        s.origin.y += s.size.height;
        s.size.height = -s.size.height;
    }
    return s;
}

inline CGFloat CGRectGetMinX(const CGRect& r) { return CGRectStandardize(r).origin.x; }
inline CGFloat CGRectGetMinY(const CGRect& r) { return CGRectStandardize(r).origin.y; }
inline CGFloat CGRectGetMaxX(const CGRect& r)
{
    auto s = CGRectStandardize(r);
    return s.origin.x + s.size.width;
}
inline CGFloat CGRectGetMaxY(const CGRect& r)
{
    auto s = CGRectStandardize(r);
    return s.origin.y + s.size.height;
}
inline CGFloat CGRectGetMidX(const CGRect& r)
{
    auto s = CGRectStandardize(r);
    return s.origin.x + s.size.width / 2;
}
inline CGFloat CGRectGetMidY(const CGRect& r)
{
    auto s = CGRectStandardize(r);
    return s.origin.y + s.size.height / 2;
}
// A length does not depend on where the origin lies, so the absolute value does without
// standardising.
inline CGFloat CGRectGetWidth(const CGRect& r) { return std::fabs(r.size.width); }
inline CGFloat CGRectGetHeight(const CGRect& r) { return std::fabs(r.size.height); }

inline bool CGRectIsEmpty(const CGRect& r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }

inline bool CGRectContainsPoint(const CGRect& r, CGPoint p)
{
    if (CGRectIsNull(r))
        return false;
    // Left and top edges belong to the rectangle, right and bottom edges do not. Two adjoining
    // rectangles therefore never both claim a point on their shared edge.
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}

inline CGRect CGRectIntersection(const CGRect& a, const CGRect& b)
{
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectNull;
    CGFloat x0 = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
    CGFloat y0 = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat x1 = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat y1 = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // The comparison is strict, so rectangles that only touch give an empty result and not a null
    // one: x ranges 0..10 and 10..20 meet at x 10 with width 0.
    if (x1 < x0 || y1 < y0)
        return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Testing for empty and not just null means that touching edges do not count as intersecting.
inline bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) { return !CGRectIsEmpty(CGRectIntersection(a, b)); }

inline CGRect CGRectUnion(const CGRect& a, const CGRect& b)
{
    // An empty rectangle that is not null still stretches the union: 0,0,10,10 joined with a
    // zero-size one at 20,20 gives 0,0,20,20.
    if (CGRectIsNull(a))
        return CGRectStandardize(b);
    if (CGRectIsNull(b))
        return CGRectStandardize(a);
    CGFloat x0 = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
    CGFloat y0 = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat x1 = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat y1 = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

inline bool CGRectContainsRect(const CGRect& outer, const CGRect& inner)
{
    if (CGRectIsNull(outer) || CGRectIsNull(inner))
        return false;
    // Edges may coincide, so a rectangle contains itself.
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMinY(inner) >= CGRectGetMinY(outer)
        && CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

inline CGRect CGRectInset(const CGRect& r, CGFloat dx, CGFloat dy)
{
    auto s = CGRectStandardize(r);
    s.origin.x += dx;
    s.origin.y += dy;
    s.size.width -= 2 * dx;
    s.size.height -= 2 * dy;
    // An inset may shrink a side to exactly zero but not past it: width 10 with dx 5 leaves width
    // 0, while dx 6 would leave -2 and gives null.
    if (s.size.width < 0 || s.size.height < 0)
        return CGRectNull;
    return s;
}

inline CGRect CGRectOffset(const CGRect& r, CGFloat dx, CGFloat dy)
{
    auto s = CGRectStandardize(r);
    // A finite offset leaves an infinite origin infinite, so null stays null.
    s.origin.x += dx;
    s.origin.y += dy;
    return s;
}

// Smallest rectangle with integral coordinates that contains the source.
inline CGRect CGRectIntegral(const CGRect& r)
{
    if (CGRectIsNull(r))
        return r;
    auto s = CGRectStandardize(r);
    // Both edges are rounded outwards and the size follows from them. With x 1.2 and width 2.5 the
    // edges 1.2 and 3.7 become 1 and 4, so the width is 3.
    CGFloat x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
    CGFloat x1 = std::ceil(s.origin.x + s.size.width), y1 = std::ceil(s.origin.y + s.size.height);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a == b; }
inline bool CGSizeEqualToSize(CGSize a, CGSize b) { return a == b; }
// Compares the area covered, so 10,0,-4,5 equals 6,0,4,5, though operator== tells them apart.
// There is no tolerance for rounding.
inline bool CGRectEqualToRect(const CGRect& a, const CGRect& b) { return CGRectStandardize(a) == CGRectStandardize(b); }
