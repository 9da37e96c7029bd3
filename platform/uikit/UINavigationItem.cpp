/*
 * Holds what one level of a navigation bar shows and tells the observing bar when it changes.
 * Setters store the new value before calling changed(), so an observer that rebuilds at once reads
 * the current state. The single-button setters go through the list setters, which drop nulls and
 * notify.
 */
#include "platform/uikit/UINavigationItem.h"

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIView.h"

#include <algorithm>

namespace {

std::vector<std::shared_ptr<UIBarButtonItem>> withoutNulls(std::vector<std::shared_ptr<UIBarButtonItem>> items)
{
    std::erase(items, nullptr);
    return items;
}

} // namespace

std::shared_ptr<UINavigationItem> UINavigationItem::initWithTitle(std::string title)
{
    auto item = std::make_shared<UINavigationItem>();
    item->m_title = std::move(title);
    return item;
}

void UINavigationItem::changed()
{
    // An item without an observer, or whose observer is gone, changes silently. The locked pointer
    // keeps the observer alive during the call.
    if (auto observer = m_observer.lock())
        observer->barItemDidChange();
}

void UINavigationItem::setTitle(std::string title)
{
    // Only the title skips the notification when the value is the same; the other setters notify
    // regardless.
    if (title == m_title)
        return;
    m_title = std::move(title);
    changed();
}

void UINavigationItem::setTitleView(std::shared_ptr<UIView> view)
{
    m_titleView = std::move(view);
    changed();
}

void UINavigationItem::setPrompt(std::string prompt)
{
    m_prompt = std::move(prompt);
    changed();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const
{
    // Nulls are filtered out on the way in, so a null answer means the list is empty.
    return m_leftItems.empty() ? nullptr : m_leftItems.front();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated)
{
    // Null becomes an empty list and so clears all left items, not just the first.
    setLeftBarButtonItems(item ? std::vector { item } : std::vector<std::shared_ptr<UIBarButtonItem>> {}, animated);
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const
{
    return m_rightItems.empty() ? nullptr : m_rightItems.front();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated)
{
    setRightBarButtonItems(item ? std::vector { item } : std::vector<std::shared_ptr<UIBarButtonItem>> {}, animated);
}

void UINavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated)
{
    (void)animated;
    m_leftItems = withoutNulls(std::move(items));
    changed();
}

void UINavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated)
{
    (void)animated;
    m_rightItems = withoutNulls(std::move(items));
    changed();
}

void UINavigationItem::setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item)
{
    m_backItem = std::move(item);
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides, bool animated)
{
    (void)animated;
    m_hidesBackButton = hides;
    changed();
}

void UINavigationItem::setLeftItemsSupplementBackButton(bool supplements)
{
    m_leftItemsSupplementBackButton = supplements;
    changed();
}
