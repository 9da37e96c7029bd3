#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/IMP.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/uikit/UINavigationItem.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class UIColor;
class UIImage;
class UIView;

// The device's numbering.
enum class UIBarButtonSystemItem {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
    Play = 17,
    Pause = 18,
    Rewind = 19,
    FastForward = 20,
    Undo = 21,
    Redo = 22,
};

enum class UIBarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
enum class UIBarMetrics { Default = 0, Compact = 1 };

// A button on a navigation bar or toolbar: a system item, a title, an image or a custom view, with an action
// sent to a target that is held weakly. Done items (the system Done item and the Done style) show their title in
// bold.
class UIBarButtonItem : public NSObject {
    QV_OBJECT(UIBarButtonItem, NSObject)
public:
    // An action bound to a member function: receives the live target and the item.
    using Action = std::function<void(NSObject& target, UIBarButtonItem& sender)>;

    static std::shared_ptr<UIBarButtonItem> initWithBarButtonSystemItem(
        UIBarButtonSystemItem item, const std::shared_ptr<NSObject>& target = nullptr, SEL action = {});
    static std::shared_ptr<UIBarButtonItem> initWithTitle(std::string title, UIBarButtonItemStyle style,
        const std::shared_ptr<NSObject>& target = nullptr, SEL action = {});
    static std::shared_ptr<UIBarButtonItem> initWithImage(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style,
        const std::shared_ptr<NSObject>& target = nullptr, SEL action = {});
    static std::shared_ptr<UIBarButtonItem> initWithCustomView(std::shared_ptr<UIView> view);

    UIBarButtonItem() = default;

    std::optional<UIBarButtonSystemItem> systemItem() const { return m_systemItem; }
    bool isSpace() const;
    // The device's texts for the titled system items ("Done", "Cancel", ...); empty for glyph items.
    static std::string titleForSystemItem(UIBarButtonSystemItem item);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::shared_ptr<UIImage>& image() const { return m_image; }
    void setImage(std::shared_ptr<UIImage> image);
    UIBarButtonItemStyle style() const { return m_style; }
    void setStyle(UIBarButtonItemStyle style);
    // Fixed spaces and items with a width of their own; 0 sizes the item to its content.
    CGFloat width() const { return m_width; }
    void setWidth(CGFloat width);
    const std::shared_ptr<UIView>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<UIView> view);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    const std::shared_ptr<UIColor>& tintColor() const { return m_tintColor; }
    void setTintColor(std::shared_ptr<UIColor> color);
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    void setBackgroundImage(std::shared_ptr<UIImage> image, uint32_t state, UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImage(uint32_t state, UIBarMetrics metrics) const;

    // What a bar shows: the title (the system item's text when the item has one) and the image (the item's, else
    // the system glyph). Done items use the bold font.
    std::string displayTitle() const;
    std::shared_ptr<UIImage> displayImage() const;
    bool isBold() const;

    // Target-action. The target is held weakly.
    std::shared_ptr<NSObject> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<NSObject>& target);
    const SEL& action() const { return m_action; }
    void setAction(SEL action);
    // A member function as the action. With a selector name, a method of that name in the target's method table
    // (a hook, a replacement) takes precedence.
    template<class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*method)(UIBarButtonItem*), SEL name = {})
    {
        static_assert(std::is_base_of_v<NSObject, T>);
        setTarget(std::static_pointer_cast<NSObject>(target));
        m_action = std::move(name);
        m_function = [method](NSObject& object, UIBarButtonItem& sender) {
            if (auto* receiver = dynamic_cast<T*>(&object))
                (receiver->*method)(&sender);
        };
    }
    // Sends the action as a tap does: to the target while it lives, and not at all once it is gone; an item that
    // never had a target sends it along the first responder's chain. Disabled items send nothing. Answers
    // whether the action went out.
    bool sendAction();

    // The bar showing the item is told of changes (held weakly); the bar records the view it made for the item.
    void setObserver(std::weak_ptr<qv::BarItemObserver> observer) { m_observer = std::move(observer); }
    std::shared_ptr<UIView> view() const { return m_view.lock(); }
    void setView(std::weak_ptr<UIView> view) { m_view = std::move(view); }

private:
    void changed();

    std::optional<UIBarButtonSystemItem> m_systemItem;
    std::string m_title;
    std::shared_ptr<UIImage> m_image;
    std::shared_ptr<UIView> m_customView;
    std::shared_ptr<UIColor> m_tintColor;
    std::map<std::pair<uint32_t, UIBarMetrics>, std::shared_ptr<UIImage>> m_backgroundImages;
    std::weak_ptr<NSObject> m_target;
    SEL m_action;
    Action m_function;
    std::weak_ptr<qv::BarItemObserver> m_observer;
    std::weak_ptr<UIView> m_view;
    UIBarButtonItemStyle m_style { UIBarButtonItemStyle::Plain };
    CGFloat m_width { 0 };
    long m_tag { 0 };
    bool m_enabled { true };
    bool m_hadTarget { false };
};
