/*
 * Draws a wheel of spokes whose bright leading spoke moves on with the clock. Starting records the
 * time and sets a repeating timer that merely asks for a redraw; drawRect() then works out the
 * leading spoke from the elapsed time. A late or missed tick therefore skips a step without
 * slowing the wheel. Stopping or destroying the view cancels the timer.
 */
#include "platform/uikit/UIActivityIndicatorView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr CGFloat kLargeSize = 37;
constexpr CGFloat kSmallSize = 20;
constexpr CGFloat kStepInterval = 1.0 / UIActivityIndicatorView::kSpokes;
// Spokes fade from full to this alpha behind the leading one.
constexpr CGFloat kTrailingAlpha = 0.25;

} // namespace

UIActivityIndicatorView::UIActivityIndicatorView()
    : UIActivityIndicatorView(UIActivityIndicatorViewStyle::White)
{
}

UIActivityIndicatorView::UIActivityIndicatorView(CGRect frame)
    : UIView(frame)
{
    // Matches the initial state, stopped with hidesWhenStopped on.
    setHidden(true);
}

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIView(CGRect { CGPointZero, sizeForStyle(style) })
    , m_style(style)
{
    setHidden(true);
}

UIActivityIndicatorView::~UIActivityIndicatorView() { cancelTimer(); }

CGSize UIActivityIndicatorView::sizeForStyle(UIActivityIndicatorViewStyle style)
{
    CGFloat side = style == UIActivityIndicatorViewStyle::WhiteLarge ? kLargeSize : kSmallSize;
    return { side, side };
}

// The frame is left alone: drawRect() takes the wheel's size from the style and centres it in the
// current bounds.
void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style)
{
    m_style = style;
    setNeedsDisplay();
}

std::shared_ptr<UIColor> UIActivityIndicatorView::color() const
{
    if (m_color)
        return m_color;
    return m_style == UIActivityIndicatorViewStyle::Gray ? UIColor::grayColor() : UIColor::whiteColor();
}

void UIActivityIndicatorView::setColor(std::shared_ptr<UIColor> color)
{
    m_color = std::move(color);
    setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While the wheel turns, the new setting waits for stopAnimating().
    if (!m_animating)
        setHidden(hides);
}

void UIActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    m_startTime = qv::RunLoop::main().now();
    setHidden(false);
    setNeedsDisplay();
    // The timer must not keep the view alive. A view not owned by a shared_ptr gets an empty
    // pointer, and its ticks then do nothing.
    std::weak_ptr<UIView> weak = weak_from_this().expired() ? std::weak_ptr<UIView> {} : sharedAs<UIView>();
    m_timer = qv::RunLoop::main().addTimer(kStepInterval, kStepInterval, [weak] {
        if (auto view = weak.lock())
            view->setNeedsDisplay();
    });
}

void UIActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    cancelTimer();
    if (m_hidesWhenStopped)
        setHidden(true);
    setNeedsDisplay();
}

void UIActivityIndicatorView::cancelTimer()
{
    // Zero stands for no timer, so the destructor can call this again after a stop.
    if (m_timer)
        qv::RunLoop::main().cancelTimer(std::exchange(m_timer, 0));
}

int UIActivityIndicatorView::leadingSpoke() const
{
    if (!m_animating)
        return 0;
    // Holds the time at zero if the clock reads earlier than the start, which keeps the index from
    // going negative. After 0.25 s the quotient is 3, so spoke 3 leads.
    double elapsed = std::max(0.0, qv::RunLoop::main().now() - m_startTime);
    // A hair of slack so a clock landing exactly on a step counts as reaching it.
    return int(std::floor(elapsed / kStepInterval + 1e-9)) % kSpokes;
}

void UIActivityIndicatorView::drawRect(CGRect)
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    CGRect bounds = this->bounds();
    CGFloat side = sizeForStyle(m_style).width;
    CGPoint center { CGRectGetMidX(bounds), CGRectGetMidY(bounds) };
    // Proportions of the device's wheel: spokes from 45% to the rim, about a tenth of the wheel wide.
    CGFloat outer = side / 2 - 0.5;
    // For the 20-point wheel the spokes reach from 4.4 to 9.5 and are 2 wide. The line itself runs
    // from 5.4 to 8.5, because each round cap adds half the width.
    CGFloat inner = side * 0.22;
    CGFloat width = side * (m_style == UIActivityIndicatorViewStyle::WhiteLarge ? 0.09 : 0.1);
    int lead = leadingSpoke();
    auto base = color();
    CGContextSetLineWidth(context, width);
    CGContextSetLineCap(context, CGLineCap::Round);
    for (int i = 0; i < kSpokes; ++i) {
        // Counts steps back from the leader, adding kSpokes to avoid a negative remainder. With
        // spoke 2 leading, spoke 5 is 9 behind and gets alpha 1 - 0.75 * 9 / 11, about 0.39; the
        // spoke 11 behind gets 0.25.
        int behind = (lead - i + kSpokes) % kSpokes;
        CGFloat alpha = 1 - (1 - kTrailingAlpha) * CGFloat(behind) / (kSpokes - 1);
        // Spoke 0 points up; angles grow clockwise on the y-down screen.
        double angle = 2 * std::numbers::pi * i / kSpokes;
        double dx = std::sin(angle), dy = -std::cos(angle);
        // Multiplies by the colour's own alpha, so a translucent colour stays translucent at the
        // leading spoke.
        CGContextSetStrokeColorWithColor(context, base->colorWithAlphaComponent(base->alpha() * alpha)->CGColor());
        CGContextBeginPath(context);
        CGContextMoveToPoint(context, center.x + dx * (inner + width / 2), center.y + dy * (inner + width / 2));
        CGContextAddLineToPoint(context, center.x + dx * (outer - width / 2), center.y + dy * (outer - width / 2));
        CGContextStrokePath(context);
    }
}
