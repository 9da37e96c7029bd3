#pragma once

#include "platform/uikit/UIView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIViewController;
class UIScreen;

namespace qv {
class TouchDispatcher;
}

using UIWindowLevel = CGFloat;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;

// The root of a view tree on the screen. It delivers touches (hit-testing, gesture recognisers, the hit view),
// runs the layout pass and renders its layer tree.
class UIWindow : public UIView {
    QV_OBJECT(UIWindow, UIView)
public:
    UIWindow();
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;

    void makeKeyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // The key window of the process, if any.
    static std::shared_ptr<UIWindow> keyWindow();
    // Windows shown on the screen, lowest level first.
    static std::vector<std::shared_ptr<UIWindow>> windows();

    UIWindowLevel windowLevel() const { return m_windowLevel; }
    void setWindowLevel(UIWindowLevel level) { m_windowLevel = level; }

    // The controller layer installs the controller's view; the window keeps the reference.
    std::shared_ptr<UIViewController> rootViewController() const { return m_rootViewController; }
    // Installs the controller's view over the window and runs its appearance calls (the old root's view leaves).
    virtual void setRootViewController(std::shared_ptr<UIViewController> controller);

    // Delivers a touch event: hit-tests began touches, feeds the gesture recognisers of the hit view's chain
    // and then the hit views, as the recognisers allow.
    void sendEvent(UIEvent& event);

    // The layout pass (top down) and the drawing of dirty backing stores, before a frame.
    void layoutAndDisplayIfNeeded();

    // Screen space is window space: the window fills the screen.
    CGPoint convertPointToWindow(CGPoint point, const UIView* view) const { return convertPointFromView(point, view); }

private:
    UIWindowLevel m_windowLevel { UIWindowLevelNormal };
    friend class UIViewController;
    std::shared_ptr<UIViewController> m_rootViewController;
    std::unique_ptr<qv::TouchDispatcher> m_touchDispatcher;
};
