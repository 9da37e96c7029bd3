/*
 * Builds a view tree over a parallel tree of layers: a view holds its subviews strongly and its
 * superview weakly, while geometry, opacity and background go to its layer. Moves between parents
 * go through attach or removeFromSuperview, which change both trees together and send
 * will-messages before and did-messages after. Layout is a flag per view, cleared by a walk down
 * the tree. Animation blocks push a context on a shared stack; layerPropertyWillChange reads the
 * innermost one, adds an animation from the value on screen and counts it in the block's group.
 */
#include "platform/uikit/UIView.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/MainThreadOnly.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// One group belongs to one animate call and is shared by its animations; pending counts those
// still running, and finished stays true until one is cut short.
struct AnimationGroup {
    int pending { 0 };
    bool finished { true };
    UIView::Completion completion;
};

// What an animate call asked for, kept on the stack only while its animations function runs; the
// group lives on in the animations' callbacks.
struct AnimationContext {
    double duration { 0 };
    double delay { 0 };
    uint32_t options { 0 };
    std::shared_ptr<AnimationGroup> group;
    // A property changed twice in one call animates once, to the last value.
    std::set<std::pair<const CALayer*, std::string>> animated;
};

// A stack because animate calls can nest: the innermost entry governs a property change, and
// popping it brings back the outer one.
std::vector<AnimationContext>& animationStack()
{
    return qv::PlatformContext::shared().service<std::vector<AnimationContext>>(qv::PlatformService::AnimationBlocks);
}

bool g_animationsEnabled = true;

void animationDidStop(const std::shared_ptr<AnimationGroup>& group, bool finished)
{
    group->finished = group->finished && finished;
    if (--group->pending == 0 && group->completion) {
        // Moved out before the call, so the group no longer owns the function and whatever it
        // captured is released once it returns.
        auto completion = std::move(group->completion);
        completion(group->finished);
    }
}

std::shared_ptr<CAMediaTimingFunction> curveFor(uint32_t options)
{
    // The curve occupies bits 16 and 17; the mask drops flags such as repeat, which would
    // otherwise match no case and fall to ease-in-ease-out.
    switch (options & (3u << 16)) {
    case UIViewAnimationOptionCurveEaseIn:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
    case UIViewAnimationOptionCurveEaseOut:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
    case UIViewAnimationOptionCurveLinear:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
    default:
        return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    }
}

} // namespace

UIView::UIView()
    : UIView(CGRectZero)
{
}

UIView::UIView(CGRect frame)
    : UIView(frame, std::make_shared<CALayer>())
{
}

UIView::UIView(CGRect frame, std::shared_ptr<CALayer> layer)
    : m_layer(layer ? std::move(layer) : std::make_shared<CALayer>())
{
    m_layer->setContentsScale(UIScreen::mainScreen()->scale());
    // The frame goes in before the layer gets this view as its delegate, so sizing during
    // construction does not call back into a half-built view.
    m_layer->setFrame(frame);
    m_layer->setDelegate(this);
    // Drawn on first display; views that draw nothing answer so cheaply then.
    m_layer->setNeedsDisplay();
}

UIView::~UIView()
{
    // The layer was given a plain pointer to this view, and since it is shared it can outlive the
    // view.
    m_layer->setDelegate(nullptr);
    for (auto& subview : m_subviews)
        subview->m_superview.reset();
}

// Geometry

void UIView::setFrame(CGRect frame)
{
    QV_MAIN_THREAD_ONLY();
    m_layer->setFrame(frame);
}
void UIView::setBounds(CGRect bounds)
{
    QV_MAIN_THREAD_ONLY();
    m_layer->setBounds(bounds);
}
void UIView::setCenter(CGPoint center)
{
    QV_MAIN_THREAD_ONLY();
    m_layer->setPosition(center);
}
void UIView::setTransform(const CGAffineTransform& transform)
{
    QV_MAIN_THREAD_ONLY();
    m_layer->setAffineTransform(transform);
}
void UIView::setAlpha(CGFloat alpha)
{
    QV_MAIN_THREAD_ONLY();
    m_layer->setOpacity(float(alpha));
}
void UIView::setHidden(bool hidden)
{
    QV_MAIN_THREAD_ONLY();
    m_layer->setHidden(hidden);
}
void UIView::setBackgroundColor(std::shared_ptr<UIColor> color)
{
    QV_MAIN_THREAD_ONLY();
    m_layer->setBackgroundColor(std::move(color));
}

void UIView::setContentMode(UIViewContentMode mode)
{
    QV_MAIN_THREAD_ONLY();
    m_contentMode = mode;
    // Indexed by the mode's number, so the order must follow the enum; the fourth entry repeats
    // Resize.
    static constexpr CAContentsGravity kGravity[]
        = { CAContentsGravity::Resize, CAContentsGravity::ResizeAspect, CAContentsGravity::ResizeAspectFill,
              CAContentsGravity::Resize, CAContentsGravity::Center, CAContentsGravity::Top, CAContentsGravity::Bottom,
              CAContentsGravity::Left, CAContentsGravity::Right, CAContentsGravity::TopLeft,
              CAContentsGravity::TopRight, CAContentsGravity::BottomLeft, CAContentsGravity::BottomRight };
    m_layer->setContentsGravity(kGravity[static_cast<int>(mode)]);
}

std::shared_ptr<UIColor> UIView::tintColor() const
{
    // The nearest colour set on the view or an ancestor wins; with none set, the default is a blue
    // of 0, 122, 255.
    for (const UIView* v = this; v; v = v->m_superview.lock().get())
        if (v->m_tintColor)
            return v->m_tintColor;
    return UIColor::colorWithRed(0, 122.0 / 255, 1, 1);
}

void UIView::setTintColor(std::shared_ptr<UIColor> color)
{
    QV_MAIN_THREAD_ONLY();
    m_tintColor = std::move(color);
    propagateTintColorDidChange();
}

void UIView::propagateTintColorDidChange()
{
    tintColorDidChange();
    if (overridesDrawRect())
        setNeedsDisplay();
    // Walks a copy because tintColorDidChange overrides may add or remove subviews. A subview with
    // its own tint stops the walk, as the views below it do not look past it for their colour.
    auto subviews = m_subviews;
    for (auto& subview : subviews) {
        if (!subview->m_tintColor)
            subview->propagateTintColorDidChange();
    }
}

void UIView::inheritedTintMayHaveChanged(const std::shared_ptr<UIColor>& before)
{
    // A view with its own tint is unaffected by a new parent; otherwise the colour taken before
    // the move is compared with the one found now, and equal colours send nothing.
    if (m_tintColor)
        return;
    const auto after = tintColor();
    if (after == before || (after && after->isEqual(before)))
        return;
    propagateTintColorDidChange();
}

void UIView::layerBoundsSizeDidChange(CALayer&, CGSize oldSize)
{
    setNeedsLayout();
    if (overridesDrawRect())
        setNeedsDisplay();
    if (m_autoresizesSubviews)
        resizeSubviewsWithOldSize(oldSize);
}

void UIView::resizeSubviewsWithOldSize(CGSize oldSize)
{
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->resizeWithOldSuperviewSize(oldSize);
}

void UIView::resizeWithOldSuperviewSize(CGSize oldSize)
{
    uint32_t mask = m_autoresizingMask;
    if (mask == UIViewAutoresizingNone)
        return;
    auto superview = m_superview.lock();
    if (!superview)
        return;
    CGSize newSize = superview->bounds().size;
    CGRect f = frame();
    // The change of each axis is shared among its flexible parts in proportion to their current sizes (equally
    // when they are all zero).
    auto distribute = [](CGFloat oldTotal, CGFloat newTotal, CGFloat& margin1, CGFloat& size, CGFloat& margin2,
                          bool flex1, bool flexSize, bool flex2) {
        CGFloat delta = newTotal - oldTotal;
        if (delta == 0 || !(flex1 || flexSize || flex2))
            return;
        // With left 20, width 60 and right 20 in 100 points, growing to 140 with a flexible left
        // margin and width: the delta of 40 over a sum of 80 gives left 30 and width 90, and right
        // stays 20.
        CGFloat sum = (flex1 ? margin1 : 0) + (flexSize ? size : 0) + (flex2 ? margin2 : 0);
        int count = int(flex1) + int(flexSize) + int(flex2);
        auto share = [&](CGFloat part) { return sum != 0 ? delta * part / sum : delta / count; };
        CGFloat d1 = flex1 ? share(margin1) : 0, dSize = flexSize ? share(size) : 0;
        margin1 += d1;
        size += dSize;
        // The far margin takes what is left instead of its own share, so the three parts still
        // fill the new total.
        margin2 = newTotal - margin1 - size;
    };
    CGFloat left = f.origin.x, width = f.size.width, right = oldSize.width - CGRectGetMaxX(f);
    CGFloat top = f.origin.y, height = f.size.height, bottom = oldSize.height - CGRectGetMaxY(f);
    distribute(oldSize.width, newSize.width, left, width, right, mask & UIViewAutoresizingFlexibleLeftMargin,
        mask & UIViewAutoresizingFlexibleWidth, mask & UIViewAutoresizingFlexibleRightMargin);
    distribute(oldSize.height, newSize.height, top, height, bottom, mask & UIViewAutoresizingFlexibleTopMargin,
        mask & UIViewAutoresizingFlexibleHeight, mask & UIViewAutoresizingFlexibleBottomMargin);
    setFrame(CGRectMake(left, top, std::max<CGFloat>(width, 0), std::max<CGFloat>(height, 0)));
}

// Hierarchy

std::shared_ptr<UIWindow> UIView::window() const
{
    // Climbs to the root, with holder keeping the current ancestor alive while its raw pointer is
    // used. A tree whose root is not a UIWindow has no window; a window answers itself.
    const UIView* top = this;
    std::shared_ptr<UIView> holder;
    while (auto up = top->m_superview.lock()) {
        holder = up;
        top = up.get();
    }
    if (auto* window = dynamic_cast<const UIWindow*>(top))
        return std::const_pointer_cast<UIWindow>(window->sharedAs<const UIWindow>());
    return nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const
{
    if (!view)
        return false;
    // A view counts as its own descendant, which endEditing relies on when this view is itself the
    // first responder.
    for (const UIView* v = this; v;) {
        if (v == view)
            return true;
        auto up = v->m_superview.lock();
        v = up.get();
    }
    return false;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view)
{
    QV_MAIN_THREAD_ONLY();
    attach(view, m_subviews.size());
}

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, size_t index)
{
    QV_MAIN_THREAD_ONLY();
    attach(view, index);
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling)
{
    QV_MAIN_THREAD_ONLY();
    if (!view || view == sibling)
        return;
    auto keep = view;
    // Taken out first so that the sibling's index is counted without it: in [A, B, C, D], moving A
    // above B finds B at 0 and yields [B, A, C, D]; with A still in, B's index of 1 would yield
    // [B, C, A, D].
    if (view->superview().get() == this)
        std::erase(m_subviews, view);
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    attach(view, it == m_subviews.end() ? m_subviews.size() : size_t(it - m_subviews.begin()) + 1);
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling)
{
    QV_MAIN_THREAD_ONLY();
    if (!view || view == sibling)
        return;
    auto keep = view;
    if (view->superview().get() == this)
        std::erase(m_subviews, view);
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // An unknown sibling puts the view at the back here, but in front in
    // insertSubviewAboveSubview.
    attach(view, it == m_subviews.end() ? 0 : size_t(it - m_subviews.begin()));
}

void UIView::attach(const std::shared_ptr<UIView>& view, size_t index)
{
    // Refusing an ancestor or the view itself keeps the hierarchy free of cycles, which would make
    // the climbs to the root endless.
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    auto keep = view;
    auto oldSuperview = view->superview();
    // Tint and window depend on the superview chain, so the old ones must be read before the view
    // leaves it.
    const auto oldTint = view->tintColor();
    auto oldWindow = view->window();
    auto newWindow = window();
    // A move inside the same superview only reorders: no superview messages and no tint check. A
    // move inside the same window sends no window messages.
    bool sameSuperview = oldSuperview.get() == this;
    if (!sameSuperview)
        view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        view->propagateWillMoveToWindow(newWindow.get());
    if (oldSuperview) {
        if (!sameSuperview)
            oldSuperview->willRemoveSubview(view.get());
        std::erase(oldSuperview->m_subviews, view);
    }
    view->m_layer->removeFromSuperlayer();
    // Cut after the removal: adding one of three children again passes index 3, but two remain, so
    // it goes to 2, the front.
    index = std::min(index, m_subviews.size());
    // The layer is placed beside a neighbouring view's layer, not by index, because this layer may
    // also hold sublayers that belong to no subview.
    if (index < m_subviews.size())
        m_layer->insertSublayerBelow(view->m_layer, m_subviews[index]->m_layer.get());
    else if (!m_subviews.empty())
        m_layer->insertSublayerAbove(view->m_layer, m_subviews.back()->m_layer.get());
    else
        m_layer->addSublayer(view->m_layer);
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->m_superview = sharedAs<UIView>();
    if (oldWindow != newWindow)
        view->propagateDidMoveToWindow();
    if (!sameSuperview) {
        view->inheritedTintMayHaveChanged(oldTint);
        view->didMoveToSuperview();
        didAddSubview(view.get());
    }
    setNeedsLayout();
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view)
{
    QV_MAIN_THREAD_ONLY();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end())
        return;
    auto keep = view;
    m_subviews.erase(it);
    m_subviews.push_back(view);
    m_layer->insertSublayer(view->m_layer, m_layer->sublayers().size());
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view)
{
    QV_MAIN_THREAD_ONLY();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end())
        return;
    auto keep = view;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), view);
    m_layer->insertSublayer(view->m_layer, 0);
}

void UIView::exchangeSubviewAtIndex(size_t index1, size_t index2)
{
    QV_MAIN_THREAD_ONLY();
    if (index1 >= m_subviews.size() || index2 >= m_subviews.size() || index1 == index2)
        return;
    auto a = m_subviews[index1], b = m_subviews[index2];
    std::swap(m_subviews[index1], m_subviews[index2]);
    // Swap the layers' places among the sublayers.
    auto& sublayers = m_layer->sublayers();
    auto ia = std::find(sublayers.begin(), sublayers.end(), a->m_layer);
    auto ib = std::find(sublayers.begin(), sublayers.end(), b->m_layer);
    if (ia == sublayers.end() || ib == sublayers.end())
        return;
    // Positions are noted before both layers are removed, and the lower one is filled first, so
    // the higher index is right again when its turn comes: [w, a, x, b] with places 1 and 3 goes
    // through [w, x] and [w, b, x] to [w, b, x, a].
    size_t pa = size_t(ia - sublayers.begin()), pb = size_t(ib - sublayers.begin());
    a->m_layer->removeFromSuperlayer();
    b->m_layer->removeFromSuperlayer();
    if (pa < pb) {
        m_layer->insertSublayer(b->m_layer, pa);
        m_layer->insertSublayer(a->m_layer, pb);
    } else {
        m_layer->insertSublayer(a->m_layer, pb);
        m_layer->insertSublayer(b->m_layer, pa);
    }
}

void UIView::removeFromSuperview()
{
    QV_MAIN_THREAD_ONLY();
    auto superview = m_superview.lock();
    if (!superview)
        return;
    // The superview's list may hold the last strong reference, and that one is erased below.
    auto keep = sharedAs<UIView>();
    auto oldWindow = window();
    const auto oldTint = tintColor();
    willMoveToSuperview(nullptr);
    if (oldWindow)
        propagateWillMoveToWindow(nullptr);
    superview->willRemoveSubview(this);
    std::erase(superview->m_subviews, keep);
    m_layer->removeFromSuperlayer();
    // Cleared before the did-messages, because window() must come out empty there for a first
    // responder to resign.
    m_superview.reset();
    // Animations of a removed view end unfinished.
    cancelAnimationsInTree();
    if (oldWindow)
        propagateDidMoveToWindow();
    inheritedTintMayHaveChanged(oldTint);
    didMoveToSuperview();
}

void UIView::cancelAnimationsInTree()
{
    if (m_layer->hasAnimations())
        m_layer->removeAllAnimations();
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->cancelAnimationsInTree();
}

void UIView::propagateWillMoveToWindow(UIWindow* window)
{
    willMoveToWindow(window);
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->propagateWillMoveToWindow(window);
}

void UIView::propagateDidMoveToWindow()
{
    if (isFirstResponder() && !window())
        resignFirstResponder();
    // Appearance settings go in before didMoveToWindow, so an override sees them already applied.
    if (window())
        UIAppearance::applyTo(*this);
    didMoveToWindow();
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->propagateDidMoveToWindow();
}

std::shared_ptr<UIView> UIView::viewWithTag(long tag)
{
    // Depth first, the view itself before its subviews, so the first match in that order wins when
    // tags repeat.
    if (m_tag == tag)
        return sharedAs<UIView>();
    for (auto& subview : m_subviews)
        if (auto found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

// Layout

void UIView::setNeedsLayout()
{
    QV_MAIN_THREAD_ONLY();
    // Marks this view alone, which is why layoutTreeIfNeeded visits subviews even under a view
    // that needs no layout.
    m_needsLayout = true;
}

void UIView::layoutIfNeeded()
{
    QV_MAIN_THREAD_ONLY();
    layoutTreeIfNeeded();
}

void UIView::layoutTreeIfNeeded()
{
    auto keep = sharedAs<UIView>();
    if (m_needsLayout) {
        // Cleared before the call, so a setNeedsLayout from inside layoutSubviews survives to the
        // next pass; clearing afterwards would lose it.
        m_needsLayout = false;
        layoutSubviews();
    }
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->layoutTreeIfNeeded();
}

void UIView::layoutSublayersOfLayer(CALayer&) { layoutTreeIfNeeded(); }

CGSize UIView::sizeThatFits(CGSize) const { return bounds().size; }

void UIView::sizeToFit()
{
    QV_MAIN_THREAD_ONLY();
    CGSize size = sizeThatFits(bounds().size);
    CGRect b = bounds();
    b.size = size;
    // Keep the frame's origin, as the device does.
    CGPoint origin = frame().origin;
    // Resizing the bounds keeps the centre, so the frame's corner moves and has to be shifted
    // back. With a centred anchor, a frame of (10, 10; 100, 40) fitted to 60 by 20 lands at (30,
    // 20); moving the centre from (60, 30) to (40, 20) restores (10, 10).
    setBounds(b);
    CGRect f = frame();
    setCenter({ center().x + origin.x - f.origin.x, center().y + origin.y - f.origin.y });
}

// Drawing

void UIView::drawRect(CGRect) { }

void UIView::setNeedsDisplay()
{
    QV_MAIN_THREAD_ONLY();
    m_layer->setNeedsDisplay();
}
void UIView::setNeedsDisplayInRect(CGRect)
{
    QV_MAIN_THREAD_ONLY();
    setNeedsDisplay();
}

void UIView::drawLayerInContext(CALayer&, const CGContextRef&) { drawRect(bounds()); }
bool UIView::drawsLayerContent(const CALayer&) const { return overridesDrawRect(); }

// Coordinates

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const
{
    return m_layer->convertPointToLayer(point, view ? view->m_layer.get() : nullptr);
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const
{
    return m_layer->convertPointFromLayer(point, view ? view->m_layer.get() : nullptr);
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const
{
    return m_layer->convertRectToLayer(rect, view ? view->m_layer.get() : nullptr);
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const
{
    return m_layer->convertRectFromLayer(rect, view ? view->m_layer.get() : nullptr);
}

// Touches

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, UIEvent* event)
{
    // A view that fails here hides its subviews from touches too, as does a point that pointInside
    // rejects, even where a subview reaches beyond the bounds.
    if (!isUserInteractionEnabled() || isHidden() || alpha() < 0.01)
        return nullptr;
    if (!pointInside(point, event))
        return nullptr;
    auto subviews = m_subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        CGPoint p = (*it)->convertPointFromView(point, this);
        if (auto hit = (*it)->hitTest(p, event))
            return hit;
    }
    return sharedAs<UIView>();
}

bool UIView::pointInside(CGPoint point, UIEvent*) { return CGRectContainsPoint(bounds(), point); }

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    QV_MAIN_THREAD_ONLY();
    if (!recognizer)
        return;
    // A recogniser serves one view at a time, so it leaves its old view before joining this one.
    if (auto old = recognizer->view(); old && old.get() != this)
        old->removeGestureRecognizer(recognizer);
    if (std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer) != m_gestureRecognizers.end())
        return;
    m_gestureRecognizers.push_back(recognizer);
    recognizer->setView(sharedAs<UIView>());
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer)
{
    QV_MAIN_THREAD_ONLY();
    auto it = std::find(m_gestureRecognizers.begin(), m_gestureRecognizers.end(), recognizer);
    if (it == m_gestureRecognizers.end())
        return;
    m_gestureRecognizers.erase(it);
    recognizer->setView({});
}

std::shared_ptr<UIResponder> UIView::nextResponder() const
{
    if (auto controller = m_viewDelegate.lock())
        return controller;
    return m_superview.lock();
}

bool UIView::endEditing(bool force)
{
    auto responder = UIResponder::currentFirstResponder();
    auto view = std::dynamic_pointer_cast<UIView>(responder);
    if (!view || !view->isDescendantOfView(this))
        return true;
    if (force) {
        return view->resignFirstResponder() || true;
    }
    return view->resignFirstResponder();
}

// Animations

void UIView::animateWithDuration(double duration, Animations animations, Completion completion)
{
    animateWithDuration(duration, 0, UIViewAnimationOptionNone, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(
    double duration, double delay, uint32_t options, Animations animations, Completion completion)
{
    auto group = std::make_shared<AnimationGroup>();
    group->completion = std::move(completion);
    // One extra count keeps the group open while the animations function runs.
    group->pending = 1;
    animationStack().push_back({ std::isfinite(duration) ? duration : 0,
        std::isfinite(delay) ? std::max(delay, 0.0) : 0, options, group, {} });
    if (animations)
        animations();
    animationStack().pop_back();
    if (group->pending == 1) {
        // Nothing animates: complete on the next turn of the run loop (after the delay, as on the device).
        group->pending = 0;
        if (group->completion) {
            auto done = [group] {
                if (auto c = std::move(group->completion))
                    c(true);
            };
            if (delay > 0 && std::isfinite(delay))
                qv::uikit::scheduleTimer(delay, done);
            else
                qv::uikit::postToMainQueue(done);
        }
        return;
    }
    // Gives back the extra count. With two animated properties pending went 1, 2, 3 and drops to 2
    // here; the completion runs when both have stopped.
    animationDidStop(group, true);
}

void UIView::performWithoutAnimation(const Animations& actions)
{
    // Restores the old value instead of setting true, so nested calls and an earlier
    // setAnimationsEnabled(false) stay in force.
    bool old = g_animationsEnabled;
    g_animationsEnabled = false;
    if (actions)
        actions();
    g_animationsEnabled = old;
}

bool UIView::areAnimationsEnabled() { return g_animationsEnabled; }
void UIView::setAnimationsEnabled(bool enabled)
{
    QV_MAIN_THREAD_ONLY();
    g_animationsEnabled = enabled;
}

void UIView::layerPropertyWillChange(CALayer& layer, const std::string& key)
{
    auto& stack = animationStack();
    if (stack.empty() || !g_animationsEnabled)
        return;
    AnimationContext& context = stack.back();
    if (context.duration <= 0 && context.delay <= 0)
        return;
    if (!context.animated.insert({ &layer, key }).second)
        return;
    auto animation = CABasicAnimation::animationWithKeyPath(key);
    // Only the start is given; the end is the value the layer holds once the change is made.
    // Starting from the presentation layer lets a change in mid-animation go on from what is on
    // screen.
    animation->setFromValue(layer.presentationLayer()->valueForKeyPath(key));
    // A delay with zero duration still needs an animation to hold the old value, hence a tiny
    // length in place of 0.
    animation->setDuration(context.duration > 0 ? context.duration : 1e-6);
    animation->setTimingFunction(curveFor(context.options));
    if (context.delay > 0) {
        animation->setBeginTime(CACurrentMediaTime() + context.delay);
        // Shows the start value during the delay; otherwise the layer would already show the new
        // one.
        animation->setFillMode(kCAFillModeBackwards);
    }
    if (context.options & UIViewAnimationOptionAutoreverse)
        animation->setAutoreverses(true);
    if (context.options & UIViewAnimationOptionRepeat)
        animation->setRepeatCount(std::numeric_limits<float>::infinity());
    auto group = context.group;
    ++group->pending;
    animation->didStop = [group](bool finished) { animationDidStop(group, finished); };
    layer.addAnimation(animation, key);
}
