/*
 * Draws a vector path with cairo: a fill of the whole path first, then a stroke that may be cut to
 * part of its length. The render method drives the local helpers, which check the points, replay
 * the path into the context, shorten it and set the colour. Both passes use the context's current
 * path, which filling consumes, so it is built again for the stroke. The setters and the key path
 * methods work on the members that drawing reads, and the numeric setters refuse non-finite values
 * before they get that far.
 */
#include "platform/uikit/CAShapeLayer.h"

#include "platform/graphics/CGColor.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/internal/CairoLayers.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A path with a non-finite point would put the shared cairo context into an error state for the rest of the
// frame, so such a path draws nothing.
bool drawable(const CGPath& path)
{
    for (const auto& e : path.elements()) {
        // Only the points this element type uses are checked: a cubic has two controls and an end,
        // a close has none.
        int count = e.type == CGPathElementType::AddCurveToPoint ? 3
            : e.type == CGPathElementType::AddQuadCurveToPoint   ? 2
            : e.type == CGPathElementType::CloseSubpath          ? 0
                                                                 : 1;
        for (int i = 0; i < count; ++i)
            if (!finite(e.points[i]))
                return false;
    }
    return !path.isEmpty();
}

// Replaces the context's current path and paints nothing itself. A line or curve with no current
// point before it starts at its own first point.
void appendPath(cairo_t* cr, const CGPath& path)
{
    cairo_new_path(cr);
    for (const auto& e : path.elements()) {
        const CGPoint* p = e.points;
        switch (e.type) {
        case CGPathElementType::MoveToPoint:
            cairo_move_to(cr, p[0].x, p[0].y);
            break;
        case CGPathElementType::AddLineToPoint:
            if (!cairo_has_current_point(cr))
                cairo_move_to(cr, p[0].x, p[0].y);
            cairo_line_to(cr, p[0].x, p[0].y);
            break;
        case CGPathElementType::AddQuadCurveToPoint: {
            if (!cairo_has_current_point(cr))
                cairo_move_to(cr, p[0].x, p[0].y);
            double x0, y0;
            // The start point shapes both cubic controls. From (0, 0) with control (30, 60) and
            // end (60, 0), they become (20, 40) and (40, 40).
            cairo_get_current_point(cr, &x0, &y0);
            // The same curve as a cubic: control points two thirds of the way to the quadratic one.
            cairo_curve_to(cr, x0 + 2.0 / 3 * (p[0].x - x0), y0 + 2.0 / 3 * (p[0].y - y0),
                p[1].x + 2.0 / 3 * (p[0].x - p[1].x), p[1].y + 2.0 / 3 * (p[0].y - p[1].y), p[1].x, p[1].y);
            break;
        }
        case CGPathElementType::AddCurveToPoint:
            if (!cairo_has_current_point(cr))
                cairo_move_to(cr, p[0].x, p[0].y);
            cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case CGPathElementType::CloseSubpath:
            cairo_close_path(cr);
            break;
        }
    }
}

struct Polyline {
    std::vector<CGPoint> points;
    bool closed { false };
};

// The current path flattened into polylines; a closed one repeats its first point at the end.
std::vector<Polyline> flatten(cairo_t* cr)
{
    std::vector<Polyline> lines;
    // Cairo allocates this copy, with curves already turned into line segments. It has to be
    // destroyed even when its status reports a failure.
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    if (!flat)
        return lines;
    if (flat->status == CAIRO_STATUS_SUCCESS) {
        // An element is a header followed by its points. The header's length counts both, so it is
        // the step to the next element, and d[1] is the first point.
        for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
            const cairo_path_data_t* d = &flat->data[i];
            switch (d->header.type) {
            case CAIRO_PATH_MOVE_TO:
                lines.push_back({ { { d[1].point.x, d[1].point.y } }, false });
                break;
            case CAIRO_PATH_LINE_TO:
                if (lines.empty())
                    lines.push_back({});
                lines.back().points.push_back({ d[1].point.x, d[1].point.y });
                break;
            // Cairo puts a move after a close, so a polyline of one point can follow; it has no
            // segments and adds no length.
            case CAIRO_PATH_CLOSE_PATH:
                if (!lines.empty() && !lines.back().points.empty()) {
                    lines.back().points.push_back(lines.back().points.front());
                    lines.back().closed = true;
                }
                break;
            case CAIRO_PATH_CURVE_TO:
                break;
            }
        }
    }
    cairo_path_destroy(flat);
    return lines;
}

// Replaces the current path by the part between `from` and `to` (fractions of its length).
void trimCurrentPath(cairo_t* cr, double from, double to)
{
    // The copy must be taken before the path is cleared. Length is counted across the subpaths as
    // one distance, so the kept part can start in one and end in another.
    auto lines = flatten(cr);
    cairo_new_path(cr);
    double total = 0;
    for (const auto& line : lines)
        for (size_t i = 1; i < line.points.size(); ++i)
            total += std::hypot(line.points[i].x - line.points[i - 1].x, line.points[i].y - line.points[i - 1].y);
    // With no length to divide up, the path stays empty and the stroke that follows paints
    // nothing.
    if (total <= 0)
        return;
    // For two segments of 100 trimmed from 0.25 to 0.75, a is 50 and b is 150: the first segment
    // keeps 50..100 and the second 100..150.
    const double a = from * total, b = to * total;
    double walked = 0;
    for (const auto& line : lines) {
        double lineStart = walked;
        bool drawing = false;
        for (size_t i = 1; i < line.points.size(); ++i) {
            CGPoint p = line.points[i - 1], q = line.points[i];
            double length = std::hypot(q.x - p.x, q.y - p.y);
            double s = std::max(a, walked), e = std::min(b, walked + length);
            // Zero-length segments are skipped because at() divides by the length. When e <= s the
            // segment lies outside the kept range.
            if (length > 0 && e > s) {
                auto at = [&](double distance) {
                    double t = (distance - walked) / length;
                    return CGPoint { p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t };
                };
                CGPoint begin = at(s), end = at(e);
                // The kept range is one interval, so its pieces within a polyline follow each
                // other. A single move lets cairo join them instead of capping each one.
                if (!drawing)
                    cairo_move_to(cr, begin.x, begin.y);
                cairo_line_to(cr, end.x, end.y);
                drawing = true;
            }
            walked += length;
        }
        // A closed outline kept whole joins at its start instead of ending in two caps.
        if (line.closed && drawing && a <= lineStart && b >= walked)
            cairo_close_path(cr);
    }
}

// False means there is nothing to paint, and the caller then skips building the path.
bool setSolidSource(cairo_t* cr, const std::shared_ptr<UIColor>& color)
{
    if (!color || !color->CGColor())
        return false;
    CGFloat rgba[4];
    color->CGColor()->getRGBA(rgba);
    // The negated test also turns away a NaN alpha.
    if (!(rgba[3] > 0))
        return false;
    cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
    return true;
}

double clampUnit(CGFloat v) { return std::isfinite(v) ? std::clamp<double>(v, 0, 1) : 0; }

} // namespace

std::shared_ptr<UIColor> CAShapeLayer::defaultFillColor() { return UIColor::blackColor(); }

// Paths do not interpolate here, so a path change never starts an implicit animation.
void CAShapeLayer::setPath(CGPathRef path) { m_path = std::move(path); }

void CAShapeLayer::setFillColor(std::shared_ptr<UIColor> color)
{
    // Called before the assignment, so valueForKeyPath still gives the old colour during the call.
    // The other setters that announce a change keep this order.
    willChangeValue("fillColor");
    m_fillColor = std::move(color);
}

void CAShapeLayer::setStrokeColor(std::shared_ptr<UIColor> color)
{
    willChangeValue("strokeColor");
    m_strokeColor = std::move(color);
}

void CAShapeLayer::setLineWidth(CGFloat width)
{
    // An unchanged width returns before willChangeValue, so setting the same value again announces
    // nothing. Zero is accepted and turns the stroke off.
    if (!std::isfinite(width) || width < 0 || width == m_lineWidth)
        return;
    willChangeValue("lineWidth");
    m_lineWidth = width;
}

void CAShapeLayer::setMiterLimit(CGFloat limit)
{
    // A limit below 1 is stored as given and raised to 1 only when drawing.
    if (!std::isfinite(limit) || limit == m_miterLimit)
        return;
    willChangeValue("miterLimit");
    m_miterLimit = limit;
}

void CAShapeLayer::setLineDashPhase(CGFloat phase)
{
    if (!std::isfinite(phase) || phase == m_lineDashPhase)
        return;
    willChangeValue("lineDashPhase");
    m_lineDashPhase = phase;
}

void CAShapeLayer::setStrokeStart(CGFloat value)
{
    // The value is kept unclamped: 1.5 reads back as 1.5 and counts as 1 when drawn.
    if (!std::isfinite(value) || value == m_strokeStart)
        return;
    willChangeValue("strokeStart");
    m_strokeStart = value;
}

void CAShapeLayer::setStrokeEnd(CGFloat value)
{
    if (!std::isfinite(value) || value == m_strokeEnd)
        return;
    willChangeValue("strokeEnd");
    m_strokeEnd = value;
}

// The keys here must match those in setValueForKeyPath. Cap, join, fill rule, dash pattern and
// path are not among them, so those names go to CALayer.
CAValue CAShapeLayer::valueForKeyPath(const std::string& key) const
{
    if (key == "fillColor")
        return m_fillColor;
    if (key == "strokeColor")
        return m_strokeColor;
    if (key == "lineWidth")
        return m_lineWidth;
    if (key == "strokeStart")
        return m_strokeStart;
    if (key == "strokeEnd")
        return m_strokeEnd;
    if (key == "lineDashPhase")
        return m_lineDashPhase;
    if (key == "miterLimit")
        return m_miterLimit;
    return CALayer::valueForKeyPath(key);
}

bool CAShapeLayer::setValueForKeyPath(const std::string& key, const CAValue& value)
{
    auto number = qv::asNumber(value);
    auto* color = std::get_if<std::shared_ptr<UIColor>>(&value);
    // An empty value clears a colour but does not match a number key. A known key with an
    // unsuitable value falls through to CALayer.
    bool colorOrNil = color || qv::isEmpty(value);
    if (key == "fillColor" && colorOrNil)
        setFillColor(color ? *color : nullptr);
    else if (key == "strokeColor" && colorOrNil)
        setStrokeColor(color ? *color : nullptr);
    else if (key == "lineWidth" && number)
        setLineWidth(*number);
    else if (key == "strokeStart" && number)
        setStrokeStart(*number);
    else if (key == "strokeEnd" && number)
        setStrokeEnd(*number);
    else if (key == "lineDashPhase" && number)
        setLineDashPhase(*number);
    else if (key == "miterLimit" && number)
        setMiterLimit(*number);
    else
        return CALayer::setValueForKeyPath(key, value);
    // This reports that the key and type matched, not that the value changed: a lineWidth of -3
    // also gets here, with the old width kept.
    return true;
}

// The new layer has the right type but only default values; initWithLayer does the copying.
std::shared_ptr<CALayer> CAShapeLayer::makeBlankCopy() const { return std::make_shared<CAShapeLayer>(); }

void CAShapeLayer::initWithLayer(const CALayer& other)
{
    CALayer::initWithLayer(other);
    auto* shape = dynamic_cast<const CAShapeLayer*>(&other);
    if (!shape)
        return;
    // Members are assigned directly, so no change is announced. A new member has to be added to
    // this list or copies will hold its default. The colour objects are shared with the source.
    m_path = shape->m_path;
    m_fillColor = shape->m_fillColor;
    m_strokeColor = shape->m_strokeColor;
    m_lineWidth = shape->m_lineWidth;
    m_miterLimit = shape->m_miterLimit;
    m_lineCap = shape->m_lineCap;
    m_lineJoin = shape->m_lineJoin;
    m_fillRule = shape->m_fillRule;
    m_lineDashPattern = shape->m_lineDashPattern;
    m_lineDashPhase = shape->m_lineDashPhase;
    m_strokeStart = shape->m_strokeStart;
    m_strokeEnd = shape->m_strokeEnd;
}

void CAShapeLayer::renderOwnContent(const qv::LayerCanvas& canvas) const
{
    // The base class draws first so that the shape lands on top of its content.
    CALayer::renderOwnContent(canvas);
    cairo_t* cr = canvas.cr;
    // Returning before cairo_save keeps save and restore paired.
    if (!m_path || !drawable(*m_path))
        return;
    cairo_save(cr);
    if (setSolidSource(cr, m_fillColor)) {
        appendPath(cr, *m_path);
        cairo_set_fill_rule(cr, m_fillRule == kCAFillRuleEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    const double start = clampUnit(m_strokeStart), end = clampUnit(m_strokeEnd);
    // The colour is tested last because the test also sets the source, replacing the one used by
    // the fill.
    if (m_lineWidth > 0 && start < end && setSolidSource(cr, m_strokeColor)) {
        appendPath(cr, *m_path);
        // An untrimmed stroke skips the flattening and keeps its true curves.
        if (start > 0 || end < 1)
            trimCurrentPath(cr, start, end);
        cairo_set_line_width(cr, m_lineWidth);
        cairo_set_line_cap(cr,
            m_lineCap == kCALineCapRound        ? CAIRO_LINE_CAP_ROUND
                : m_lineCap == kCALineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr,
            m_lineJoin == kCALineJoinRound       ? CAIRO_LINE_JOIN_ROUND
                : m_lineJoin == kCALineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                 : CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, std::max<double>(m_miterLimit, 1));
        // cairo refuses negative lengths and an all-zero pattern by failing the whole context, so such a pattern
        // draws a solid line instead.
        bool validDash = !m_lineDashPattern.empty();
        double sum = 0;
        // One bad length makes validDash false for good. {4, 2} sums to 6 and is used, while {4,
        // -1} and {0, 0} are not.
        for (CGFloat length : m_lineDashPattern) {
            validDash = validDash && std::isfinite(length) && length >= 0;
            sum += validDash ? length : 0;
        }
        if (validDash && sum > 0) {
            // Cairo takes an array of double, so the lengths are converted from CGFloat.
            std::vector<double> dashes(m_lineDashPattern.begin(), m_lineDashPattern.end());
            cairo_set_dash(cr, dashes.data(), int(dashes.size()), m_lineDashPhase);
        }
        cairo_stroke(cr);
    }
    // Cairo's saved state does not include the path, so it is cleared separately from the restore.
    cairo_new_path(cr);
    cairo_restore(cr);
}
