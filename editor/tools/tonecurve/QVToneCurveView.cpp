/*
 * Lets the user shape a curve by dragging five points, and draws the spline through them over a
 * grid. The points themselves hold the curve's values: a pan is turned into a normalised position,
 * limited by the neighbours, stored in its point, and then followed by a redraw and perhaps a
 * report to the delegate. Drawing and pointValues read the values back from the points, so there
 * is no second copy to keep in step.
 */
#include "editor/tools/tonecurve/QVToneCurveView.h"

#include "editor/tools/tonecurve/QVControlPoint.h"
#include "editor/tools/tonecurve/QVSplineInterpolator.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/imaging/CIVector.h"
#include "platform/uikit/UIPanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<QVToneCurveView> QVToneCurveView::initWithSuperview(
    const std::shared_ptr<UIView>& superview, CGRect frame)
{
    auto view = std::make_shared<QVToneCurveView>();
    // The frame and superview come before the points: each point copies the frame as its layout
    // area and is inserted into the superview. A later frame change does not reach existing
    // points.
    view->setFrame(frame);
    if (superview)
        superview->addSubview(view);
    for (size_t i = 0; i < kPointCount; ++i)
        view->m_controlPoints.push_back(view->controlPoint());
    view->resetPoints();
    return view;
}

std::shared_ptr<QVControlPoint> QVToneCurveView::controlPoint()
{
    auto point = std::make_shared<QVControlPoint>();
    point->setFrame(CGRectMake(0, 0, kPointSize, kPointSize));
    point->setBackgroundColor(UIColor::clearColor());
    point->setLayoutFrame(frame());
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->setMaximumNumberOfTouches(1);
    // sharedAs needs this view to be owned by a shared_ptr already, so points cannot be made in
    // the constructor.
    pan->addTarget(sharedAs<QVToneCurveView>(), &QVToneCurveView::panControlPoint);
    point->addGestureRecognizer(pan);
    // Inserting directly above this view puts each new point beneath the earlier ones, so point 0
    // is on top where points overlap. Without a superview the point still exists but is not shown.
    if (auto parent = superview())
        parent->insertSubviewAboveSubview(point, sharedAs<UIView>());
    return point;
}

void QVToneCurveView::resetPoints()
{
    const size_t n = m_controlPoints.size();
    for (size_t i = 0; i < n; ++i) {
        // Five points get 0, 0.25, 0.5, 0.75 and 1; the test avoids dividing by zero for a single
        // point.
        const CGFloat value = n > 1 ? CGFloat(i) / CGFloat(n - 1) : 0;
        // Goes straight to the point, past this class's own setControlPoint, whose neighbour
        // limits could stop a point short while its neighbours still hold their old positions.
        m_controlPoints[i]->setControlPoint(CIVector::vectorWithX(value, value));
    }
    setNeedsDisplay();
    notifyDelegate();
}

void QVToneCurveView::setControlPoint(CGPoint point, long index)
{
    if (index < 0 || size_t(index) >= m_controlPoints.size())
        return;
    // A zero-sized view turns a drag into a division by zero; keep the point where it is.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    const size_t k = size_t(index);
    // After a reset, point 1 may move between 0.05 and 0.45. The end points have one neighbour, so
    // 0 or 1 limits their other side; they are not pinned to the edges. Both neighbours must
    // already have a value.
    const CGFloat lower = k > 0 ? m_controlPoints[k - 1]->controlPoint()->X() + kMinimumGap : 0;
    const CGFloat upper
        = k + 1 < m_controlPoints.size() ? m_controlPoints[k + 1]->controlPoint()->X() - kMinimumGap : 1;
    // If rounding between tightly packed points puts upper just below lower, this order yields
    // lower, whereas std::clamp requires ordered bounds.
    const CGFloat x = std::max(std::min(point.x, upper), lower);
    const CGFloat y = std::clamp<CGFloat>(1 - point.y, 0, 1);
    // Stores and moves the point only; redrawing and reporting are left to the caller, as
    // panControlPoint does.
    m_controlPoints[k]->setControlPoint(CIVector::vectorWithX(x, y));
}

CGPoint QVToneCurveView::convertControlPointToViewPoint(const std::shared_ptr<CIVector>& point) const
{
    // The clamp matters for spline samples, which can overshoot 0..1 between points; the drawn
    // curve then runs flat along the edge. A null point becomes the bottom left corner.
    const CGFloat x = point ? std::clamp<CGFloat>(point->X(), 0, 1) : 0;
    const CGFloat y = point ? std::clamp<CGFloat>(point->Y(), 0, 1) : 0;
    const CGSize size = frame().size;
    return CGPointMake(x * size.width, (1 - y) * size.height);
}

void QVToneCurveView::panControlPoint(UIGestureRecognizer* recognizer)
{
    auto pan = dynamic_cast<UIPanGestureRecognizer*>(recognizer);
    if (!pan)
        return;
    auto target = pan->view();
    // The recognizer's view tells which point is dragged, since all five share this handler.
    auto found = std::find(m_controlPoints.begin(), m_controlPoints.end(), target);
    const long index = found == m_controlPoints.end() ? -1 : long(found - m_controlPoints.begin());
    if (index < 0)
        return;
    if (pan->state() == UIGestureRecognizerState::Began)
        m_dragOrigins[size_t(index)] = pan->locationInView(this);
    const CGPoint origin = m_dragOrigins[size_t(index)];
    // The translation counts from the start of the drag, so it is added to the stored origin and
    // not to the last position. In a 240 x 240 view, origin (60, 180) plus (24, -36) gives (0.35,
    // 0.6), stored as x = 0.35, y = 0.4.
    const CGPoint t = pan->translationInView(this);
    const CGSize size = frame().size;
    setControlPoint(CGPointMake((origin.x + t.x) / size.width, (origin.y + t.y) / size.height), index);
    setNeedsDisplay();
    if (m_continuous || pan->state() == UIGestureRecognizerState::Ended)
        notifyDelegate();
}

std::shared_ptr<CIVector> QVToneCurveView::point(size_t index) const
{
    return index < m_controlPoints.size() ? m_controlPoints[index]->controlPoint() : nullptr;
}

std::array<CGPoint, QVToneCurveView::kPointCount> QVToneCurveView::pointValues() const
{
    std::array<CGPoint, kPointCount> values {};
    // Entries without a point or value stay at (0, 0), so the result has five entries in any case.
    for (size_t i = 0; i < kPointCount; ++i)
        if (auto value = point(i))
            values[i] = value->CGPointValue();
    return values;
}

std::vector<CGPoint> QVToneCurveView::curvePolyline() const
{
    std::vector<std::shared_ptr<CIVector>> points;
    for (const auto& control : m_controlPoints)
        points.push_back(control->controlPoint());
    auto spline = QVSplineInterpolator::initWithPoints(points);
    std::vector<CGPoint> line;
    line.reserve(kCurveSamples + 2);
    // Point 0 may have been dragged away from the left edge; this vertex draws a level line from
    // the edge to it. The last vertex does the same on the right.
    line.push_back(convertControlPointToViewPoint(CIVector::vectorWithX(0, point0() ? point0()->Y() : 0)));
    // Dividing by 99 makes the last of the 100 samples land on t = 1, exactly the last point.
    for (int i = 0; i < kCurveSamples; ++i)
        line.push_back(convertControlPointToViewPoint(spline->interpolatedPoint(CGFloat(i) / (kCurveSamples - 1))));
    line.push_back(convertControlPointToViewPoint(CIVector::vectorWithX(1, point4() ? point4()->Y() : 0)));
    return line;
}

void QVToneCurveView::setUserInteractionEnabled(bool enabled)
{
    UIView::setUserInteractionEnabled(enabled);
    // The points are siblings in the superview, so disabling this view alone would leave them
    // draggable.
    for (const auto& control : m_controlPoints)
        control->setUserInteractionEnabled(enabled);
}

// The temporary lock ends on return, so the raw pointer is valid only while something else owns
// the delegate.
QVToneCurveGridDelegate* QVToneCurveView::delegate() const { return m_delegate.lock().get(); }

void QVToneCurveView::setPointColor(std::shared_ptr<UIColor> color)
{
    // Reaches existing points only; one made later through controlPoint does not get this colour
    // by itself.
    for (const auto& control : m_controlPoints)
        control->setBgColor(color);
    m_pointColor = std::move(color);
}

void QVToneCurveView::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    const CGRect b = bounds();
    const CGFloat x0 = b.origin.x + 1, y0 = b.origin.y + 1, w = b.size.width - 2, h = b.size.height - 2;
    if (m_gridColor) {
        CGContextSetLineWidth(context, 1);
        CGContextSetStrokeColorWithColor(context, m_gridColor->CGColor());
        CGContextBeginPath(context);
        for (int k = 0; k <= 4; ++k) {
            CGContextMoveToPoint(context, x0 + k * w / 4, y0);
            CGContextAddLineToPoint(context, x0 + k * w / 4, y0 + h);
            CGContextMoveToPoint(context, x0, y0 + k * h / 4);
            CGContextAddLineToPoint(context, x0 + w, y0 + k * h / 4);
        }
        CGContextStrokePath(context);
    }
    if (m_lineColor) {
        // Computed afresh on each draw, so setNeedsDisplay is enough after a point moves. The list
        // has at least its two edge vertices, which makes front() valid.
        const auto line = curvePolyline();
        CGContextSetLineWidth(context, 1);
        CGContextSetStrokeColorWithColor(context, m_lineColor->CGColor());
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, line.front().x, line.front().y);
        for (size_t i = 1; i < line.size(); ++i)
            CGContextAddLineToPoint(context, line[i].x, line[i].y);
        CGContextStrokePath(context);
    }
}

void QVToneCurveView::notifyDelegate()
{
    // The lock keeps the delegate alive for the length of the call; with no delegate the change
    // goes unreported.
    if (auto delegate = m_delegate.lock())
        delegate->toneCurveDidChange(this);
}
