/*
 * Holds a set of touches with a timestamp and answers queries on it by returning new, filtered
 * sets.
 */
#pragma once

#include "platform/runtime/NSObject.h"
#include "platform/uikit/UIResponder.h"

#include <memory>

class UIGestureRecognizer;
class UIView;
class UIWindow;

enum class UIEventType { Touches, Motion, RemoteControl };

// One delivery of touches: every touch currently on the screen, some of which changed.
class UIEvent : public NSObject {
    QV_OBJECT(UIEvent, NSObject)
public:
    // Fixed, so an event of this class reports no other type.
    UIEventType type() const { return UIEventType::Touches; }
    double timestamp() const { return m_timestamp; }
    void setTimestamp(double timestamp) { m_timestamp = timestamp; }
    // The reference shows the event's own set, so a later setAllTouches changes what it refers to.
    const UITouchSet& allTouches() const { return m_touches; }
    void setAllTouches(UITouchSet touches) { m_touches = std::move(touches); }
    UITouchSet touchesForView(const UIView* view) const;
    UITouchSet touchesForWindow(const UIWindow* window) const;
    UITouchSet touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const;

private:
    UITouchSet m_touches;
    double m_timestamp { 0 };
};
