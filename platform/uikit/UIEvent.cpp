/*
 * Picks from the event's touches those that belong to a given view, window or gesture recogniser,
 * keeping their order.
 */
#include "platform/uikit/UIEvent.h"

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

UITouchSet UIEvent::touchesForView(const UIView* view) const
{
    UITouchSet result;
    // A touch without a view is passed over, so a null argument gives an empty set rather than the
    // unattached touches.
    for (auto& touch : m_touches)
        if (auto v = touch->view(); v && v.get() == view)
            result.push_back(touch);
    return result;
}

UITouchSet UIEvent::touchesForWindow(const UIWindow* window) const
{
    UITouchSet result;
    for (auto& touch : m_touches)
        if (auto w = touch->window(); w && w.get() == window)
            result.push_back(touch);
    return result;
}

UITouchSet UIEvent::touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const
{
    UITouchSet result;
    for (auto& touch : m_touches)
        for (auto& r : touch->gestureRecognizers())
            if (r.get() == recognizer) {
                result.push_back(touch);
                // Stops at the first match so that a touch is added once at most.
                break;
            }
    return result;
}
