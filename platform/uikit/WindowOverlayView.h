#pragma once

#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>

class UIWindow;

namespace qv {

// A view that covers a whole window above its controllers' views: the dimmed layer of alerts and action sheets.
// Presented controllers go below overlays, so an alert stays in front of a presentation that starts under it.
class WindowOverlayView : public UIView {
public:
    WindowOverlayView();

    // Adds the overlay as the window's frontmost view, turned to the interface orientation.
    void showInWindow(const std::shared_ptr<UIWindow>& window);
    // Refits the overlay after a rotation.
    void fitToWindow();

    // Called for a tap on the overlay itself, outside the views it holds.
    void setTapOutsideHandler(std::function<void()> handler) { m_tapOutside = std::move(handler); }
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

    // Inserts a controller's view into the window below any overlay.
    static void insertBelowOverlays(UIWindow& window, const std::shared_ptr<UIView>& view);

private:
    std::function<void()> m_tapOutside;
};

} // namespace qv
