#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <vector>

enum class CGPathElementType { MoveToPoint, AddLineToPoint, AddQuadCurveToPoint, AddCurveToPoint, CloseSubpath };

struct CGPathElement {
    CGPathElementType type { CGPathElementType::MoveToPoint };
    CGPoint points[3];
};

// A path of move, line, quadratic, cubic and close elements. Arcs and ellipses are stored as cubic curves.
// CGMutablePathRef is the mutable form; a CGPathRef is not changed after it is made.
class CGPath {
public:
    const std::vector<CGPathElement>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }
    // The end point of the last element; CGPointZero for an empty path.
    CGPoint currentPoint() const { return m_current; }
    // Box of all points including control points.
    CGRect boundingBox() const;
    // Box of the curve itself (curve extrema, not control points).
    CGRect pathBoundingBox() const;
    bool containsPoint(CGPoint point, bool evenOdd) const;

    void moveTo(CGPoint p);
    void lineTo(CGPoint p);
    void quadTo(CGPoint control, CGPoint p);
    void curveTo(CGPoint control1, CGPoint control2, CGPoint p);
    void close();
    // Angles in radians from the x axis toward the y axis; `clockwise` sweeps toward decreasing angles.
    void arc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise,
        const CGAffineTransform* m = nullptr);
    void arcToPoint(CGPoint p1, CGPoint p2, CGFloat radius, const CGAffineTransform* m = nullptr);
    void addRect(CGRect rect, const CGAffineTransform* m = nullptr);
    void addEllipse(CGRect rect, const CGAffineTransform* m = nullptr);
    void addPath(const CGPath& other, const CGAffineTransform* m = nullptr);

private:
    std::vector<CGPathElement> m_elements;
    CGPoint m_current;
    CGPoint m_subpathStart;
    bool m_hasCurrent { false };
};

using CGPathRef = std::shared_ptr<const CGPath>;
using CGMutablePathRef = std::shared_ptr<CGPath>;

CGMutablePathRef CGPathCreateMutable();
CGPathRef CGPathCreateCopy(const CGPathRef& path);
CGMutablePathRef CGPathCreateMutableCopy(const CGPathRef& path);
CGPathRef CGPathCreateWithRect(CGRect rect, const CGAffineTransform* m);
CGPathRef CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* m);
CGPathRef CGPathCreateCopyByTransformingPath(const CGPathRef& path, const CGAffineTransform* m);

// Every mutation ignores a null path. `m`, when given, transforms the added points.
void CGPathMoveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddQuadCurveToPoint(
    const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
void CGPathAddCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y,
    CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);
void CGPathAddArc(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
    CGFloat startAngle, CGFloat endAngle, bool clockwise);
void CGPathAddArcToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
    CGFloat y2, CGFloat radius);
void CGPathAddRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect);
void CGPathAddRects(const CGMutablePathRef& path, const CGAffineTransform* m, const CGRect* rects, size_t count);
void CGPathAddLines(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPoint* points, size_t count);
void CGPathAddEllipseInRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect);
void CGPathAddRoundedRect(
    const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect, CGFloat cornerWidth, CGFloat cornerHeight);
void CGPathAddPath(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPathRef& other);
void CGPathCloseSubpath(const CGMutablePathRef& path);

bool CGPathIsEmpty(const CGPathRef& path);
CGPoint CGPathGetCurrentPoint(const CGPathRef& path);
// CGRectNull for a null or empty path.
CGRect CGPathGetBoundingBox(const CGPathRef& path);
CGRect CGPathGetPathBoundingBox(const CGPathRef& path);
bool CGPathContainsPoint(const CGPathRef& path, const CGAffineTransform* m, CGPoint point, bool eoFill);
bool CGPathEqualToPath(const CGPathRef& a, const CGPathRef& b);
