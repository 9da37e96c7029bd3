/*
 * Converts a touch's stored window locations into a view's coordinates on request, and hands out
 * the recognisers that still exist.
 */
#include "platform/uikit/UITouch.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

CGPoint UITouch::locationInView(const UIView* view) const
{
    return view ? view->convertPointFromView(m_location, nullptr) : m_location;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const
{
    return view ? view->convertPointFromView(m_previousLocation, nullptr) : m_previousLocation;
}

void UITouch::moveTo(CGPoint windowLocation)
{
    m_previousLocation = m_location;
    m_location = windowLocation;
}

std::vector<std::shared_ptr<UIGestureRecognizer>> UITouch::gestureRecognizers() const
{
    std::vector<std::shared_ptr<UIGestureRecognizer>> result;
    // Held weakly, so one destroyed during the touch is left out; the rest keep their order.
    for (auto& weak : m_recognizers)
        if (auto r = weak.lock())
            result.push_back(r);
    return result;
}
