/*
 * Keeps a stack of view controllers and shows the top one's view together with a navigation bar.
 * Pushes, pops and whole-stack replacements build a new stack and hand it to transition(), which
 * brings parent links, bar items, views and appearance calls into line with it. An animated change
 * leaves its closing half in m_finishTransition, which runs when the slide completes or the next
 * transition starts, whichever comes first. The edge swipe and a pop asked for by the bar both go
 * through popViewControllerAnimated. Frames are worked out from the bar's superview, so they are
 * usable only after loadView() has added the bar.
 */
#include "platform/uikit/UINavigationController.h"

#include "platform/foundation/NSLog.h"
#include "platform/uikit/InterfaceRotation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

namespace {

// Compared with the x where the pan began: a start at 44 still counts as an edge swipe, a start at
// 45 does not.
constexpr CGFloat kPopEdgeWidth = 44;

bool contains(const std::vector<std::shared_ptr<UIViewController>>& list, const std::shared_ptr<UIViewController>& c)
{
    return std::find(list.begin(), list.end(), c) != list.end();
}

} // namespace

std::shared_ptr<UINavigationController> UINavigationController::initWithRootViewController(
    const std::shared_ptr<UIViewController>& root)
{
    // A shared_ptr must own the object before the stack is set, because transition() adds child
    // controllers only when it can get a shared pointer to itself.
    auto navigation = std::make_shared<UINavigationController>();
    if (root)
        navigation->setViewControllers({ root }, false);
    return navigation;
}

UINavigationController::UINavigationController() = default;

UINavigationController::~UINavigationController() = default;

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const
{
    if (auto presented = presentedViewController())
        return presented;
    return topViewController();
}

bool UINavigationController::canJoinStack(const std::shared_ptr<UIViewController>& controller) const
{
    if (!controller)
        return false;
    if (qv_cast<UINavigationController>(controller)) {
        logRefusal("Pushing a navigation controller is not supported: " + controller->description());
        return false;
    }
    if (contains(m_stack, controller)) {
        logRefusal("Pushing the same view controller instance more than once is not supported ("
            + controller->description() + ")");
        return false;
    }
    // A parent equal to this controller is allowed. A controller popped with a slide keeps this
    // parent until the slide is finished, so it can be pushed again straight away; transition()
    // first runs the pending finish, which detaches it, and then adds it anew.
    auto parent = controller->parentViewController();
    if ((parent && parent.get() != this) || controller->presentingViewController() || controller.get() == this) {
        logRefusal("Cannot push " + controller->description() + ": it is active elsewhere");
        return false;
    }
    return true;
}

void UINavigationController::setViewControllers(
    std::vector<std::shared_ptr<UIViewController>> controllers, bool animated)
{
    std::vector<std::shared_ptr<UIViewController>> accepted;
    for (auto& c : controllers) {
        // Of repeated entries the first one keeps its place.
        if (!c || contains(accepted, c))
            continue;
        // Controllers already on this stack may stay; canJoinStack refuses them as repeats.
        if (contains(m_stack, c) || canJoinStack(c))
            accepted.push_back(c);
    }
    // The direction depends on whether the new top was already on the stack: going from A, B to A,
    // C slides as a push, while going from A, B to B, A slides as a pop because A was there
    // before.
    bool push = !accepted.empty() && !contains(m_stack, accepted.back());
    transition(std::move(accepted), animated, push);
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated)
{
    if (!controller || !canJoinStack(controller))
        return;
    // The change is made on a copy, since transition() compares the new stack with m_stack to find
    // who enters and who leaves.
    auto stack = m_stack;
    stack.push_back(controller);
    transition(std::move(stack), animated, true);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    auto popped = m_stack.back();
    auto stack = m_stack;
    stack.pop_back();
    transition(std::move(stack), animated, false);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2)
        return {};
    // This passes a reference into m_stack, which transition() replaces, so popToViewController
    // must not use its argument after that call.
    return popToViewController(m_stack.front(), animated);
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& controller, bool animated)
{
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    if (!controller || it == m_stack.end())
        return {};
    // Copied before the transition, which invalidates the iterator. The order is bottom first:
    // popping A, B, C, D to B answers C, D. Popping to the current top gives an empty list and
    // starts no transition.
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, m_stack.end());
    if (popped.empty())
        return {};
    transition(std::vector<std::shared_ptr<UIViewController>>(m_stack.begin(), it + 1), animated, false);
    return popped;
}

void UINavigationController::finishPendingTransition()
{
    if (!m_finishTransition)
        return;
    // The member is emptied before the call, so a callback that starts another transition from
    // inside finish() finds nothing pending and the closure runs once. A moved-from std::function
    // has an unspecified state, hence the explicit reset.
    auto finish = std::move(m_finishTransition);
    m_finishTransition = {};
    finish();
}

void UINavigationController::transition(
    std::vector<std::shared_ptr<UIViewController>> newStack, bool animated, bool push)
{
    // Comes first so that the previous slide's views are detached and its end-appearance calls
    // made before new begin calls go out.
    finishPendingTransition();
    auto self = sharedAs<UINavigationController>();
    auto oldTop = topViewController();
    std::vector<std::shared_ptr<UIViewController>> entering;
    std::vector<std::shared_ptr<UIViewController>> leaving;
    for (auto& c : newStack)
        if (!contains(m_stack, c))
            entering.push_back(c);
    for (auto& c : m_stack)
        if (!contains(newStack, c))
            leaving.push_back(c);
    if (self) {
        for (auto& c : entering)
            addChildViewController(c);
    }
    // Parent changes are split around the slide: leaving controllers hear willMove now and are
    // removed in finish, while entering ones are added above and hear didMove in finish.
    for (auto& c : leaving)
        c->willMoveToParentViewController(nullptr);
    // The stack and bar change before the appearance calls, so a controller asking for the top in
    // viewWillAppear already gets the new one.
    m_stack = std::move(newStack);
    syncBarItems();
    auto newTop = topViewController();

    bool loaded = isViewLoaded() && self;
    bool onScreen = loaded && view()->window() && isAppeared();
    std::shared_ptr<UIView> container = loaded ? view() : nullptr;
    bool changesTop = newTop != oldTop;
    // As on the device, the new view is loaded first and the will-calls come before it joins the window, so what
    // a controller sets up in viewWillAppear (appearance proxies) reaches its views.
    if (container && newTop && changesTop)
        newTop->loadViewIfNeeded();
    if (onScreen && changesTop) {
        if (oldTop)
            oldTop->beginAppearanceTransition(false, animated);
        if (newTop)
            newTop->beginAppearanceTransition(true, animated);
    }
    if (container && newTop && newTop != oldTop) {
        auto newView = newTop->view();
        // The transform is reset before the frame is set, because a frame is worked out through
        // the transform and a translation left over would misplace the view.
        newView->setTransform(CGAffineTransformIdentity);
        newView->setFrame(contentFrameFor(*newTop));
        newView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // On a pop the new view goes under the old one, which slides away and uncovers it.
        // Otherwise it goes directly under the bar, and so above the old view.
        if (!push && oldTop && oldTop->isViewLoaded() && oldTop->view()->superview() == container)
            container->insertSubviewBelowSubview(newView, oldTop->view());
        else if (m_navigationBar && m_navigationBar->superview() == container)
            container->insertSubviewBelowSubview(newView, m_navigationBar);
        else
            container->addSubview(newView);
    }

    // The closure may be stored in m_finishTransition, so a strong pointer here would make the
    // controller own itself.
    std::weak_ptr<UINavigationController> weak = self;
    auto finish = [weak, oldTop, newTop, entering, leaving, onScreen, changesTop] {
        auto self = weak.lock();
        if (changesTop && oldTop && oldTop->isViewLoaded()) {
            auto oldView = oldTop->view();
            // A view that has meanwhile been moved to another parent is left where it is.
            if (self && self->isViewLoaded() && oldView->superview() == self->view())
                oldView->removeFromSuperview();
            oldView->setTransform(CGAffineTransformIdentity);
        }
        if (newTop && newTop->isViewLoaded())
            newTop->view()->setTransform(CGAffineTransformIdentity);
        if (onScreen && changesTop) {
            if (oldTop)
                oldTop->endAppearanceTransition();
            if (newTop)
                newTop->endAppearanceTransition();
        }
        for (auto& c : leaving)
            c->removeFromParentViewController();
        for (auto& c : entering)
            c->didMoveToParentViewController(self.get());
    };
    // Without a slide the closing half runs at once. This covers unanimated changes, a navigation
    // view off screen, an unchanged top, and a first or last controller with no partner to slide
    // against.
    if (!(animated && onScreen && changesTop && oldTop && newTop)) {
        finish();
        return;
    }
    CGFloat width = container->bounds().size.width;
    auto newView = newTop->view();
    auto oldView = oldTop->view();
    if (push)
        newView->setTransform(CGAffineTransformMakeTranslation(width, 0));
    // Stops a late completion from ending a newer slide: if slide 1 is cut short by slide 2, its
    // completion arrives with 1 while the member holds 2, and is ignored.
    uint64_t generation = ++m_transitionGeneration;
    m_finishTransition = finish;
    UIView::animateWithDuration(
        kPushDuration,
        [=] {
            // With a width of 300, a push brings the new view from 300 to 0 while the old one
            // drifts to -100. A pop moves only the old view, from 0 to 300.
            if (push) {
                newView->setTransform(CGAffineTransformIdentity);
                oldView->setTransform(CGAffineTransformMakeTranslation(-width / 3, 0));
            } else {
                oldView->setTransform(CGAffineTransformMakeTranslation(width, 0));
            }
        },
        [weak, generation](bool) {
            auto self = weak.lock();
            if (self && self->m_transitionGeneration == generation)
                self->finishPendingTransition();
        });
}

void UINavigationController::syncBarItems()
{
    std::vector<std::shared_ptr<UINavigationItem>> items;
    for (auto& c : m_stack)
        items.push_back(c->navigationItem());
    // One item per controller in stack order, so the bar's back item belongs to the controller
    // below the top. setItems asks no delegate, so this does not come back through
    // navigationBarShouldPopItem.
    navigationBar()->setItems(std::move(items), false);
}

const std::shared_ptr<UINavigationBar>& UINavigationController::navigationBar()
{
    if (!m_navigationBar) {
        m_navigationBar = std::make_shared<UINavigationBar>();
        m_navigationBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        if (auto self = weak_from_this().lock())
            m_navigationBar->setDelegate(std::weak_ptr<UINavigationBarDelegate>(sharedAs<UINavigationController>()));
    } else if (!m_navigationBar->delegate() && !weak_from_this().expired()) {
        // A bar created before a shared_ptr owned this controller has no delegate yet; a later
        // call supplies it.
        m_navigationBar->setDelegate(std::weak_ptr<UINavigationBarDelegate>(sharedAs<UINavigationController>()));
    }
    return m_navigationBar;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    (void)animated;
    m_navigationBarHidden = hidden;
    navigationBar()->setHidden(hidden);
    if (isViewLoaded())
        layoutContainedViews();
}

const std::shared_ptr<UIPanGestureRecognizer>& UINavigationController::interactivePopGestureRecognizer()
{
    if (!m_popRecognizer) {
        m_popRecognizer = std::make_shared<UIPanGestureRecognizer>();
        m_popRecognizer->setMaximumNumberOfTouches(1);
        if (auto self = weak_from_this().lock()) {
            std::weak_ptr<UINavigationController> weak = sharedAs<UINavigationController>();
            // The controller owns the recognizer, so the callback holds the controller weakly to
            // avoid a cycle.
            m_popRecognizer->addTarget(std::weak_ptr<NSObject>(self), [weak](UIGestureRecognizer& recognizer) {
                if (auto navigation = weak.lock())
                    navigation->handlePopGesture(recognizer);
            });
        }
        if (isViewLoaded())
            view()->addGestureRecognizer(m_popRecognizer);
    }
    return m_popRecognizer;
}

void UINavigationController::handlePopGesture(UIGestureRecognizer& recognizer)
{
    if (!isViewLoaded())
        return;
    auto container = view();
    // The start has to be noted now, because by the end of the pan the location has moved away
    // from it.
    if (recognizer.state() == UIGestureRecognizerState::Began)
        m_popStartX = recognizer.locationInView(container.get()).x;
    if (recognizer.state() != UIGestureRecognizerState::Ended)
        return;
    auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&recognizer);
    if (!pan || m_stack.size() < 2 || m_popStartX > kPopEdgeWidth)
        return;
    // A swipe from the left edge over a third of the width pops.
    if (pan->translationInView(container.get()).x > container->bounds().size.width / 3)
        popViewControllerAnimated(true);
}

void UINavigationController::loadView()
{
    UIViewController::loadView();
    auto container = view();
    if (!container)
        return;
    // Sliding views sit up to a full width outside the container and would otherwise draw over its
    // neighbours.
    container->setClipsToBounds(true);
    container->addSubview(navigationBar());
}

void UINavigationController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto container = view();
    (void)interactivePopGestureRecognizer();
    // A stack set before the view was loaded had no container to join, so the top view is attached
    // here.
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        container->insertSubviewBelowSubview(topView, navigationBar());
    }
    layoutContainedViews();
}

CGRect UINavigationController::barFrame() const
{
    auto container = m_navigationBar ? m_navigationBar->superview() : nullptr;
    CGFloat width = container ? container->bounds().size.width : 0;
    CGFloat top = 0;
    // The bar goes below the status bar when the navigation view reaches the top of a window that it fills,
    // directly or as the top-aligned content of a container (a split view) that fills it.
    std::shared_ptr<UIView> outermost = container;
    auto superview = container ? container->superview() : nullptr;
    while (superview && !dynamic_cast<UIWindow*>(superview.get()) && outermost->frame().origin.y == 0) {
        outermost = superview;
        superview = superview->superview();
    }
    // The walk ends at a window, or earlier at a view set lower inside some other parent; in that
    // case the cast gives null and the bar stays at y 0.
    auto* window = dynamic_cast<UIWindow*>(superview.get());
    bool fillsWindow = !container || !container->superview()
        || (window
            && outermost->bounds().size.height
                == qv::interfaceSizeOfWindow(*window, UIApplication::sharedApplication()->statusBarOrientation()).height
            && container->bounds().size.height == outermost->bounds().size.height);
    if (fillsWindow) {
        CGRect statusBar = UIApplication::sharedApplication()->statusBarFrame();
        // The shorter side is the bar's thickness in either orientation: 320 by 20 and 20 by 480
        // both give 20.
        top = std::min(statusBar.size.width, statusBar.size.height);
    }
    return CGRectMake(0, top, width, UINavigationBar::kDefaultHeight);
}

CGRect UINavigationController::contentFrameFor(const UIViewController& controller) const
{
    if (!m_navigationBar || !m_navigationBar->superview())
        return CGRectMake(0, 0, 0, 0);
    CGRect bounds = m_navigationBar->superview()->bounds();
    if (m_navigationBarHidden)
        return bounds;
    bool underBar = (controller.edgesForExtendedLayout() & UIRectEdgeTop)
        && (m_navigationBar->isTranslucent() || controller.extendedLayoutIncludesOpaqueBars());
    if (underBar)
        return bounds;
    // With a 20 point status bar the bar ends at 64, so a 480 point container leaves 416. The max
    // keeps the height from going negative in a container shorter than that.
    CGFloat barBottom = CGRectGetMaxY(barFrame());
    return CGRectMake(0, barBottom, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - barBottom));
}

void UINavigationController::layoutContainedViews()
{
    if (!isViewLoaded() || !m_navigationBar || !m_navigationBar->superview())
        return;
    m_navigationBar->setFrame(barFrame());
    m_navigationBar->setHidden(m_navigationBarHidden);
    // Views in mid-slide carry a translation, so their frames are left alone.
    if (m_finishTransition)
        return;
    if (auto top = topViewController(); top && top->isViewLoaded())
        top->view()->setFrame(contentFrameFor(*top));
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::childViewControllersForAppearance() const
{
    auto top = topViewController();
    if (!top || !top->isViewLoaded() || !isViewLoaded())
        return {};
    return { top };
}

UIBarPosition UINavigationController::positionForBar(UIView& bar)
{
    (void)bar;
    return UIBarPosition::TopAttached;
}

bool UINavigationController::navigationBarShouldPopItem(UINavigationBar& bar, UINavigationItem& item)
{
    auto top = topViewController();
    if (&bar != m_navigationBar.get() || !top || top->navigationItem().get() != &item)
        return true;
    // The controller goes first; popping it takes its item off the bar.
    popViewControllerAnimated(true);
    // The bar has already been given the shorter stack, so it must not pop an item itself as well.
    // With only the root left, nothing is popped and its item stays.
    return false;
}
