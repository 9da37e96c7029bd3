#pragma once

#include "platform/runtime/NSObject.h"

#include <memory>

class UIColor;
class UIView;

// Appearance proxies: values recorded for every view of a class (subclasses included), optionally only where an
// instance of a container class (a view or a view controller) lies on the view's way up the responder chain. A
// view takes the values when it enters a window, in the order they were recorded; values set on the view later
// win, and views already on screen keep theirs until they enter a window again. Main thread only.
class UIAppearance {
public:
    // [ViewClass appearance]: a null container.
    static UIAppearance appearance(Class viewClass) { return appearanceWhenContainedIn(viewClass, nullptr); }
    // [ViewClass appearanceWhenContainedIn:ContainerClass, nil]. A null view class records nothing.
    static UIAppearance appearanceWhenContainedIn(Class viewClass, Class containerClass);

    void setTintColor(std::shared_ptr<UIColor> color) const;
    void setBackgroundColor(std::shared_ptr<UIColor> color) const;
    // Labels.
    void setTextColor(std::shared_ptr<UIColor> color) const;
    // Table views.
    void setSeparatorColor(std::shared_ptr<UIColor> color) const;
    // Switches.
    void setOnTintColor(std::shared_ptr<UIColor> color) const;

    // What a view entering a window takes (UIView calls it).
    static void applyTo(UIView& view);
    // Forgets every recorded value (between tests).
    static void reset();

private:
    enum class Property { TintColor, BackgroundColor, TextColor, SeparatorColor, OnTintColor };
    UIAppearance(Class viewClass, Class containerClass)
        : m_viewClass(viewClass)
        , m_containerClass(containerClass)
    {
    }
    void record(Property property, std::shared_ptr<UIColor> color) const;

    Class m_viewClass { nullptr };
    Class m_containerClass { nullptr };
};
