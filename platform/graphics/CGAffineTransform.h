/*
 * Builds, combines and applies 2-D affine transforms as plain values with no shared state. The
 * Translate, Scale and Rotate helpers build a basic matrix and pass it to CGAffineTransformConcat
 * as the first operand, which makes the new step act before the existing transform. Points use the
 * whole matrix, sizes only its linear part, and rectangles are rebuilt from their four transformed
 * corners.
 */
#pragma once

#include "platform/graphics/CGGeometry.h"

// A 2-D affine transform in the device's row-vector convention:
//   [x' y' 1] = [x y 1] * | a  b  0 |
//                         | c  d  0 |
//                         | tx ty 1 |
// CGAffineTransformConcat(t1, t2) applies t1 first, then t2. The Translate/Scale/Rotate helpers prepend their
// operation: CGAffineTransformRotate(t, a) rotates first and then applies t, as on the device.
struct CGAffineTransform {
    // The defaults form the identity, which is what the empty braces of CGAffineTransformIdentity
    // rely on.
    CGFloat a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };
    bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGAffineTransform CGAffineTransformIdentity {};

inline constexpr CGAffineTransform CGAffineTransformMake(
    CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty)
{
    return { a, b, c, d, tx, ty };
}
inline constexpr CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty)
{
    return { 1, 0, 0, 1, tx, ty };
}
inline constexpr CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return { sx, 0, 0, sy, 0, 0 }; }
inline CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle)
{
    // The angle is in radians, and a positive one turns the x axis toward the y axis: a quarter
    // turn takes (1, 0) to about (0, 1).
    CGFloat s = std::sin(angle), c = std::cos(angle);
    return { c, s, -s, c, 0, 0 };
}

inline constexpr CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    return { t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d, t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
        t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty };
}

inline constexpr CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, CGFloat tx, CGFloat ty)
{
    // With t scaling by 2, a translation of 10 ends up as tx = 20, because the shift happens
    // before the scale. Swapping the operands would leave it at 10.
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
inline constexpr CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, CGFloat sx, CGFloat sy)
{
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, CGFloat angle)
{
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

// The comparison is exact, so a rotation there and back may miss by a rounding error.
inline constexpr bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }
inline constexpr bool CGAffineTransformEqualToTransform(const CGAffineTransform& a, const CGAffineTransform& b)
{
    return a == b;
}

// A singular transform is returned unchanged, as on the device.
inline CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    CGFloat det = t.a * t.d - t.b * t.c;
    // The caller gets no sign of this case and has to check the determinant itself if it matters.
    if (det == 0)
        return t;
    CGFloat a = t.d / det, b = -t.b / det, c = -t.c / det, d = t.a / det;
    // The old translation goes through the inverted linear part and is negated. For scale 2 and tx
    // 10 this gives a = 0.5 and tx = -5, so 2 maps to 14 and back to 2.
    return { a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d) };
}

inline constexpr CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t)
{
    return { t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty };
}
inline constexpr CGSize CGSizeApplyAffineTransform(CGSize s, const CGAffineTransform& t)
{
    // Translation is left out since a size has no position. A mirroring transform can make the
    // result negative.
    return { t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height };
}

// The bounding box of the transformed rectangle.
inline CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t)
{
    if (CGRectIsNull(r))
        return r;
    auto s = CGRectStandardize(r);
    CGPoint p[4] = { CGPointApplyAffineTransform(s.origin, t),
        CGPointApplyAffineTransform({ s.origin.x + s.size.width, s.origin.y }, t),
        CGPointApplyAffineTransform({ s.origin.x, s.origin.y + s.size.height }, t),
        CGPointApplyAffineTransform({ s.origin.x + s.size.width, s.origin.y + s.size.height }, t) };
    // Rotation can put any corner at an extreme, so all four count. A 2 by 1 rectangle at the
    // origin, turned a quarter, spans x from -1 to 0 and y from 0 to 2.
    CGFloat x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
