/*
 * Manages a controller's view, its place in a parent and child tree, its modal presentations and
 * its appearance callbacks. The view is made on first request, which needs the controller to be
 * owned by a shared_ptr already. Presenting and dismissing take the same path: checks that can
 * refuse, a transition token, the "will" callbacks, an optional slide, then a finish closure that
 * ends the token and sends the "did" callbacks. The token list is shared by all controllers, so a
 * second modal change is refused while one runs. Appearance changes pass through setAppearance,
 * first with begin true and then with begin false.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/uikit/InterfaceRotation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WindowOverlayView.h"

#include <malloc.h>

namespace {

// The default view of a controller: it reports its layout to the controller that owns it.
class ControllerRootView : public UIView {
public:
    using UIView::UIView;
    // Runs after the controller is linked as the view delegate. viewDidLayoutSubviews comes last,
    // so it sees the result of layoutContainedViews.
    void layoutSubviews() override
    {
        if (auto controller = qv_cast<UIViewController>(viewDelegate())) {
            controller->viewWillLayoutSubviews();
            controller->layoutContainedViews();
            controller->viewDidLayoutSubviews();
        }
    }
};

// Each running transition holds a token; one whose animation was dropped unfinished (its run loop was reset)
// loses its token and stops counting, so it cannot block later presentations.
struct Transitions {
    // Weak, so a transition lives exactly as long as someone holds its token, normally the finish
    // closure inside the animation.
    std::vector<std::weak_ptr<int>> tokens;
    // Kind of the transition begun last. It is not cleared at the end, so it means something only
    // while running() is above zero.
    bool dismissal { false };

    // Drops expired tokens before counting: with two entries of which one has expired, the list
    // shrinks to one and the answer is 1.
    int running()
    {
        std::erase_if(tokens, [](auto& token) { return token.expired(); });
        return static_cast<int>(tokens.size());
    }
    // The caller must keep the returned pointer, since dropping it ends the transition. The int's
    // value is not used, just its lifetime.
    std::shared_ptr<int> begin(bool isDismissal)
    {
        auto token = std::make_shared<int>(0);
        tokens.push_back(token);
        dismissal = isDismissal;
        return token;
    }
    // Removes the entry by identity instead of waiting for expiry, because other copies of the
    // token (the caller's local, copies of the closure) may still be alive at this point.
    void end(std::shared_ptr<int>& token)
    {
        std::erase_if(tokens, [&](auto& weak) { return weak.expired() || weak.lock() == token; });
        token.reset();
    }
};

// The list lives in the platform context as a service, together with a function that empties it,
// rather than in a static of this file.
Transitions& transitions()
{
    return qv::PlatformContext::shared().service<Transitions>(
        qv::PlatformService::Transitions, [](Transitions& transitions) { transitions = {}; });
}

std::string describe(const std::shared_ptr<UIViewController>& controller)
{
    return controller ? controller->description() : std::string("(null)");
}

bool isPad() { return DeviceSettings::shared().idiom() == UIUserInterfaceIdiom::Pad; }

// Styles that leave the presenter on screen under the presented view.
bool keepsPresenterView(UIModalPresentationStyle style)
{
    // On other devices than a pad the sheet and popover styles answer false: they fill the window
    // there, so the presenter's view can be taken out.
    switch (style) {
    case UIModalPresentationStyle::OverFullScreen:
    case UIModalPresentationStyle::OverCurrentContext:
        return true;
    case UIModalPresentationStyle::FormSheet:
    case UIModalPresentationStyle::PageSheet:
    case UIModalPresentationStyle::Popover:
        return isPad();
    default:
        return false;
    }
}

// Sheet sizes are caps, cut to the window as measured in the current orientation. In a 1024 by 768
// window a form sheet gets 540 by 620 and a page sheet 768 by 768; in one 320 wide a form sheet is
// 320 wide. Every other case fills the window.
void placePresentedView(UIView& view, const UIWindow& window, UIModalPresentationStyle style)
{
    auto orientation = UIApplication::sharedApplication()->statusBarOrientation();
    if (isPad() && (style == UIModalPresentationStyle::FormSheet || style == UIModalPresentationStyle::Popover)) {
        CGSize size = qv::interfaceSizeOfWindow(window, orientation);
        qv::placeCenteredView(view, window, orientation,
            CGSizeMake(std::min<CGFloat>(540, size.width), std::min<CGFloat>(620, size.height)));
        return;
    }
    if (isPad() && style == UIModalPresentationStyle::PageSheet) {
        CGSize size = qv::interfaceSizeOfWindow(window, orientation);
        qv::placeCenteredView(view, window, orientation, CGSizeMake(std::min<CGFloat>(768, size.width), size.height));
        return;
    }
    qv::placeFullScreenView(view, window, orientation);
}

// A full window height moves even a centred sheet out of sight: 620 high in a 768 window, its top
// goes from 74 to 842.
CGFloat slideDistance(const UIWindow& window)
{
    CGSize size = qv::interfaceSizeOfWindow(window, UIApplication::sharedApplication()->statusBarOrientation());
    return size.height;
}

} // namespace

UIViewController::UIViewController() = default;

// The view can outlive its controller when a superview holds it, so the link back is cut here.
UIViewController::~UIViewController()
{
    if (m_view)
        m_view->setViewDelegate({});
}

std::shared_ptr<UIView> UIViewController::view()
{
    if (!m_view) {
        // Asked from a constructor (not yet owned) or from within loadView: there is no view to give.
        if (m_loadingView || weak_from_this().expired())
            return nullptr;
        // Set before loadView so that a call to view() from inside it returns null instead of
        // loading again without end.
        m_loadingView = true;
        loadView();
        // An override of loadView may leave no view; the qualified call then makes the default one
        // without going back to the override.
        if (!m_view)
            UIViewController::loadView();
        m_loadingView = false;
        viewDidLoad();
    }
    // Covers a view set in a constructor, when setView could not yet take a shared pointer to the
    // controller.
    if (!m_view->viewDelegate())
        m_view->setViewDelegate(sharedAs<UIResponder>());
    return m_view;
}

// Moves the delegate link from the old view to the new one, so the old view stops reporting its
// layout here. The old view is not taken out of its superview.
void UIViewController::setView(std::shared_ptr<UIView> view)
{
    if (m_view == view)
        return;
    if (m_view)
        m_view->setViewDelegate({});
    m_view = std::move(view);
    if (m_view && !weak_from_this().expired())
        m_view->setViewDelegate(sharedAs<UIResponder>());
}

void UIViewController::loadView()
{
    // The screen's size is just a starting frame; the flexible width and height let the view
    // follow its superview afterwards.
    auto view = std::make_shared<ControllerRootView>(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
}

void UIViewController::setTitle(std::string title)
{
    m_title = std::move(title);
    navigationItem()->setTitle(m_title);
}

// Made on first use from the stored title. setTitle stores the title before calling this, so a new
// item starts with the right one.
std::shared_ptr<UINavigationItem> UIViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = UINavigationItem::initWithTitle(m_title);
    return m_navigationItem;
}

// The search starts at the parent, so a navigation controller asked for its own gets an enclosing
// one or null. The nearest match wins.
std::shared_ptr<UINavigationController> UIViewController::navigationController() const
{
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto navigation = qv_cast<UINavigationController>(parent))
            return navigation;
    }
    return nullptr;
}

std::shared_ptr<UISplitViewController> UIViewController::splitViewController() const
{
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto split = qv_cast<UISplitViewController>(parent))
            return split;
    }
    return nullptr;
}

// Links the child but leaves its view and the didMoveToParentViewController call to the caller.
// Null, the receiver itself and an existing child are ignored without a log line.
void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child)
{
    if (!child || child.get() == this || child->parentViewController().get() == this)
        return;
    // Prevents a cycle: if A contains B and B contains C, adding A to C is refused. Walks up the
    // parents, such as presentationRoot, would not end in a cycle.
    for (auto ancestor = sharedAs<UIViewController>(); ancestor; ancestor = ancestor->parentViewController()) {
        if (ancestor == child) {
            logRefusal("child view controller " + describe(child) + " is an ancestor of " + description());
            return;
        }
    }
    if (child->m_presenting.lock()) {
        logRefusal(
            "child view controller " + describe(child) + " is presented and cannot be added to " + description());
        return;
    }
    if (child->parentViewController())
        child->removeFromParentViewController();
    // Set before the hook so the hook can read it; it is cleared when an appearance transition
    // ends or the child is removed. The parent link is still empty while the hook runs.
    child->m_movingToParent = true;
    child->willMoveToParentViewController(this);
    m_children.push_back(child);
    child->m_parent = sharedAs<UIViewController>();
}

void UIViewController::removeFromParentViewController()
{
    auto parent = parentViewController();
    if (!parent)
        return;
    // The parent's list may hold the last reference, so this one keeps the controller alive
    // through the erase and the hook below.
    auto keep = sharedAs<UIViewController>();
    std::erase(parent->m_children, keep);
    m_parent.reset();
    m_movingToParent = false;
    didMoveToParentViewController(nullptr);
}

// Modal links are kept on the topmost container, so a controller nested in a navigation controller
// presents from, and is presented as, the whole container.
std::shared_ptr<UIViewController> UIViewController::presentationRoot()
{
    auto root = sharedAs<UIViewController>();
    while (auto parent = root->parentViewController())
        root = parent;
    return root;
}

// Climbs the parents, so a child inside a presented container gets the same answer as the
// container.
std::shared_ptr<UIViewController> UIViewController::presentingViewController() const
{
    for (const UIViewController* c = this; c;) {
        if (auto presenting = c->m_presenting.lock())
            return presenting;
        auto parent = c->parentViewController();
        c = parent.get();
    }
    return nullptr;
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const
{
    for (const UIViewController* c = this; c;) {
        if (c->m_presented)
            return c->m_presented;
        auto parent = c->parentViewController();
        c = parent.get();
    }
    return nullptr;
}

bool UIViewController::isTransitionInProgress() { return transitions().running() > 0; }

// True means the presentation has begun, not that it has ended. On false the completion is not
// called and no links have changed.
bool UIViewController::presentViewController(
    const std::shared_ptr<UIViewController>& controller, bool animated, Completion completion)
{
    if (!controller || weak_from_this().expired())
        return false;
    auto presenter = presentationRoot();
    // A controller counts as active when it is the presenter, has a parent, is presented, is
    // presenting, or has its view in a window.
    bool active = controller == presenter || controller->parentViewController() || controller->m_presenting.lock()
        || controller->m_presented || (controller->m_view && controller->m_view->window());
    if (active) {
        logRefusal("Application tried to present modally an active controller " + describe(controller) + ".");
        return false;
    }
    if (transitions().running() > 0) {
        logRefusal("Warning: Attempt to present " + describe(controller) + " on " + describe(presenter) + " while a "
            + (transitions().dismissal ? "dismissal" : "presentation") + " is in progress!");
        return false;
    }
    // Each presenter holds one presented controller. With A presenting B, A cannot present C, but
    // B can.
    if (presenter->m_presented) {
        logRefusal("Warning: Attempt to present " + describe(controller) + " on " + describe(presenter)
            + " which is already presenting " + describe(presenter->m_presented));
        return false;
    }
    auto window = presenter->m_view ? presenter->m_view->window() : nullptr;
    if (!window) {
        logRefusal("Warning: Attempt to present " + describe(controller) + " on " + describe(presenter)
            + " whose view is not in the window hierarchy!");
        return false;
    }
    // Loaded after the checks above, so a controller they refuse does not load its view for
    // nothing.
    auto view = controller->view();
    if (!view)
        return false;

    // The presenter owns the presented controller, while the link back is weak, so the pair does
    // not keep itself alive.
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    bool keeps = keepsPresenterView(controller->m_modalPresentationStyle);
    placePresentedView(*view, *window, controller->m_modalPresentationStyle);
    qv::WindowOverlayView::insertBelowOverlays(*window, view);

    controller->m_beingPresented = true;
    // Begun before the callbacks, so an attempt to present or dismiss from viewWillAppear or
    // viewWillDisappear is refused.
    auto token = transitions().begin(false);
    // A presenter that stays visible under the new view gets no appearance callbacks.
    if (!keeps)
        presenter->setAppearance(false, animated, true);
    controller->setAppearance(true, animated, true);

    // The closure holds both controllers, so they last until the slide is over. It is mutable
    // because ending the transition resets its token.
    auto finish = [presenter, controller, keeps, animated, token, completion = std::move(completion)]() mutable {
        if (!keeps && presenter->m_view && presenter->m_view->superview()) {
            // Full-screen presentations take the covered views out of the window, as the device does.
            presenter->m_view->removeFromSuperview();
            // Records that the view was really taken out, which tells the dismissal whether to put
            // it back.
            presenter->m_presenterViewRemoved = true;
        }
        controller->m_beingPresented = false;
        // Ended before the "did" callbacks and the completion, so these may start another
        // presentation or a dismissal at once.
        transitions().end(token);
        controller->setAppearance(true, animated, false);
        if (!keeps)
            presenter->setAppearance(false, animated, false);
        if (completion)
            completion();
    };
    // Without animation the completion runs before this method returns.
    if (!animated) {
        finish();
        return true;
    }
    // Read after placement, so the slide ends at the transform the placed view has. The view first
    // jumps one window height down, outside the animation, then animates back.
    CGAffineTransform shown = view->transform();
    view->setTransform(CGAffineTransformTranslate(shown, 0, slideDistance(*window)));
    // The finished flag is ignored: an interrupted slide must still complete the bookkeeping.
    UIView::animateWithDuration(
        kTransitionDuration, 0, UIViewAnimationOptionCurveEaseInOut, [view, shown] { view->setTransform(shown); },
        [finish](bool) mutable { finish(); });
    return true;
}

// The nearest controller, from the receiver upwards, that presents something closes it; if none
// does, the receiver's own container is closed by its presenter. With A presenting B and B
// presenting C, a call on B or C closes C, and a call on A closes both. When nothing is presented
// or a transition is running, the completion is not called.
void UIViewController::dismissViewControllerAnimated(bool animated, Completion completion)
{
    if (weak_from_this().expired())
        return;
    std::shared_ptr<UIViewController> presenter;
    for (auto c = sharedAs<UIViewController>(); c && !presenter; c = c->parentViewController()) {
        if (c->m_presented)
            presenter = c;
    }
    if (!presenter)
        presenter = presentationRoot()->m_presenting.lock();
    if (!presenter)
        return;
    if (transitions().running() > 0) {
        logRefusal("Warning: Attempt to dismiss from view controller " + description()
            + " while a presentation or dismiss is in progress!");
        return;
    }
    presenter->dismissPresented(animated, completion);
}

void UIViewController::dismissPresented(bool animated, const Completion& completion)
{
    auto self = sharedAs<UIViewController>();
    // Ordered from the controller presented directly to the topmost one. The strong references
    // keep them alive after the links are cleared, until their last callbacks.
    std::vector<std::shared_ptr<UIViewController>> chain;
    for (auto c = m_presented; c; c = c->m_presented)
        chain.push_back(c);
    if (chain.empty())
        return;
    // Of the whole chain, just the topmost view slides; the others are removed in finish.
    auto top = chain.back();
    auto target = chain.front();
    std::shared_ptr<UIWindow> window = top->m_view ? top->m_view->window() : nullptr;
    if (!window && target->m_view)
        window = target->m_view->window();

    auto token = transitions().begin(true);
    for (auto& c : chain)
        c->m_beingDismissed = true;
    // The covered view goes back before the slide so that it is there to be uncovered.
    if (m_presenterViewRemoved && m_view && window) {
        qv::placeFullScreenView(*m_view, *window, UIApplication::sharedApplication()->statusBarOrientation());
        if (target->m_view && target->m_view->superview() == window)
            window->insertSubviewBelowSubview(m_view, target->m_view);
        else
            qv::WindowOverlayView::insertBelowOverlays(*window, m_view);
    }
    // Copied because the member is cleared now while finish needs the answer later.
    const bool wasCovered = m_presenterViewRemoved;
    m_presenterViewRemoved = false;
    // Callbacks run from the top down. Controllers already covered by a full-screen presentation
    // have disappeared before, and setAppearance ignores them.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->setAppearance(false, animated, true);
    setAppearance(true, animated, true);

    auto finish = [self, chain, animated, token, completion, wasCovered]() mutable {
        if (wasCovered) {
            // Queued ahead of what the uncovered controllers queue as they appear, and run once the dismissed ones
            // are gone: the allocator keeps the blocks of a few megabytes they freed (a screen's tiles and bands)
            // for reuse, and those would sit beside whatever the uncovered screen reads next.
            dispatch_async(dispatch_get_main_queue(), [] { malloc_trim(0); });
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto& c = *it;
            if (c->m_view)
                c->m_view->removeFromSuperview();
            c->m_presented.reset();
            c->m_presenting.reset();
            c->m_presenterViewRemoved = false;
            c->m_beingDismissed = false;
        }
        // Drops the last link to the chain before the callbacks, so viewDidAppear already finds
        // nothing presented here.
        self->m_presented.reset();
        transitions().end(token);
        self->setAppearance(true, animated, false);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (*it)->setAppearance(false, animated, false);
        if (completion)
            completion();
    };
    // With no window or no view there is nothing to slide, so the work finishes at once; the
    // callbacks still receive the animated value the caller gave.
    if (!animated || !window || !top->m_view) {
        finish();
        return;
    }
    auto view = top->m_view;
    CGAffineTransform gone = CGAffineTransformTranslate(view->transform(), 0, slideDistance(*window));
    UIView::animateWithDuration(
        kTransitionDuration, 0, UIViewAnimationOptionCurveEaseInOut, [view, gone] { view->setTransform(gone); },
        [finish](bool) mutable { finish(); });
}

// Derived from the supported mask so the two answers agree: with the default mask, upside down is
// accepted on a pad and refused elsewhere.
bool UIViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const
{
    return (supportedInterfaceOrientations() & UIInterfaceOrientationMaskFor(orientation)) != 0;
}

UIInterfaceOrientationMask UIViewController::supportedInterfaceOrientations() const
{
    return isPad() ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskAllButUpsideDown;
}

UIInterfaceOrientation UIViewController::interfaceOrientation() const
{
    return UIApplication::sharedApplication()->statusBarOrientation();
}

UIStatusBarStyle UIViewController::preferredStatusBarStyle() const { return UIStatusBarStyle::Default; }

// Reads m_view rather than view(), so walking the responder chain does not load a view. The
// superview comes first, then the parent, then the presenter.
std::shared_ptr<UIResponder> UIViewController::nextResponder() const
{
    if (m_view) {
        if (auto superview = m_view->superview())
            return superview;
    }
    if (auto parent = parentViewController())
        return parent;
    return m_presenting.lock();
}

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    setAppearance(isAppearing, animated, true);
}

// Closes whichever transition is open, with the animated value it was begun with. Does nothing
// when none is open.
void UIViewController::endAppearanceTransition()
{
    if (m_appearance == Appearance::Appearing)
        setAppearance(true, m_appearanceAnimated, false);
    else if (m_appearance == Appearance::Disappearing)
        setAppearance(false, m_appearanceAnimated, false);
}

// Steps through Appearing, Appeared, Disappearing and Disappeared. A begin towards the current
// direction and an end without its matching begin return early, and skip the children too, so
// callbacks are not doubled. A transition may be reversed midway: after Appearing, a disappearing
// begin is accepted and a late appearing end is then ignored.
void UIViewController::setAppearance(bool appearing, bool animated, bool begin)
{
    // A callback may drop the last outside reference to this controller.
    auto keep = sharedAs<UIViewController>();
    if (begin) {
        if (appearing) {
            if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared)
                return;
            // Loading comes first so that viewDidLoad runs before viewWillAppear.
            loadViewIfNeeded();
            // The state changes before the callback, so a nested call made from it sees the new
            // state and is not repeated.
            m_appearance = Appearance::Appearing;
            m_appearanceAnimated = animated;
            viewWillAppear(animated);
        } else {
            if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared)
                return;
            m_appearance = Appearance::Disappearing;
            m_appearanceAnimated = animated;
            viewWillDisappear(animated);
        }
    } else {
        if (appearing) {
            if (m_appearance != Appearance::Appearing)
                return;
            m_appearance = Appearance::Appeared;
            viewDidAppear(animated);
        } else {
            if (m_appearance != Appearance::Disappearing)
                return;
            m_appearance = Appearance::Disappeared;
            viewDidDisappear(animated);
        }
        // Cleared after the callback, which can still read why the controller appeared or left.
        m_movingToParent = false;
        m_movingFromParent = false;
    }
    // Parents go before children. The list is built after the callback, so a child added there
    // with its view in place is included, and it is a copy, so callbacks may change m_children.
    for (auto& child : childViewControllersForAppearance())
        child->setAppearance(appearing, animated, begin);
}

// Children with no loaded view, or with a view outside this controller's view, are left out: they
// are not on show with it.
std::vector<std::shared_ptr<UIViewController>> UIViewController::childViewControllersForAppearance() const
{
    std::vector<std::shared_ptr<UIViewController>> result;
    if (!m_view)
        return result;
    for (auto& child : m_children) {
        if (child->m_view && child->m_view->isDescendantOfView(m_view.get()))
            result.push_back(child);
    }
    return result;
}

void UIViewController::setRootViewControllerOfWindow(
    const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIViewController>& controller)
{
    if (!window)
        return;
    auto old = window->rootViewController();
    // Setting the current root again is allowed; a controller that has a parent or is presented is
    // refused.
    if (controller && controller != old && (controller->parentViewController() || controller->m_presenting.lock())) {
        logRefusal("Application tried to make the active controller " + describe(controller)
            + " the root view controller of a window.");
        return;
    }
    if (old && old != controller) {
        // Removal sits between the two halves, so viewWillDisappear still finds the view in the
        // window and viewDidDisappear finds it gone.
        old->setAppearance(false, false, true);
        if (old->m_view && old->m_view->superview() == window)
            old->m_view->removeFromSuperview();
        old->setAppearance(false, false, false);
    }
    window->m_rootViewController = controller;
    if (!controller)
        return;
    auto view = controller->view();
    if (!view)
        return;
    // A full-screen presentation has taken this view out; the dismissal puts it back and sends the
    // callbacks.
    if (controller->m_presented && controller->m_presenterViewRemoved)
        return;
    qv::placeFullScreenView(*view, *window, UIApplication::sharedApplication()->statusBarOrientation());
    // Index 0 places it behind whatever else the window already shows.
    if (view->superview() != window)
        window->insertSubviewAtIndex(view, 0);
    // Both halves run at once since nothing animates; a controller that has already appeared
    // ignores them.
    controller->setAppearance(true, false, true);
    controller->setAppearance(true, false, false);
}

void UIViewController::logRefusal(const std::string& text) { qv::logLine(text); }
