#pragma once

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>
#include <vector>

class UIGestureRecognizer;
class UIPanGestureRecognizer;

// A stack of controllers under a navigation bar. The bar shows the navigation items of the stack; its back
// button pops. Pushing and popping run the appearance calls in the device's order (old viewWillDisappear, new
// viewWillAppear, (the slide), old viewDidDisappear, new viewDidAppear) while the navigation controller is on
// screen; a transition that is still sliding is finished at once when the next one starts.
class UINavigationController : public UIViewController, public UINavigationBarDelegate {
    QV_OBJECT(UINavigationController, UIViewController)
public:
    static constexpr double kPushDuration = 0.35;
    static constexpr double kHideShowBarDuration = 0.2;

    static std::shared_ptr<UINavigationController> initWithRootViewController(
        const std::shared_ptr<UIViewController>& root);
    UINavigationController();
    ~UINavigationController() override;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_stack; }
    // Replaces the stack. Nulls, repeats, navigation controllers and controllers that are active elsewhere are
    // left out (with a log line).
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated = false);
    std::shared_ptr<UIViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The top controller, or what it presents.
    std::shared_ptr<UIViewController> visibleViewController() const;

    // Refused with a log line: null, a controller already on a stack or presented, a navigation controller.
    void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
    // The root is never popped: these answer nullptr / an empty list then.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    // A controller not on the stack pops nothing.
    std::vector<std::shared_ptr<UIViewController>> popToViewController(
        const std::shared_ptr<UIViewController>& controller, bool animated);

    const std::shared_ptr<UINavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // An edge pan that pops, enabled by default; disabling it keeps swipes from popping.
    const std::shared_ptr<UIPanGestureRecognizer>& interactivePopGestureRecognizer();

    void loadView() override;
    void viewDidLoad() override;
    void layoutContainedViews() override;
    std::vector<std::shared_ptr<UIViewController>> childViewControllersForAppearance() const override;

    // UINavigationBarDelegate
    UIBarPosition positionForBar(UIView& bar) override;
    bool navigationBarShouldPopItem(UINavigationBar& bar, UINavigationItem& item) override;

private:
    bool canJoinStack(const std::shared_ptr<UIViewController>& controller) const;
    // Moves from the current top to a new stack with its appearance calls and the slide.
    void transition(std::vector<std::shared_ptr<UIViewController>> newStack, bool animated, bool push);
    void finishPendingTransition();
    void syncBarItems();
    CGRect contentFrameFor(const UIViewController& controller) const;
    CGRect barFrame() const;
    void handlePopGesture(UIGestureRecognizer& recognizer);

    std::vector<std::shared_ptr<UIViewController>> m_stack;
    std::shared_ptr<UINavigationBar> m_navigationBar;
    std::shared_ptr<UIPanGestureRecognizer> m_popRecognizer;
    std::function<void()> m_finishTransition;
    uint64_t m_transitionGeneration { 0 };
    CGFloat m_popStartX { 0 };
    bool m_navigationBarHidden { false };
};
