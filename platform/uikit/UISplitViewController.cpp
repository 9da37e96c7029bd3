/*
 * Keeps up to two child controllers and arranges their views as one full area or two columns.
 * shownControllers decides which children are visible, and replacement, loading, layout and
 * appearance reporting all rely on it. setViewControllers filters the new list, takes out children
 * that left, adopts the new ones and places the views; before the view is loaded it changes only
 * the parent links, and viewDidLoad adds the views later.
 */
#include "platform/uikit/UISplitViewController.h"

#include "platform/foundation/DeviceSettings.h"

#include <algorithm>

bool UISplitViewController::isCollapsed() const
{
    // A lone controller counts as collapsed on a pad too, so it fills the container instead of a
    // column.
    return DeviceSettings::shared().idiom() != UIUserInterfaceIdiom::Pad || m_controllers.size() < 2;
}

void UISplitViewController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers)
{
    std::vector<std::shared_ptr<UIViewController>> accepted;
    for (auto& controller : controllers) {
        if (!controller || std::find(accepted.begin(), accepted.end(), controller) != accepted.end())
            continue;
        // A controller whose parent is already this container passes, so a list may reuse current
        // children.
        auto parent = controller->parentViewController();
        if ((parent && parent.get() != this) || controller->presentingViewController()) {
            logRefusal("UISplitViewController: a controller that is shown elsewhere cannot become a column");
            continue;
        }
        accepted.push_back(std::move(controller));
        // Entries after the second accepted one are not looked at, so they are dropped without a
        // log line.
        if (accepted.size() == 2)
            break;
    }
    const bool onScreen = isViewLoaded() && view()->window() && isAppeared();
    // Has to be read before m_controllers is replaced, because shownControllers works from that
    // member.
    const auto shownBefore = shownControllers();
    for (auto& old : m_controllers) {
        if (std::find(accepted.begin(), accepted.end(), old) != accepted.end())
            continue;
        old->willMoveToParentViewController(nullptr);
        // Only a child that was visible gets disappearance calls; a detail hidden by the collapsed
        // layout never appeared here, so its view is just detached.
        if (onScreen && std::find(shownBefore.begin(), shownBefore.end(), old) != shownBefore.end()) {
            old->beginAppearanceTransition(false, false);
            old->view()->removeFromSuperview();
            old->endAppearanceTransition();
        } else if (old->isViewLoaded()) {
            old->view()->removeFromSuperview();
        }
        old->removeFromParentViewController();
    }
    // The old list tells newcomers from kept children, both for adoption here and for the didMove
    // calls at the end. Going from A, B to A, C adopts only C.
    const auto before = m_controllers;
    m_controllers = std::move(accepted);
    for (auto& controller : m_controllers) {
        if (std::find(before.begin(), before.end(), controller) == before.end())
            addChildViewController(controller);
    }
    if (isViewLoaded()) {
        const auto shown = shownControllers();
        for (auto& controller : shown) {
            // Read before addSubview changes the answer. A view already in place gets no second
            // appearance transition.
            const bool entering = controller->view()->superview() != view();
            if (entering && onScreen)
                controller->beginAppearanceTransition(true, false);
            if (entering)
                view()->addSubview(controller->view());
            if (entering && onScreen)
                controller->endAppearanceTransition();
        }
        // Kept children need new frames too: going from one controller to two on a pad shrinks the
        // first from full width to the column.
        placeViews();
    }
    // Comes last so that newcomers hear of the move once their visible views are in place.
    for (auto& controller : m_controllers) {
        if (std::find(before.begin(), before.end(), controller) == before.end())
            controller->didMoveToParentViewController(this);
    }
}

std::vector<std::shared_ptr<UIViewController>> UISplitViewController::shownControllers() const
{
    if (m_controllers.empty())
        return {};
    if (isCollapsed())
        return { m_controllers.front() };
    return m_controllers;
}

void UISplitViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    for (auto& controller : shownControllers())
        view()->addSubview(controller->view());
    placeViews();
}

void UISplitViewController::placeViews()
{
    if (!isViewLoaded())
        return;
    const CGRect bounds = view()->bounds();
    const auto shown = shownControllers();
    for (size_t i = 0; i < shown.size(); ++i) {
        CGRect frame = bounds;
        if (shown.size() == 2) {
            // A container 1024 wide gives columns of 320 and 704; one only 300 wide gives 300 and
            // 0, never a negative width.
            const CGFloat column = std::min(kPrimaryColumnWidth, bounds.size.width);
            frame = i == 0
                ? CGRectMake(0, 0, column, bounds.size.height)
                : CGRectMake(column, 0, std::max<CGFloat>(0, bounds.size.width - column), bounds.size.height);
        }
        auto child = shown[i]->view();
        // The frames are computed afresh here, so a resizing mask would only shift them in
        // between.
        child->setAutoresizingMask(UIViewAutoresizingNone);
        child->setFrame(frame);
    }
}

void UISplitViewController::layoutContainedViews() { placeViews(); }

std::vector<std::shared_ptr<UIViewController>> UISplitViewController::childViewControllersForAppearance() const
{
    return isViewLoaded() ? shownControllers() : std::vector<std::shared_ptr<UIViewController>> {};
}
