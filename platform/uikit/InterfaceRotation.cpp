/*
 * Carries a change of device orientation through to the views. The device observer calls
 * rotateInterfaceToOrientation, which asks the key window's topmost controller, stores the new
 * orientation in the application and then rotates the windows one by one. For each window,
 * rotateWindow sends the will callbacks, places the views inside an animation and sends the did
 * callbacks on completion. The window's own bounds stay as they are; the controllers' views get
 * swapped bounds and a rotation transform instead.
 */
#include "platform/uikit/InterfaceRotation.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/WindowOverlayView.h"

#include <cmath>

namespace qv {

namespace {

CGFloat angleOf(UIInterfaceOrientation orientation)
{
    switch (orientation) {
    case UIInterfaceOrientation::LandscapeLeft:
        return -M_PI_2;
    case UIInterfaceOrientation::LandscapeRight:
        return M_PI_2;
    case UIInterfaceOrientation::PortraitUpsideDown:
        return M_PI;
    default:
        return 0;
    }
}

std::shared_ptr<UIViewController> topController(const std::shared_ptr<UIViewController>& root)
{
    auto top = root;
    // The last test stops the walk at a controller that presents itself, which would otherwise
    // loop forever. A null root gives null.
    while (top && top->presentedViewController() && top->presentedViewController() != top)
        top = top->presentedViewController();
    return top;
}

// The root and the presented controllers whose views are in the window.
std::vector<std::shared_ptr<UIViewController>> controllersOnScreen(const UIWindow& window)
{
    std::vector<std::shared_ptr<UIViewController>> result;
    for (auto c = window.rootViewController(); c;) {
        if (c->isViewLoaded() && c->view()->window().get() == &window)
            result.push_back(c);
        auto next = c->presentedViewController();
        if (next == c)
            break;
        c = next;
    }
    return result;
}

template<class F> void forTree(const std::shared_ptr<UIViewController>& controller, const F& f)
{
    // Parents are called before their children.
    f(*controller);
    for (auto& child : controller->childViewControllersForAppearance())
        forTree(child, f);
}

void rotateWindow(
    const std::shared_ptr<UIWindow>& window, UIInterfaceOrientation from, UIInterfaceOrientation to, double duration)
{
    // Controllers and overlays are collected before any callback runs, so will and did reach the
    // same top-level controllers even if a callback presents or dismisses one.
    auto controllers = controllersOnScreen(*window);
    std::vector<std::shared_ptr<WindowOverlayView>> overlays;
    for (auto& subview : window->subviews()) {
        if (auto overlay = std::dynamic_pointer_cast<WindowOverlayView>(subview))
            overlays.push_back(overlay);
    }
    for (auto& c : controllers)
        forTree(c, [&](UIViewController& each) { each.willRotateToInterfaceOrientation(to, duration); });
    // The animations block captures locals by reference and relies on running before this call
    // returns, as in UIKit. The completion can run later, so it copies the list, which also keeps
    // the controllers alive until then.
    UIView::animateWithDuration(
        duration,
        [&] {
            for (auto& c : controllers) {
                auto view = c->view();
                if (c == window->rootViewController())
                    placeFullScreenView(*view, *window, to);
                else {
                    // Panels keep their size and turn about the window's centre.
                    CGSize size = view->bounds().size;
                    // The view still has its old bounds, so the comparison uses the old
                    // orientation. In a 320 by 480 window leaving portrait, a 320 by 480 view
                    // counts as full screen and becomes 480 by 320; a 270 by 200 panel keeps its
                    // size.
                    CGSize full = interfaceSizeOfWindow(*window, from);
                    if (size.width == full.width && size.height == full.height)
                        placeFullScreenView(*view, *window, to);
                    else
                        placeCenteredView(*view, *window, to, size);
                }
                // Laying out inside the block lets the subviews' new frames animate along with the
                // turn.
                view->layoutIfNeeded();
                forTree(
                    c, [&](UIViewController& each) { each.willAnimateRotationToInterfaceOrientation(to, duration); });
            }
            for (auto& overlay : overlays)
                overlay->fitToWindow();
        },
        [controllers, from](bool) {
            for (auto& c : controllers)
                forTree(c, [&](UIViewController& each) { each.didRotateFromInterfaceOrientation(from); });
        });
}

} // namespace

CGSize interfaceSizeOfWindow(const UIWindow& window, UIInterfaceOrientation orientation)
{
    CGSize size = window.bounds().size;
    if (UIInterfaceOrientationIsLandscape(orientation))
        std::swap(size.width, size.height);
    return size;
}

void placeCenteredView(UIView& view, const UIWindow& window, UIInterfaceOrientation orientation, CGSize size)
{
    CGRect windowBounds = window.bounds();
    // Starting from identity and setting an absolute angle keeps successive rotations from adding
    // up. Bounds and centre are set rather than the frame: 480 by 320 centred at (160, 240) and
    // turned a quarter covers a 320 by 480 window exactly.
    view.setTransform(CGAffineTransformIdentity);
    view.setBounds(CGRectMake(0, 0, size.width, size.height));
    view.setCenter(CGPointMake(CGRectGetMidX(windowBounds), CGRectGetMidY(windowBounds)));
    CGFloat angle = angleOf(orientation);
    if (angle != 0)
        view.setTransform(CGAffineTransformMakeRotation(angle));
}

void placeFullScreenView(UIView& view, const UIWindow& window, UIInterfaceOrientation orientation)
{
    placeCenteredView(view, window, orientation, interfaceSizeOfWindow(window, orientation));
}

double rotationDuration(UIInterfaceOrientation from, UIInterfaceOrientation to)
{
    // Two orientations of the same family, both portrait or both landscape, are a half turn apart.
    bool halfTurn = UIInterfaceOrientationIsPortrait(from) == UIInterfaceOrientationIsPortrait(to);
    return halfTurn ? 0.8 : 0.4;
}

bool rotateInterfaceToOrientation(UIInterfaceOrientation orientation)
{
    if (orientation == UIInterfaceOrientation::Unknown)
        return false;
    auto application = UIApplication::sharedApplication();
    auto from = application->statusBarOrientation();
    if (from == orientation)
        return true;
    // Only the key window's top controller can refuse; without a key window or a root controller
    // the rotation goes ahead unasked.
    if (auto key = UIWindow::keyWindow()) {
        if (auto top = topController(key->rootViewController())) {
            if (!top->shouldAutorotate()
                || !(top->supportedInterfaceOrientations() & UIInterfaceOrientationMaskFor(orientation)))
                return false;
        }
    }
    // Stored before the windows rotate, so controllers that read it in their callbacks already see
    // the new orientation.
    application->setStatusBarOrientation(orientation);
    double duration = rotationDuration(from, orientation);
    for (auto& window : UIWindow::windows()) {
        if (window->rootViewController())
            rotateWindow(window, from, orientation, duration);
    }
    return true;
}

void installDeviceOrientationHandling()
{
    UIDevice::setOrientationObserver([](UIDeviceOrientation orientation) {
        auto device = UIDevice::currentDevice();
        // The answer is ignored: the notification below goes out even when the interface refuses
        // to turn, and after any accepted rotation has been started.
        rotateInterfaceToOrientation(UIInterfaceOrientationForDeviceOrientation(orientation));
        if (device->isGeneratingDeviceOrientationNotifications())
            NSNotificationCenter::defaultCenter()->postNotificationName(
                UIDeviceOrientationDidChangeNotification, device);
    });
}

} // namespace qv
