#pragma once

#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>
#include <vector>

class UIEvent;
class UITouch;

using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

// An object in the responder chain. The default touch handlers pass the touches on to the next responder.
class UIResponder : public NSObject {
    QV_OBJECT(UIResponder, NSObject)
public:
    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, UIEvent* event);

    // First responder: one per process (text input routes keyboard events there).
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Answers false when the receiver cannot become first responder or the current one refuses to resign.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<UIResponder> currentFirstResponder();

    // Hooks for the keyboard: text input responders override these.
    virtual void insertText(const std::string&) { }
    virtual void deleteBackward() { }
    virtual bool hasText() const { return false; }
};
