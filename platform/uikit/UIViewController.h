#pragma once

#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UINavigationController;
class UINavigationItem;
class UISplitViewController;
class UIWindow;
enum class UIStatusBarStyle;

enum class UIModalPresentationStyle {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    Popover = 7,
};

// Bit flags, combined with |.
enum UIRectEdge : uint32_t {
    UIRectEdgeNone = 0,
    UIRectEdgeTop = 1 << 0,
    UIRectEdgeLeft = 1 << 1,
    UIRectEdgeBottom = 1 << 2,
    UIRectEdgeRight = 1 << 3,
    UIRectEdgeAll = 15,
};

// Manages one screenful: a view loaded on first use, the appearance calls around it, a navigation item, child
// controllers, modal presentation and the answers to rotation.
//
// Appearance calls come in the device's order. Presenting B from A: A viewWillDisappear, B viewWillAppear, (the
// slide), B viewDidAppear, A viewDidDisappear, then the completion; dismissing: B viewWillDisappear, A
// viewWillAppear, (the slide), A viewDidAppear, B viewDidDisappear, then the completion. A controller never gets
// two will- or did-calls in a row for the same direction.
class UIViewController : public UIResponder {
    QV_OBJECT(UIViewController, UIResponder)
public:
    using Completion = std::function<void()>;
    // How long an animated presentation or dismissal slides.
    static constexpr double kTransitionDuration = 0.4;

    UIViewController();
    ~UIViewController() override;

    // The view, loaded on first use (loadView, then viewDidLoad, once). Needs the controller to be owned by a
    // shared pointer; from a constructor it answers nullptr.
    std::shared_ptr<UIView> view();
    // A view given here counts as loaded; viewDidLoad does not run for it.
    void setView(std::shared_ptr<UIView> view);
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadViewIfNeeded() { (void)view(); }
    // Makes a plain view the size of the screen. Overrides set their own with setView.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Around the layout of the controller's own view (the default view calls them).
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }
    virtual void didReceiveMemoryWarning() { }

    // Setting the title also titles the navigation item.
    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string title);
    // Made on first use, titled with the controller's title.
    std::shared_ptr<UINavigationItem> navigationItem();
    // The nearest navigation controller among the ancestors.
    std::shared_ptr<UINavigationController> navigationController() const;
    // The nearest split view controller among the ancestors.
    std::shared_ptr<UISplitViewController> splitViewController() const;

    // Containment. Adding calls willMoveToParentViewController with the new parent; the container calls
    // didMoveToParentViewController when it has placed the child's view. Removing calls
    // didMoveToParentViewController with null; the container calls willMove before. A controller that is
    // presented, or an ancestor of the parent, cannot become a child (refused with a log line).
    std::shared_ptr<UIViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(UIViewController* parent) { (void)parent; }
    bool isMovingToParentViewController() const { return m_movingToParent; }
    bool isMovingFromParentViewController() const { return m_movingFromParent; }

    // Modal presentation. The controller that really presents is the outermost container of the receiver; the
    // presented view covers the window above it (full screen; on a pad, sheets and popovers are centred panels
    // over the presenter). Animated presentations slide up over kTransitionDuration on the run loop clock.
    // Refused with a log line, and no completion: a null or already active controller, a presenter that is not
    // in a window, a presenter that already presents ("Attempt to present ... which is already presenting ..."),
    // and any present while another presentation or dismissal runs. Answers whether the presentation started.
    bool presentViewController(
        const std::shared_ptr<UIViewController>& controller, bool animated, Completion completion = {});
    // Dismisses what the receiver presents (with everything presented above it), or, when it presents nothing,
    // the receiver itself from its presenter. Refused with a log line while another transition runs; does
    // nothing when there is nothing to dismiss.
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    // Both are answered for children too: from the ancestor that presents or is presented.
    std::shared_ptr<UIViewController> presentingViewController() const;
    std::shared_ptr<UIViewController> presentedViewController() const;
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    UIModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { m_modalPresentationStyle = style; }
    // True while any presentation or dismissal of the process runs.
    static bool isTransitionInProgress();

    // Rotation answers, asked of the top controller of a window when the device turns. The phone supports every
    // orientation but upside down, the pad every one.
    virtual bool shouldAutorotate() const { return true; }
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const;
    virtual UIInterfaceOrientationMask supportedInterfaceOrientations() const;
    UIInterfaceOrientation interfaceOrientation() const;
    virtual void willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
    {
        (void)orientation;
        (void)duration;
    }
    virtual void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration)
    {
        (void)orientation;
        (void)duration;
    }
    virtual void didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation) { (void)fromOrientation; }

    // Layout flags, kept for the containers and scroll views that read them.
    bool automaticallyAdjustsScrollViewInsets() const { return m_automaticallyAdjustsScrollViewInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { m_automaticallyAdjustsScrollViewInsets = adjusts; }
    uint32_t edgesForExtendedLayout() const { return m_edgesForExtendedLayout; }
    void setEdgesForExtendedLayout(uint32_t edges) { m_edgesForExtendedLayout = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return m_extendedLayoutIncludesOpaqueBars; }
    void setExtendedLayoutIncludesOpaqueBars(bool includes) { m_extendedLayoutIncludesOpaqueBars = includes; }
    virtual UIStatusBarStyle preferredStatusBarStyle() const;
    virtual bool prefersStatusBarHidden() const { return false; }

    // The view's superview, else the parent, else the presenter.
    std::shared_ptr<UIResponder> nextResponder() const override;

    // Appearance for containers that place children's views themselves: pairs of begin/end run the will/did
    // calls on the controller and on its children that are on screen with it.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }

    // Makes the controller the window's root: the old root's view leaves (with its disappear calls), the new
    // one covers the window in the interface orientation and appears.
    static void setRootViewControllerOfWindow(
        const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIViewController>& controller);

    // The controllers that rotation and appearance calls are passed on to. Containers narrow this (a navigation
    // controller passes them to its top controller only).
    virtual std::vector<std::shared_ptr<UIViewController>> childViewControllersForAppearance() const;

    // Called by the controller's own view during its layout, between viewWillLayoutSubviews and
    // viewDidLayoutSubviews; containers place their bars and children here.
    virtual void layoutContainedViews() { }

protected:
    // Logs a refused call the way the device warns about it.
    static void logRefusal(const std::string& text);

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // The outermost container: the controller that presents and is presented on behalf of its descendants.
    std::shared_ptr<UIViewController> presentationRoot();
    void dismissPresented(bool animated, const Completion& completion);
    void setAppearance(bool appearing, bool animated, bool begin);

    std::shared_ptr<UIView> m_view;
    std::string m_title;
    std::shared_ptr<UINavigationItem> m_navigationItem;
    std::weak_ptr<UIViewController> m_parent;
    std::vector<std::shared_ptr<UIViewController>> m_children;
    std::shared_ptr<UIViewController> m_presented;
    std::weak_ptr<UIViewController> m_presenting;
    UIModalPresentationStyle m_modalPresentationStyle { UIModalPresentationStyle::FullScreen };
    Appearance m_appearance { Appearance::Disappeared };
    bool m_appearanceAnimated { false };
    uint32_t m_edgesForExtendedLayout { UIRectEdgeAll };
    bool m_loadingView { false };
    bool m_automaticallyAdjustsScrollViewInsets { true };
    bool m_extendedLayoutIncludesOpaqueBars { false };
    bool m_beingPresented { false };
    bool m_beingDismissed { false };
    bool m_movingToParent { false };
    bool m_movingFromParent { false };
    // The presenter's view left the window for a full-screen presentation and comes back on dismissal.
    bool m_presenterViewRemoved { false };
};
