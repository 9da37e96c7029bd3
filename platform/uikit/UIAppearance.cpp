/*
 * Keeps a list of colours recorded per view class and optional container class, and puts them on
 * views. The public setters all go through record, which holds at most one entry per class,
 * container and property; applyTo walks the list in order and calls the matching setter on the
 * view. The list is held by the PlatformContext, not by the UIAppearance values, which carry only
 * the two classes.
 */
#include "platform/uikit/UIAppearance.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIView.h"

#include <vector>

namespace {

struct Record {
    Class viewClass { nullptr };
    Class containerClass { nullptr };
    // A plain int, since the Property enum is private to UIAppearance.
    int property { 0 };
    std::shared_ptr<UIColor> color;
};

std::vector<Record>& records()
{
    return qv::PlatformContext::shared().service<std::vector<Record>>(
        qv::PlatformService::Appearance, [](std::vector<Record>& list) { list.clear(); });
}

bool isContainedIn(const UIView& view, Class container)
{
    if (!container)
        return true;
    // Starts at the next responder, so a view does not count as its own container.
    for (auto responder = view.nextResponder(); responder; responder = responder->nextResponder()) {
        if (responder->isKindOfClass(container))
            return true;
    }
    return false;
}

} // namespace

UIAppearance UIAppearance::appearanceWhenContainedIn(Class viewClass, Class containerClass)
{
    return UIAppearance(viewClass, containerClass);
}

void UIAppearance::record(Property property, std::shared_ptr<UIColor> color) const
{
    if (!m_viewClass)
        return;
    auto& list = records();
    // Erasing and appending moves a repeated record to the end. After blue for UIView, red for
    // UILabel and green for UIView, a label ends up green: the later entry wins, not the closer
    // class.
    std::erase_if(list, [&](const Record& r) {
        return r.viewClass == m_viewClass && r.containerClass == m_containerClass
            && r.property == static_cast<int>(property);
    });
    // A null colour is stored too, and is later handed to the setter as it is.
    list.push_back({ m_viewClass, m_containerClass, static_cast<int>(property), std::move(color) });
}

void UIAppearance::setTintColor(std::shared_ptr<UIColor> color) const { record(Property::TintColor, std::move(color)); }

void UIAppearance::setBackgroundColor(std::shared_ptr<UIColor> color) const
{
    record(Property::BackgroundColor, std::move(color));
}

void UIAppearance::setTextColor(std::shared_ptr<UIColor> color) const { record(Property::TextColor, std::move(color)); }

void UIAppearance::setSeparatorColor(std::shared_ptr<UIColor> color) const
{
    record(Property::SeparatorColor, std::move(color));
}

void UIAppearance::setOnTintColor(std::shared_ptr<UIColor> color) const
{
    record(Property::OnTintColor, std::move(color));
}

void UIAppearance::applyTo(UIView& view)
{
    // A copy: a setter may add views to a window, which applies again.
    const auto list = records();
    for (const auto& r : list) {
        if (!view.isKindOfClass(r.viewClass) || !isContainedIn(view, r.containerClass))
            continue;
        switch (static_cast<Property>(r.property)) {
        case Property::TintColor:
            view.setTintColor(r.color);
            break;
        case Property::BackgroundColor:
            view.setBackgroundColor(r.color);
            break;
        case Property::TextColor:
            // A text colour recorded for a class that is not a label is passed over silently; the
            // two cases below do the same.
            if (auto* label = dynamic_cast<UILabel*>(&view))
                label->setTextColor(r.color);
            break;
        case Property::SeparatorColor:
            if (auto* table = dynamic_cast<UITableView*>(&view))
                table->setSeparatorColor(r.color);
            break;
        case Property::OnTintColor:
            if (auto* control = dynamic_cast<UISwitch*>(&view))
                control->setOnTintColor(r.color);
            break;
        }
    }
}

void UIAppearance::reset() { records().clear(); }
