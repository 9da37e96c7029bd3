/*
 * Passes touches along the responder chain and keeps track of the one first responder. A default
 * touch handler calls the same handler on the next responder, and the touch is dropped where the
 * chain ends. The first responder sits in a weak slot held by PlatformContext, so it is not kept
 * alive by its role.
 */
#include "platform/uikit/UIResponder.h"

#include "platform/foundation/PlatformContext.h"

namespace {

std::weak_ptr<UIResponder>& firstResponder()
{
    return qv::PlatformContext::shared().service<std::weak_ptr<UIResponder>>(
        qv::PlatformService::FirstResponder, [](std::weak_ptr<UIResponder>& responder) { responder.reset(); });
}

} // namespace

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event)
{
    if (auto next = nextResponder())
        next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event)
{
    if (auto next = nextResponder())
        next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    if (auto next = nextResponder())
        next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    if (auto next = nextResponder())
        next->touchesCancelled(touches, event);
}

bool UIResponder::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // The holder is asked through its virtual method, so an override can refuse; the slot is
    // overwritten only after it agrees.
    if (auto current = firstResponder().lock()) {
        if (!current->resignFirstResponder())
            return false;
    }
    firstResponder() = sharedAs<UIResponder>();
    return true;
}

bool UIResponder::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (!canResignFirstResponder())
        return false;
    firstResponder().reset();
    return true;
}

bool UIResponder::isFirstResponder() const
{
    auto current = firstResponder().lock();
    // A holder that has been destroyed locks to null and counts as none.
    return current && current.get() == this;
}

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return firstResponder().lock(); }
