/*
 * Lays a view over a whole window, reports touches that end on it, and gives other views a place
 * beneath such overlays.
 */
#include "platform/uikit/WindowOverlayView.h"

#include "platform/uikit/InterfaceRotation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

namespace qv {

WindowOverlayView::WindowOverlayView()
{
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

void WindowOverlayView::showInWindow(const std::shared_ptr<UIWindow>& window)
{
    if (!window)
        return;
    auto self = sharedAs<UIView>();
    if (!self)
        return;
    placeFullScreenView(*this, *window, UIApplication::sharedApplication()->statusBarOrientation());
    window->addSubview(self);
}

void WindowOverlayView::fitToWindow()
{
    if (auto w = window())
        placeFullScreenView(*this, *w, UIApplication::sharedApplication()->statusBarOrientation());
}

void WindowOverlayView::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    (void)touches;
    (void)event;
    // The call runs on a copy, so a handler that replaces or clears m_tapOutside does not destroy
    // itself midway.
    if (auto handler = m_tapOutside)
        handler();
}

void WindowOverlayView::insertBelowOverlays(UIWindow& window, const std::shared_ptr<UIView>& view)
{
    if (!view)
        return;
    for (auto& subview : window.subviews()) {
        // Subviews run from back to front, so the first match is the rearmost overlay and the view
        // lands under them all. The view itself is skipped, as it may be an overlay already in the
        // window.
        if (subview != view && dynamic_cast<WindowOverlayView*>(subview.get())) {
            window.insertSubviewBelowSubview(view, subview);
            return;
        }
    }
    window.addSubview(view);
}

} // namespace qv
