/*
 * Records shapes as a list of move, line, curve and close elements and answers questions about
 * them: bounds, containment and equality. Matrices are applied as points are added, so the stored
 * points are already transformed. Rectangles, arcs, ellipses and rounded rectangles are broken
 * down into the primitive appends (moveTo, lineTo, curveTo, close), which keep the current point
 * and the subpath start in step with the list. The free functions check for a null path and
 * forward to these methods. Containment is left to cairo, by replaying the elements into a cairo
 * context.
 */
#include "platform/graphics/CGPath.h"

#include "platform/graphics/CGContext.h"
#include "platform/graphics/internal/CairoContext.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace {

constexpr CGFloat kTwoPi = 2 * std::numbers::pi;

// A null matrix means the identity, so callers can pass their optional m straight through.
CGPoint apply(const CGAffineTransform* m, CGPoint p) { return m ? CGPointApplyAffineTransform(p, *m) : p; }

// Signed angle to travel from start to end: 0 to 2π when counterclockwise, -2π to 0 when
// clockwise. A difference in the other direction is wrapped: 0 to -π/2 counterclockwise gives
// 3π/2, and 0 to π/2 clockwise gives -3π/2. Non-finite angles give 0.
CGFloat arcSweep(CGFloat startAngle, CGFloat endAngle, bool clockwise)
{
    CGFloat delta = endAngle - startAngle;
    if (!std::isfinite(delta))
        return 0;
    if (!clockwise) {
        // Tested before fmod, which would turn a difference of exactly 2π into 0 and lose the full
        // circle addEllipse asks for.
        if (delta >= kTwoPi)
            return kTwoPi;
        delta = std::fmod(delta, kTwoPi);
        return delta < 0 ? delta + kTwoPi : delta;
    }
    if (delta <= -kTwoPi)
        return -kTwoPi;
    delta = std::fmod(delta, kTwoPi);
    return delta > 0 ? delta - kTwoPi : delta;
}

void boxAdd(CGFloat& x0, CGFloat& y0, CGFloat& x1, CGFloat& y1, CGPoint p)
{
    // std::min and std::max return their first argument when a comparison with NaN fails, so with
    // this argument order a NaN coordinate leaves the box as it was.
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
}

// Parameters in (0, 1) where one coordinate of a cubic with these control values has zero slope.
int cubicExtrema(CGFloat p0, CGFloat p1, CGFloat p2, CGFloat p3, CGFloat t[2])
{
    // A third of the cubic's derivative, as a·t² + b·t + c. For the values 0, 1, 1, 0 this gives a
    // = 0, b = -2, c = 1, so t = 0.5, where the curve reaches 0.75 although its control values
    // reach 1.
    CGFloat a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    int n = 0;
    auto keep = [&](CGFloat v) {
        // The ends are left out because the caller's box already holds both end points. At most
        // two values are kept, which is what t has room for.
        if (v > 0 && v < 1)
            t[n++] = v;
    };
    // With a near 0 the quadratic formula would divide by almost nothing. The slope is then
    // linear, or constant when b is near 0 too, and a constant slope has no crossing to report.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            keep(-c / b);
        return n;
    }
    CGFloat disc = b * b - 4 * a * c;
    // No real root: the coordinate runs one way along the whole curve.
    if (disc < 0)
        return 0;
    CGFloat s = std::sqrt(disc);
    keep((-b + s) / (2 * a));
    keep((-b - s) / (2 * a));
    return n;
}

CGPoint cubicAt(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, CGFloat t)
{
    CGFloat u = 1 - t;
    CGFloat a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return { a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y };
}

} // namespace

void CGPath::moveTo(CGPoint p)
{
    // Consecutive moves collapse into one, as on the device.
    if (!m_elements.empty() && m_elements.back().type == CGPathElementType::MoveToPoint)
        m_elements.back().points[0] = p;
    else
        m_elements.push_back({ CGPathElementType::MoveToPoint, { p } });
    // The subpath start is kept apart from the current point because close() has to return to it
    // after lines and curves have moved on.
    m_current = m_subpathStart = p;
    m_hasCurrent = true;
}

void CGPath::lineTo(CGPoint p)
{
    // Without a current point the line starts where it ends: a move and a zero-length line, never
    // a segment with no start.
    if (!m_hasCurrent)
        moveTo(p);
    m_elements.push_back({ CGPathElementType::AddLineToPoint, { p } });
    m_current = p;
}

void CGPath::quadTo(CGPoint control, CGPoint p)
{
    if (!m_hasCurrent)
        moveTo(control);
    m_elements.push_back({ CGPathElementType::AddQuadCurveToPoint, { control, p } });
    m_current = p;
}

void CGPath::curveTo(CGPoint control1, CGPoint control2, CGPoint p)
{
    // The first control point stands in for the missing start, the same choice cairo_curve_to
    // makes.
    if (!m_hasCurrent)
        moveTo(control1);
    m_elements.push_back({ CGPathElementType::AddCurveToPoint, { control1, control2, p } });
    m_current = p;
}

void CGPath::close()
{
    // A second close in a row, or a close before anything was added, leaves the list unchanged.
    if (!m_hasCurrent || m_elements.empty() || m_elements.back().type == CGPathElementType::CloseSubpath)
        return;
    m_elements.push_back({ CGPathElementType::CloseSubpath, {} });
    // m_hasCurrent stays true, so a line added next starts from this point without a move of its
    // own.
    m_current = m_subpathStart;
}

// Appends a circular arc as cubics of at most a quarter turn each. Transforming only the control
// points is enough, since an affine map of a Bézier curve is the curve of the mapped points. An
// existing current point is joined to the arc's start by a straight line; otherwise the arc begins
// a subpath.
void CGPath::arc(
    CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise, const CGAffineTransform* m)
{
    if (!std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y))
        return;
    radius = std::fabs(radius);
    CGFloat sweep = arcSweep(startAngle, endAngle, clockwise);
    auto at = [&](CGFloat a) { return CGPoint { center.x + radius * std::cos(a), center.y + radius * std::sin(a) }; };
    CGPoint start = apply(m, at(startAngle));
    if (m_hasCurrent)
        lineTo(start);
    else
        moveTo(start);
    // The 1e-9 keeps rounding from adding a piece: a ratio of 4.0000000001 still gives 4. At least
    // one segment keeps the division below defined when the sweep is 0.
    int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    CGFloat step = sweep / segments;
    // Distance of the control points along the tangents; for a quarter turn about 0.5523 x radius.
    // A clockwise sweep makes step and so k negative, which turns both tangents round without a
    // separate case.
    CGFloat k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    CGFloat a0 = startAngle;
    for (int i = 0; i < segments; ++i) {
        CGFloat a1 = a0 + step;
        CGPoint p0 = at(a0), p3 = at(a1);
        CGPoint c1 { p0.x - k * std::sin(a0), p0.y + k * std::cos(a0) };
        CGPoint c2 { p3.x + k * std::sin(a1), p3.y - k * std::cos(a1) };
        // An empty sweep leaves just the start point.
        if (sweep != 0)
            curveTo(apply(m, c1), apply(m, c2), apply(m, p3));
        a0 = a1;
    }
}

// Rounds the corner at p1 with a line to the first tangent point and an arc to the second. From
// (0,0) with p1 (10,0), p2 (10,10) and radius 5, the tangent points are (5,0) and (10,5) and the
// centre is (5,5). p2 only gives a direction; the path does not go on to it.
void CGPath::arcToPoint(CGPoint p1, CGPoint p2, CGFloat radius, const CGAffineTransform* m)
{
    // Geometry is done in the path's untransformed space, so the current point is taken back through m.
    if (!m_hasCurrent) {
        moveTo(apply(m, p1));
        return;
    }
    CGPoint p0 = m_current;
    if (m) {
        auto inv = CGAffineTransformInvert(*m);
        p0 = CGPointApplyAffineTransform(p0, inv);
    }
    CGFloat v1x = p0.x - p1.x, v1y = p0.y - p1.y, v2x = p2.x - p1.x, v2y = p2.y - p1.y;
    CGFloat l1 = std::hypot(v1x, v1y), l2 = std::hypot(v2x, v2y);
    CGFloat cross = v1x * v2y - v1y * v2x;
    // There is no corner to round when a leg has no length, both legs lie on one line or the
    // radius is not positive and finite. Comparing the cross product with l1 * l2 puts the limit
    // on the sine of the angle, whatever the scale. Writing !(radius > 0) catches NaN as well.
    if (!(radius > 0) || l1 == 0 || l2 == 0 || std::fabs(cross) < 1e-12 * l1 * l2 || !std::isfinite(radius)) {
        lineTo(apply(m, p1));
        return;
    }
    v1x /= l1, v1y /= l1, v2x /= l2, v2y /= l2;
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos gives
    // NaN.
    CGFloat cosTheta = std::clamp(v1x * v2x + v1y * v2y, -1.0, 1.0);
    CGFloat theta = std::acos(cosTheta);
    // dist runs from p1 along each leg to its tangent point, h further down from p1 along the
    // bisector to the centre. Neither is limited by the leg lengths, so a large radius puts the
    // tangent points beyond p0 or p2.
    CGFloat dist = radius / std::tan(theta / 2);
    CGPoint t1 { p1.x + v1x * dist, p1.y + v1y * dist };
    CGPoint t2 { p1.x + v2x * dist, p1.y + v2y * dist };
    CGFloat bx = v1x + v2x, by = v1y + v2y, bl = std::hypot(bx, by);
    CGFloat h = radius / std::sin(theta / 2);
    CGPoint c { p1.x + bx / bl * h, p1.y + by / bl * h };
    CGFloat a0 = std::atan2(t1.y - c.y, t1.x - c.x), a1 = std::atan2(t2.y - c.y, t2.x - c.x);
    lineTo(apply(m, t1));
    // The short way round: counterclockwise (increasing angle) when the turn at p1 is to the right.
    arc(c, radius, a0, a1, cross > 0, m);
}

void CGPath::addRect(CGRect rect, const CGAffineTransform* m)
{
    // Negative sizes are turned round first: origin (10,10) with size (-4,-6) becomes (6,4) with 4
    // x 6, so the corners follow in the same order whatever the signs.
    auto r = CGRectStandardize(rect);
    if (CGRectIsNull(r))
        return;
    CGFloat x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    moveTo(apply(m, { x0, y0 }));
    lineTo(apply(m, { x1, y0 }));
    lineTo(apply(m, { x1, y1 }));
    lineTo(apply(m, { x0, y1 }));
    close();
}

void CGPath::addEllipse(CGRect rect, const CGAffineTransform* m)
{
    auto r = CGRectStandardize(rect);
    if (CGRectIsNull(r))
        return;
    CGFloat cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
    CGFloat rx = r.size.width / 2, ry = r.size.height / 2;
    // A unit circle scaled into the rectangle, starting at the right-hand point, counterclockwise in y-up terms.
    CGAffineTransform t = CGAffineTransformMake(rx, 0, 0, ry, cx, cy);
    // The order matters: the circle is fitted to the rectangle first, then m is applied.
    if (m)
        t = CGAffineTransformConcat(t, *m);
    m_hasCurrent = false; // an ellipse always starts its own subpath
    arc({ 0, 0 }, 1, 0, kTwoPi, false, &t);
    close();
}

void CGPath::addPath(const CGPath& other, const CGAffineTransform* m)
{
    // Replaying through the primitives keeps the current point and subpath start right and still
    // merges consecutive moves. `other` must not be this path, as appending would grow the list
    // being walked.
    for (const auto& e : other.m_elements) {
        switch (e.type) {
        case CGPathElementType::MoveToPoint:
            moveTo(apply(m, e.points[0]));
            break;
        case CGPathElementType::AddLineToPoint:
            lineTo(apply(m, e.points[0]));
            break;
        case CGPathElementType::AddQuadCurveToPoint:
            quadTo(apply(m, e.points[0]), apply(m, e.points[1]));
            break;
        case CGPathElementType::AddCurveToPoint:
            curveTo(apply(m, e.points[0]), apply(m, e.points[1]), apply(m, e.points[2]));
            break;
        case CGPathElementType::CloseSubpath:
            close();
            break;
        }
    }
}

// Takes in control points and bare moves, so it can be larger than the curve drawn;
// pathBoundingBox gives the tight box.
CGRect CGPath::boundingBox() const
{
    if (m_elements.empty())
        return CGRectNull;
    CGFloat inf = std::numeric_limits<CGFloat>::infinity();
    // The box starts inside out, so the first point sets all four sides.
    CGFloat x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    for (const auto& e : m_elements) {
        int n = e.type == CGPathElementType::AddCurveToPoint   ? 3
            : e.type == CGPathElementType::AddQuadCurveToPoint ? 2
            : e.type == CGPathElementType::CloseSubpath        ? 0
                                                               : 1;
        for (int i = 0; i < n; ++i)
            boxAdd(x0, y0, x1, y1, e.points[i]);
    }
    if (x0 > x1)
        return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGRect CGPath::pathBoundingBox() const
{
    if (m_elements.empty())
        return CGRectNull;
    CGFloat inf = std::numeric_limits<CGFloat>::infinity();
    CGFloat x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    CGPoint cur, start;
    for (const auto& e : m_elements) {
        switch (e.type) {
        case CGPathElementType::MoveToPoint:
            cur = start = e.points[0];
            boxAdd(x0, y0, x1, y1, cur);
            break;
        case CGPathElementType::AddLineToPoint:
            cur = e.points[0];
            boxAdd(x0, y0, x1, y1, cur);
            break;
        case CGPathElementType::AddQuadCurveToPoint:
        case CGPathElementType::AddCurveToPoint: {
            CGPoint p0 = cur, p1, p2, p3;
            if (e.type == CGPathElementType::AddQuadCurveToPoint) {
                // Degree elevation keeps one code path for the extrema.
                CGPoint q = e.points[0];
                p3 = e.points[1];
                p1 = { p0.x + 2.0 / 3.0 * (q.x - p0.x), p0.y + 2.0 / 3.0 * (q.y - p0.y) };
                p2 = { p3.x + 2.0 / 3.0 * (q.x - p3.x), p3.y + 2.0 / 3.0 * (q.y - p3.y) };
            } else {
                p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
            }
            boxAdd(x0, y0, x1, y1, p3);
            CGFloat t[2];
            // x and y turn back at different parameters, so each axis is searched on its own.
            // Adding the whole point each time cannot overgrow the box, since the point lies on
            // the curve.
            int n = cubicExtrema(p0.x, p1.x, p2.x, p3.x, t);
            for (int i = 0; i < n; ++i)
                boxAdd(x0, y0, x1, y1, cubicAt(p0, p1, p2, p3, t[i]));
            n = cubicExtrema(p0.y, p1.y, p2.y, p3.y, t);
            for (int i = 0; i < n; ++i)
                boxAdd(x0, y0, x1, y1, cubicAt(p0, p1, p2, p3, t[i]));
            cur = p3;
            break;
        }
        case CGPathElementType::CloseSubpath:
            // A curve may follow a close without a move; it then starts here, and its extrema
            // depend on that start.
            cur = start;
            break;
        }
    }
    if (x0 > x1)
        return CGRectNull;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

namespace qv {
// Replays a path into cairo's current path (in cairo's user space).
void appendPathToCairo(cairo_t* cr, const CGPath& path, size_t firstElement)
{
    // Nothing is cleared first, so a caller can pass a later firstElement to add just the tail to
    // what cairo already holds.
    const auto& elements = path.elements();
    for (size_t i = firstElement; i < elements.size(); ++i) {
        const auto& e = elements[i];
        switch (e.type) {
        case CGPathElementType::MoveToPoint:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case CGPathElementType::AddLineToPoint:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case CGPathElementType::AddQuadCurveToPoint: {
            double x0 = e.points[1].x, y0 = e.points[1].y;
            // Cairo has only cubics, so the quadratic is raised to one, which needs the start
            // point. Elements do not store it, so cairo is asked; when it has none, the end point
            // stands in.
            if (cairo_has_current_point(cr))
                cairo_get_current_point(cr, &x0, &y0);
            CGPoint q = e.points[0], p = e.points[1];
            cairo_curve_to(cr, x0 + 2.0 / 3.0 * (q.x - x0), y0 + 2.0 / 3.0 * (q.y - y0), p.x + 2.0 / 3.0 * (q.x - p.x),
                p.y + 2.0 / 3.0 * (q.y - p.y), p.x, p.y);
            break;
        }
        case CGPathElementType::AddCurveToPoint:
            cairo_curve_to(
                cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case CGPathElementType::CloseSubpath:
            cairo_close_path(cr);
            break;
        }
    }
}
} // namespace qv

bool CGPath::containsPoint(CGPoint point, bool evenOdd) const
{
    if (m_elements.empty() || !std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    // A context needs a target, but cairo_in_fill ignores the surface's size, so one pixel serves
    // for points anywhere. Open subpaths count as closed, as they do when filled.
    qv::CairoPtr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    qv::CairoPtr<cairo_t> cr(cairo_create(surface.get()));
    cairo_set_fill_rule(cr.get(), evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    qv::appendPathToCairo(cr.get(), *this);
    return cairo_in_fill(cr.get(), point.x, point.y);
}

CGMutablePathRef CGPathCreateMutable() { return std::make_shared<CGPath>(); }

CGPathRef CGPathCreateCopy(const CGPathRef& path) { return path ? std::make_shared<const CGPath>(*path) : nullptr; }

CGMutablePathRef CGPathCreateMutableCopy(const CGPathRef& path)
{
    return path ? std::make_shared<CGPath>(*path) : nullptr;
}

CGPathRef CGPathCreateWithRect(CGRect rect, const CGAffineTransform* m)
{
    auto path = std::make_shared<CGPath>();
    path->addRect(rect, m);
    return path;
}

CGPathRef CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* m)
{
    auto path = std::make_shared<CGPath>();
    path->addEllipse(rect, m);
    return path;
}

CGPathRef CGPathCreateCopyByTransformingPath(const CGPathRef& path, const CGAffineTransform* m)
{
    if (!path)
        return nullptr;
    // Built by replay, so a null m gives a plain copy.
    auto copy = std::make_shared<CGPath>();
    copy->addPath(*path, m);
    return copy;
}

void CGPathMoveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    if (path)
        path->moveTo(apply(m, { x, y }));
}

void CGPathAddLineToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    if (path)
        path->lineTo(apply(m, { x, y }));
}

void CGPathAddQuadCurveToPoint(
    const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y)
{
    if (path)
        path->quadTo(apply(m, { cpx, cpy }), apply(m, { x, y }));
}

void CGPathAddCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y,
    CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y)
{
    if (path)
        path->curveTo(apply(m, { cp1x, cp1y }), apply(m, { cp2x, cp2y }), apply(m, { x, y }));
}

// Clockwise means decreasing angles in the path's own space, so where y points down it looks
// counterclockwise.
void CGPathAddArc(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
    CGFloat startAngle, CGFloat endAngle, bool clockwise)
{
    if (path)
        path->arc({ x, y }, radius, startAngle, endAngle, clockwise, m);
}

void CGPathAddArcToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
    CGFloat y2, CGFloat radius)
{
    if (path)
        path->arcToPoint({ x1, y1 }, { x2, y2 }, radius, m);
}

void CGPathAddRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect)
{
    if (path)
        path->addRect(rect, m);
}

void CGPathAddRects(const CGMutablePathRef& path, const CGAffineTransform* m, const CGRect* rects, size_t count)
{
    // Each rectangle becomes a closed subpath of its own.
    if (path && rects)
        for (size_t i = 0; i < count; ++i)
            path->addRect(rects[i], m);
}

void CGPathAddLines(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPoint* points, size_t count)
{
    if (!path || !points || count == 0)
        return;
    // The move keeps the lines apart from whatever the path held before; a single point leaves
    // only this move.
    path->moveTo(apply(m, points[0]));
    for (size_t i = 1; i < count; ++i)
        path->lineTo(apply(m, points[i]));
}

void CGPathAddEllipseInRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect)
{
    if (path)
        path->addEllipse(rect, m);
}

void CGPathAddRoundedRect(
    const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect, CGFloat cornerWidth, CGFloat cornerHeight)
{
    if (!path)
        return;
    auto r = CGRectStandardize(rect);
    if (CGRectIsNull(r))
        return;
    // Corners stop at half a side, so opposite ones meet at most: a corner width of 80 on a
    // rectangle 100 wide becomes 50. Negative values become 0 and give plain corners.
    CGFloat cw = std::clamp(cornerWidth, 0.0, r.size.width / 2), ch = std::clamp(cornerHeight, 0.0, r.size.height / 2);
    if (cw == 0 || ch == 0) {
        path->addRect(r, m);
        return;
    }
    CGFloat x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    // Adds a quarter of a unit circle, scaled to the corner's ellipse. The arc's joining line from
    // the current point draws the straight side before it, so the calls must go round in order.
    // For a 100 x 50 rectangle at the origin with corners of 10, the path moves to (10,0), runs to
    // (90,0) and curves to (100,10).
    auto corner = [&](CGFloat cx, CGFloat cy, CGFloat a0) {
        CGAffineTransform t = CGAffineTransformMake(cw, 0, 0, ch, cx, cy);
        if (m)
            t = CGAffineTransformConcat(t, *m);
        path->arc({ 0, 0 }, 1, a0, a0 + std::numbers::pi / 2, false, &t);
    };
    path->moveTo(apply(m, { x0 + cw, y0 }));
    corner(x1 - cw, y0 + ch, -std::numbers::pi / 2);
    corner(x1 - cw, y1 - ch, 0);
    corner(x0 + cw, y1 - ch, std::numbers::pi / 2);
    corner(x0 + cw, y0 + ch, std::numbers::pi);
    path->close();
}

void CGPathAddPath(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPathRef& other)
{
    // The copy allows a path to be appended to itself.
    if (path && other)
        path->addPath(CGPath(*other), m);
}

void CGPathCloseSubpath(const CGMutablePathRef& path)
{
    if (path)
        path->close();
}

bool CGPathIsEmpty(const CGPathRef& path) { return !path || path->isEmpty(); }
CGPoint CGPathGetCurrentPoint(const CGPathRef& path) { return path ? path->currentPoint() : CGPointZero; }
CGRect CGPathGetBoundingBox(const CGPathRef& path) { return path ? path->boundingBox() : CGRectNull; }
CGRect CGPathGetPathBoundingBox(const CGPathRef& path) { return path ? path->pathBoundingBox() : CGRectNull; }

bool CGPathContainsPoint(const CGPathRef& path, const CGAffineTransform* m, CGPoint point, bool eoFill)
{
    if (!path)
        return false;
    if (m)
        point = CGPointApplyAffineTransform(point, CGAffineTransformInvert(*m));
    return path->containsPoint(point, eoFill);
}

// Compares the recorded elements exactly, with no tolerance: the same outline built from different
// elements is not equal. Two null paths are equal.
bool CGPathEqualToPath(const CGPathRef& a, const CGPathRef& b)
{
    if (a == b)
        return true;
    if (!a || !b || a->elements().size() != b->elements().size())
        return false;
    for (size_t i = 0; i < a->elements().size(); ++i) {
        const auto &x = a->elements()[i], &y = b->elements()[i];
        if (x.type != y.type)
            return false;
        // Slots an element type does not use are compared too; the appends initialise them alike,
        // so they do not make equal elements differ.
        for (int k = 0; k < 3; ++k)
            if (!(x.points[k] == y.points[k]))
                return false;
    }
    return true;
}
