/*
 * Keeps the process-wide record of windows and of the key window, and forwards each window's
 * events, layout and root controller changes to the code that does the work. Both records hold
 * weak references, so they never keep a window alive. A window enters the list only through
 * makeKeyAndVisible; makeKeyWindow alone changes just the key.
 */
#include "platform/uikit/UIWindow.h"

#include "platform/uikit/UIViewController.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/uikit/TouchDispatcher.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>

namespace {

struct Windows {
    std::vector<std::weak_ptr<UIWindow>> all;
    std::weak_ptr<UIWindow> key;
};

Windows& windows()
{
    return qv::PlatformContext::shared().service<Windows>(
        qv::PlatformService::Windows, [](Windows& windows) { windows = {}; });
}

std::vector<std::weak_ptr<UIWindow>>& allWindows() { return windows().all; }

std::weak_ptr<UIWindow>& keyWindowRef() { return windows().key; }

} // namespace

UIWindow::UIWindow()
    : UIWindow(UIScreen::mainScreen()->bounds())
{
}

UIWindow::UIWindow(CGRect frame)
    : UIView(frame)
    , m_touchDispatcher(std::make_unique<qv::TouchDispatcher>(*this))
{
}

// Defined here because destroying the unique_ptr needs the complete TouchDispatcher, which the
// header only forward-declares.
UIWindow::~UIWindow() = default;

void UIWindow::makeKeyWindow() { keyWindowRef() = sharedAs<UIWindow>(); }

void UIWindow::makeKeyAndVisible()
{
    auto self = sharedAs<UIWindow>();
    auto& windows = allWindows();
    // Dropping the window's own entry before the push prevents duplicates and moves it last: A, B
    // becomes B, A when A is shown again.
    std::erase_if(windows, [&](auto& w) { return w.expired() || w.lock() == self; });
    windows.push_back(self);
    setHidden(false);
    makeKeyWindow();
}

bool UIWindow::isKeyWindow() const { return keyWindowRef().lock().get() == this; }

std::shared_ptr<UIWindow> UIWindow::keyWindow() { return keyWindowRef().lock(); }

std::vector<std::shared_ptr<UIWindow>> UIWindow::windows()
{
    std::vector<std::shared_ptr<UIWindow>> result;
    for (auto& weak : allWindows())
        if (auto w = weak.lock())
            result.push_back(w);
    // Stability keeps windows of equal level in the order they were last shown.
    std::stable_sort(
        result.begin(), result.end(), [](auto& a, auto& b) { return a->windowLevel() < b->windowLevel(); });
    return result;
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller)
{
    UIViewController::setRootViewControllerOfWindow(sharedAs<UIWindow>(), controller);
}

void UIWindow::sendEvent(UIEvent& event)
{
    // Keeps the window alive if a touch handler releases its last other owner.
    auto keep = sharedAs<UIWindow>();
    m_touchDispatcher->sendEvent(event);
}

void UIWindow::layoutAndDisplayIfNeeded()
{
    auto keep = sharedAs<UIWindow>();
    layoutTreeIfNeeded();
}
