/*
 * Turns drags into new crop rectangles and keeps the grid layer and the four corner handles in
 * step with the one stored rectangle. The free functions do the arithmetic and hold no state; the
 * gesture handlers feed them finger positions in panel coordinates and pass the result to
 * setClippingRect. Choosing a ratio re-fits the rectangle through the animated variant instead. A
 * working panel comes from initWithSuperview, as the constructors create neither grid nor handles.
 */
#include "editor/tools/clipping/QVClippingPanel.h"

#include "editor/tools/clipping/QVClippingCircle.h"
#include "editor/tools/clipping/QVGridLayar.h"
#include "editor/tools/clipping/QVRatio.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

bool finite(CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(CGSize s) { return std::isfinite(s.width) && std::isfinite(s.height); }
bool finite(CGRect r) { return finite(r.origin) && finite(r.size); }

// Room for the rounding of the diagonal's arithmetic.
constexpr double kTolerance = 1e-6;

// Width and height must be above zero, which also rejects a rectangle folded over its fixed
// corner.
bool insidePanel(CGRect r, CGSize panel)
{
    return finite(r) && r.size.width > 0 && r.size.height > 0 && r.origin.x >= -kTolerance && r.origin.y >= -kTolerance
        && r.origin.x + r.size.width <= panel.width + kTolerance
        && r.origin.y + r.size.height <= panel.height + kTolerance;
}

} // namespace

CGRect clippingRectFittingRatio(CGSize panel, double ratio)
{
    const double W = panel.width, H = panel.height;
    if (ratio == 0 || !std::isfinite(ratio) || !finite(panel))
        return CGRectMake(0, 0, W, H);
    // Starts at full width and shrinks if that is too tall. A 300 x 200 panel at ratio 0.75 gives
    // 300 x 225, so the width becomes 300 * 200 / 225 = 266.7, the height 200 and the left edge
    // 16.7.
    double width = W, height = W * ratio;
    if (height > H) {
        width = W * H / height;
        height = H;
    }
    return CGRectMake((W - width) / 2, (H - height) / 2, width, height);
}

// The finger position p places the corner; the translation t only decides which axis leads when a
// ratio is set. Without a ratio, x and y are clamped independently.
CGRect clippingRectAfterCornerDrag(long tag, CGRect rect, CGPoint p, CGPoint t, CGSize panel, double r)
{
    if (tag < 0 || tag > 3 || !finite(rect) || !finite(p) || !finite(t) || !finite(panel) || !std::isfinite(r))
        return rect;
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const double R = x + w, B = y + h, W = panel.width, H = panel.height;
    // No side may shrink below a tenth of the panel. With a panel 300 wide and a rectangle from 60
    // to 240, the left edge stops at 210 and the right edge at 90.
    const double mw = 0.1 * W, mh = 0.1 * H;
    const double maxX = std::max(R - mw, mw), minX = std::max(x + mw, mw);
    const double maxY = std::max(B - mh, mh), minY = std::max(y + mh, mh);
    // With y growing downwards, the diagonal through left-top and right-bottom has slope r, and
    // the one through the other two corners has slope -r.
    const double k = (tag == 1 || tag == 2) ? -r : r;

    double X = 0, Y = 0;
    if (k == 0) {
        X = tag < 2 ? std::max(0.0, std::min(p.x, maxX)) : std::max(minX, std::min(p.x, W));
        Y = (tag == 0 || tag == 2) ? std::max(0.0, std::min(p.y, maxY)) : std::max(minY, std::min(p.y, H));
    } else {
        // The corner slides along the line of slope k through itself: the diagonal of a rectangle on the ratio.
        const CGPoint M = tag == 0 ? CGPointMake(x, y)
            : tag == 1             ? CGPointMake(x, B)
            : tag == 2             ? CGPointMake(R, y)
                                   : CGPointMake(R, B);
        // The line is y = k * x + q, so it meets the panel's edges at x = -q / k (top), x = (H -
        // q) / k (bottom), y = q (left) and y = k * W + q (right). These crossings limit the
        // candidates. For a left-top corner at (60, 50) with k = 0.75, q is 5 and -q / k is -6.7,
        // so the corner can slide out as far as (0, 5).
        const double q = M.y - k * M.x;
        double candidateX = 0, candidateY = 0;
        switch (tag) {
        case 0:
            candidateX = std::max(std::max(-q / k, 0.0), std::min(p.x, maxX));
            candidateY = std::max(std::max(q, 0.0), std::min(p.y, maxY));
            break;
        case 1:
            candidateX = std::max(std::max((H - q) / k, 0.0), std::min(p.x, maxX));
            candidateY = std::max(minY, std::min(p.y, std::min(q, H)));
            break;
        case 2:
            candidateX = std::max(minX, std::min(p.x, std::min(-q / k, W)));
            candidateY = std::max(std::max(k * W + q, 0.0), std::min(p.y, maxY));
            break;
        default:
            candidateX = std::max(minX, std::min(p.x, std::min((H - q) / k, W)));
            candidateY = std::max(minY, std::min(p.y, std::min(k * W + q, H)));
            break;
        }
        // The smaller move along the diagonal wins.
        const double s = t.y - k * t.x;
        // For the left-top corner with k = 0.75, a translation of (-20, -10) gives s = 5 and y
        // leads; (20, 10) gives s = -5 and x leads. Both times that is the choice leaving the
        // smaller rectangle.
        const bool xDrives = (tag == 0 || tag == 2) ? s <= 0 : s >= 0;
        // The other coordinate is computed from the line rather than from the finger, which keeps
        // the corner on the diagonal.
        if (xDrives) {
            X = candidateX;
            Y = k * candidateX + q;
        } else {
            Y = candidateY;
            X = (candidateY - q) / k;
        }
    }

    CGRect result;
    // The corner opposite the dragged one stays put, so a moved left or top edge takes its shift
    // off the size: x = 60, w = 160 and X = 80 give a width of 140 and the right edge stays at
    // 220.
    switch (tag) {
    case 0:
        result = CGRectMake(X, Y, w - (X - x), h - (Y - y));
        break;
    case 1:
        result = CGRectMake(X, y, w - (X - x), Y - y);
        break;
    case 2:
        result = CGRectMake(x, Y, X - x, h - (Y - y));
        break;
    default:
        result = CGRectMake(x, y, X - x, Y - y);
        break;
    }
    // A rectangle off its ratio can push the far corner past the panel or fold it over; the crop must stay a
    // real part of the photo, so such a move is refused.
    return insidePanel(result, panel) ? result : rect;
}

CGRect clippingRectAfterMove(CGRect start, CGSize size, CGPoint translation, CGSize panel)
{
    if (!finite(translation))
        translation = CGPointZero;
    // The translation counts from the start of the drag, so it is added to the starting origin;
    // adding it to the current one would count earlier movement again. In a panel 300 wide, a
    // 180-wide rectangle starting at 60 and moved by 90 stops at 120.
    double x = start.origin.x + translation.x, y = start.origin.y + translation.y;
    if (x <= 0)
        x = 0;
    if (x >= panel.width - start.size.width)
        x = panel.width - start.size.width;
    if (y <= 0)
        y = 0;
    if (y >= panel.height - start.size.height)
        y = panel.height - start.size.height;
    return CGRectMake(x, y, size.width, size.height);
}

} // namespace qv

QVClippingPanel::QVClippingPanel(CGRect frame)
    : UIView(frame)
{
}

std::shared_ptr<QVClippingPanel> QVClippingPanel::initWithSuperview(
    const std::shared_ptr<UIView>& superview, CGRect frame)
{
    auto panel = std::make_shared<QVClippingPanel>(frame);
    // The panel must be in its superview before the handles are made: clippingCircleWithTag adds
    // them to that superview, and coming later puts them above the panel.
    if (superview)
        superview->addSubview(panel);

    panel->m_gridLayer = std::make_shared<QVGridLayar>();
    panel->m_gridLayer->setFrame(panel->bounds());
    panel->m_gridLayer->setContentsScale(UIScreen::mainScreen() ? UIScreen::mainScreen()->scale() : 1);
    panel->m_gridLayer->setBgColor(UIColor::colorWithWhite(1.0, 0.6));
    panel->m_gridLayer->setGridColor(UIColor::colorWithWhite(0.0, 0.6));
    panel->layer()->addSublayer(panel->m_gridLayer);

    for (long tag = 0; tag < 4; ++tag)
        panel->m_handles[size_t(tag)] = panel->clippingCircleWithTag(tag);

    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->addTarget(panel, &QVClippingPanel::panGridView);
    panel->addGestureRecognizer(pan);

    // Comes last because it positions the handles and the grid, which have to exist by now.
    panel->setClippingRect(panel->bounds());
    return panel;
}

std::shared_ptr<QVClippingCircle> QVClippingPanel::clippingCircleWithTag(long tag)
{
    auto circle
        = std::make_shared<QVClippingCircle>(CGRectMake(0, 0, QVClippingCircle::kSide, QVClippingCircle::kSide));
    circle->setBackgroundColor(UIColor::clearColor());
    circle->setBgColor(UIColor::blackColor());
    circle->setTag(tag);
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    // All four handles report to the same panel method, which tells them apart by the tag.
    pan->addTarget(sharedAs<QVClippingPanel>(), &QVClippingPanel::panCircleView);
    circle->addGestureRecognizer(pan);
    if (auto superview = this->superview())
        superview->addSubview(circle);
    return circle;
}

void QVClippingPanel::removeFromSuperview()
{
    UIView::removeFromSuperview();
    // The handles are siblings of the panel, not subviews, so removing the panel alone would leave
    // them on screen.
    for (auto& handle : m_handles)
        if (handle)
            handle->removeFromSuperview();
}

void QVClippingPanel::setBgColor(std::shared_ptr<UIColor> color)
{
    if (m_gridLayer)
        m_gridLayer->setBgColor(std::move(color));
}

void QVClippingPanel::setGridColor(std::shared_ptr<UIColor> color)
{
    // The handles take the colour before it is moved into the grid layer. A null colour leaves
    // them without a dot.
    for (auto& handle : m_handles)
        if (handle)
            handle->setBgColor(color ? color->colorWithAlphaComponent(1) : nullptr);
    if (m_gridLayer)
        m_gridLayer->setGridColor(std::move(color));
}

std::array<CGPoint, 4> QVClippingPanel::handleCenters(CGRect rect) const
{
    const CGFloat x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // The order matches the tags, since the results are assigned to m_handles by index.
    std::array<CGPoint, 4> corners { CGPointMake(x, y), CGPointMake(x, y + h), CGPointMake(x + w, y),
        CGPointMake(x + w, y + h) };
    auto superview = this->superview();
    const CGRect frame = this->frame();
    for (auto& corner : corners)
        corner = superview ? convertPointToView(corner, superview.get())
                           : CGPointMake(corner.x + frame.origin.x, corner.y + frame.origin.y);
    return corners;
}

void QVClippingPanel::placeHandles(CGRect rect)
{
    const auto centers = handleCenters(rect);
    for (size_t i = 0; i < m_handles.size(); ++i)
        if (m_handles[i])
            m_handles[i]->setCenter(centers[i]);
}

void QVClippingPanel::setClippingRect(CGRect rect)
{
    m_clippingRect = rect;
    placeHandles(rect);
    if (m_gridLayer)
        m_gridLayer->setClippingRect(rect);
    setNeedsDisplay();
}

void QVClippingPanel::setClippingRect(CGRect rect, bool animated)
{
    if (!animated) {
        setClippingRect(rect);
        return;
    }
    // The target centres are worked out before the animation, and the block holds its own copies
    // of the handles and centres.
    const auto centers = handleCenters(rect);
    UIView::animateWithDuration(kAnimationDuration, [handles = m_handles, centers] {
        for (size_t i = 0; i < handles.size(); ++i)
            if (handles[i])
                handles[i]->setCenter(centers[i]);
    });
    if (m_gridLayer) {
        auto animation = CABasicAnimation::animationWithKeyPath(QVGridLayar::kClippingRectKey);
        animation->setDuration(kAnimationDuration);
        // Reads the old rectangle, so m_clippingRect may be replaced only after this.
        animation->setFromValue(m_clippingRect);
        animation->setToValue(rect);
        m_gridLayer->addAnimation(animation);
        // The layer gets its final value at once, as an animation changes only what is shown while
        // it runs; without this the grid would fall back to the old rectangle at the end.
        m_gridLayer->setClippingRect(rect);
    }
    m_clippingRect = rect;
    setNeedsDisplay();
}

void QVClippingPanel::setClippingRatio(std::shared_ptr<QVRatio> ratio)
{
    if (ratio == m_clippingRatio)
        return;
    m_clippingRatio = std::move(ratio);
    clippingRatioDidChange();
}

// Also called directly when the current ratio object has changed its value, which setClippingRatio
// would ignore as the same object.
void QVClippingPanel::clippingRatioDidChange()
{
    const double ratio = m_clippingRatio ? m_clippingRatio->ratio() : 0;
    setClippingRect(qv::clippingRectFittingRatio(bounds().size, ratio), true);
}

void QVClippingPanel::setNeedsDisplay()
{
    UIView::setNeedsDisplay();
    if (m_gridLayer)
        m_gridLayer->setNeedsDisplay();
}

void QVClippingPanel::panGridView(UIGestureRecognizer* sender)
{
    auto* pan = dynamic_cast<UIPanGestureRecognizer*>(sender);
    if (!pan)
        return;
    // The start of the drag fixes the rectangle that later translations are measured from. A drag
    // that begins outside it is ignored until the next one begins, even if the finger moves
    // inside.
    if (pan->state() == UIGestureRecognizerState::Began) {
        s_dragBeganInside = CGRectContainsPoint(m_clippingRect, pan->locationInView(this));
        s_dragStartRect = m_clippingRect;
        return;
    }
    if (!s_dragBeganInside)
        return;
    setClippingRect(
        qv::clippingRectAfterMove(s_dragStartRect, m_clippingRect.size, pan->translationInView(this), bounds().size));
}

void QVClippingPanel::panCircleView(UIGestureRecognizer* sender)
{
    auto* pan = dynamic_cast<UIPanGestureRecognizer*>(sender);
    auto handle = pan ? pan->view() : nullptr;
    if (!handle)
        return;
    const double ratio = m_clippingRatio ? m_clippingRatio->ratio() : 0;
    // Each event works from the current rectangle and the finger's present location, so no
    // starting rectangle is stored here. The ratio is read anew each time.
    setClippingRect(qv::clippingRectAfterCornerDrag(
        handle->tag(), m_clippingRect, pan->locationInView(this), pan->translationInView(this), bounds().size, ratio));
}
