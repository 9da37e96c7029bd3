#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

#include <memory>
#include <vector>

class UIGestureRecognizer;
class UIView;
class UIWindow;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift. Locations are kept in window coordinates and converted on
// request, so they follow views that move during the touch.
class UITouch : public NSObject {
    QV_OBJECT(UITouch, NSObject)
public:
    UITouchPhase phase() const { return m_phase; }
    unsigned tapCount() const { return m_tapCount; }
    double timestamp() const { return m_timestamp; }
    // The view hit when the touch began; stays for the touch's life.
    std::shared_ptr<UIView> view() const { return m_view.lock(); }
    std::shared_ptr<UIWindow> window() const { return m_window.lock(); }
    // nullptr: window coordinates.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    // The recognisers that receive this touch (the hit view's and its ancestors', closest first).
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers() const;

    // Set by the window while it delivers the touch.
    void setPhase(UITouchPhase phase) { m_phase = phase; }
    void setTapCount(unsigned count) { m_tapCount = count; }
    void setTimestamp(double timestamp) { m_timestamp = timestamp; }
    void setView(const std::shared_ptr<UIView>& view) { m_view = view; }
    void setWindow(const std::shared_ptr<UIWindow>& window) { m_window = window; }
    // Moves the touch to a new window location; the old one becomes the previous location.
    void moveTo(CGPoint windowLocation);
    void setLocation(CGPoint windowLocation)
    {
        m_location = windowLocation;
        m_previousLocation = windowLocation;
    }
    CGPoint windowLocation() const { return m_location; }
    void setGestureRecognizers(std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers)
    {
        m_recognizers = std::move(recognizers);
    }
    // Touches held back from the view (delaysTouchesBegan) or cancelled for it by a recogniser.
    bool isDeliveredToView() const { return m_deliveredToView; }
    void setDeliveredToView(bool delivered) { m_deliveredToView = delivered; }
    bool isCancelledForView() const { return m_cancelledForView; }
    void setCancelledForView(bool cancelled) { m_cancelledForView = cancelled; }

private:
    CGPoint m_location {};
    CGPoint m_previousLocation {};
    UITouchPhase m_phase { UITouchPhase::Began };
    unsigned m_tapCount { 1 };
    double m_timestamp { 0 };
    std::weak_ptr<UIView> m_view;
    std::weak_ptr<UIWindow> m_window;
    std::vector<std::weak_ptr<UIGestureRecognizer>> m_recognizers;
    bool m_deliveredToView { false };
    bool m_cancelledForView { false };
};
