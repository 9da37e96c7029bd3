#pragma once

#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>
#include <vector>

class UIBarButtonItem;
class UIView;

namespace qv {
// Told when an item it shows changes, so it can rebuild its views at once.
class BarItemObserver {
public:
    virtual ~BarItemObserver() = default;
    virtual void barItemDidChange() = 0;
};
} // namespace qv

// What a navigation bar shows for one level: a title (or a title view), bar button items on either side, and
// whether the back button shows.
class UINavigationItem : public NSObject {
    QV_OBJECT(UINavigationItem, NSObject)
public:
    static std::shared_ptr<UINavigationItem> initWithTitle(std::string title);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::shared_ptr<UIView>& titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<UIView> view);
    const std::string& prompt() const { return m_prompt; }
    void setPrompt(std::string prompt);

    // The single item is the first of the array; setting it replaces the whole array.
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false);
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false);
    // Left items run left to right; right items run right to left (the first is outermost). Null entries are
    // dropped.
    const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return m_leftItems; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return m_rightItems; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);

    // The item shown as the back button of the next level; nil shows this item's title.
    const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return m_backItem; }
    void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton() const { return m_leftItemsSupplementBackButton; }
    void setLeftItemsSupplementBackButton(bool supplements);

    // The bar that shows the item (held weakly); set by the bar.
    void setObserver(std::weak_ptr<qv::BarItemObserver> observer) { m_observer = std::move(observer); }
    void changed();

private:
    std::string m_title;
    std::string m_prompt;
    std::shared_ptr<UIView> m_titleView;
    std::vector<std::shared_ptr<UIBarButtonItem>> m_leftItems;
    std::vector<std::shared_ptr<UIBarButtonItem>> m_rightItems;
    std::shared_ptr<UIBarButtonItem> m_backItem;
    std::weak_ptr<qv::BarItemObserver> m_observer;
    bool m_hidesBackButton { false };
    bool m_leftItemsSupplementBackButton { false };
};
