/*
 * Holds the content and action of one bar button and tells the bar showing it when something
 * visible changes. The factories fill the fields directly, while later setters go through
 * changed(), which reaches the observer if it is still alive. The display methods resolve what to
 * draw from the item's own title and image first and the system item second. sendAction() picks
 * its route from whether a target was ever set, then tries the selector before the bound function.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/uikit/BarGlyphs.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIView.h"

#include <cmath>

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItem(
    UIBarButtonSystemItem item, const std::shared_ptr<NSObject>& target, SEL action)
{
    auto result = std::make_shared<UIBarButtonItem>();
    result->m_systemItem = item;
    result->m_style = item == UIBarButtonSystemItem::Done ? UIBarButtonItemStyle::Done : UIBarButtonItemStyle::Plain;
    // A null target leaves m_hadTarget false, so the action of such an item later goes along the
    // responder chain.
    result->setTarget(target);
    result->m_action = std::move(action);
    return result;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithTitle(
    std::string title, UIBarButtonItemStyle style, const std::shared_ptr<NSObject>& target, SEL action)
{
    auto result = std::make_shared<UIBarButtonItem>();
    result->m_title = std::move(title);
    result->m_style = style;
    result->setTarget(target);
    result->m_action = std::move(action);
    return result;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithImage(
    std::shared_ptr<UIImage> image, UIBarButtonItemStyle style, const std::shared_ptr<NSObject>& target, SEL action)
{
    auto result = std::make_shared<UIBarButtonItem>();
    result->m_image = std::move(image);
    result->m_style = style;
    result->setTarget(target);
    result->m_action = std::move(action);
    return result;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithCustomView(std::shared_ptr<UIView> view)
{
    // No target or action is set here; the style stays Plain and the item enabled by the member
    // defaults.
    auto result = std::make_shared<UIBarButtonItem>();
    result->m_customView = std::move(view);
    return result;
}

bool UIBarButtonItem::isSpace() const
{
    // An item built from a title, image or view has no system item, and the optional is tested
    // before it is read.
    return m_systemItem
        && (*m_systemItem == UIBarButtonSystemItem::FlexibleSpace
            || *m_systemItem == UIBarButtonSystemItem::FixedSpace);
}

std::string UIBarButtonItem::titleForSystemItem(UIBarButtonSystemItem item)
{
    switch (item) {
    case UIBarButtonSystemItem::Done:
        return "Done";
    case UIBarButtonSystemItem::Cancel:
        return "Cancel";
    case UIBarButtonSystemItem::Edit:
        return "Edit";
    case UIBarButtonSystemItem::Save:
        return "Save";
    case UIBarButtonSystemItem::Undo:
        return "Undo";
    case UIBarButtonSystemItem::Redo:
        return "Redo";
    default:
        return {};
    }
}

void UIBarButtonItem::changed()
{
    // Locking the weak observer keeps it alive for the call; an item on no bar, or whose bar is
    // gone, changes silently.
    if (auto observer = m_observer.lock())
        observer->barItemDidChange();
}

void UIBarButtonItem::setTitle(std::string title)
{
    // An equal title returns early, so the observer is not told of a change that alters nothing.
    if (title == m_title)
        return;
    m_title = std::move(title);
    changed();
}

void UIBarButtonItem::setImage(std::shared_ptr<UIImage> image)
{
    m_image = std::move(image);
    changed();
}

void UIBarButtonItem::setStyle(UIBarButtonItemStyle style)
{
    m_style = style;
    changed();
}

void UIBarButtonItem::setWidth(CGFloat width)
{
    // Negative, NaN and infinite widths become 0, which stands for sizing to the content, so
    // layout code reading width() gets a finite number that is not negative.
    m_width = width > 0 && std::isfinite(width) ? width : 0;
    changed();
}

void UIBarButtonItem::setCustomView(std::shared_ptr<UIView> view)
{
    m_customView = std::move(view);
    changed();
}

void UIBarButtonItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

void UIBarButtonItem::setTintColor(std::shared_ptr<UIColor> color)
{
    m_tintColor = std::move(color);
    changed();
}

void UIBarButtonItem::setBackgroundImage(std::shared_ptr<UIImage> image, uint32_t state, UIBarMetrics metrics)
{
    // A null image removes the entry instead of storing null, so entries in the map hold real
    // images.
    if (image)
        m_backgroundImages[{ state, metrics }] = std::move(image);
    else
        m_backgroundImages.erase({ state, metrics });
    changed();
}

std::shared_ptr<UIImage> UIBarButtonItem::backgroundImage(uint32_t state, UIBarMetrics metrics) const
{
    // The pair must match exactly: an image stored for Default metrics is not found when Compact
    // is asked for.
    auto it = m_backgroundImages.find({ state, metrics });
    return it == m_backgroundImages.end() ? nullptr : it->second;
}

std::string UIBarButtonItem::displayTitle() const
{
    // A title set on a system item replaces the system text, and clearing it to the empty string
    // brings that text back.
    if (!m_title.empty() || !m_systemItem)
        return m_title;
    return titleForSystemItem(*m_systemItem);
}

std::shared_ptr<UIImage> UIBarButtonItem::displayImage() const
{
    // The system glyph is a last resort: an own image wins, and a title alone suppresses the
    // glyph, so a Trash item titled "Delete" shows text without an icon.
    if (m_image || !m_systemItem || !m_title.empty())
        return m_image;
    return qv::barGlyphImage(*m_systemItem);
}

bool UIBarButtonItem::isBold() const { return m_style == UIBarButtonItemStyle::Done; }

void UIBarButtonItem::setTarget(const std::shared_ptr<NSObject>& target)
{
    // A bound function belongs to the target it was set with, so it is dropped here. The
    // member-function overload relies on this order: it calls this method first and stores its own
    // function afterwards. m_hadTarget is not reset by null, so an item whose target is cleared
    // sends nothing rather than turning to the responder chain.
    m_target = target;
    m_function = {};
    if (target)
        m_hadTarget = true;
}

void UIBarButtonItem::setAction(SEL action)
{
    m_action = std::move(action);
    m_function = {};
}

bool UIBarButtonItem::sendAction()
{
    if (!m_enabled)
        return false;
    // Holds the item for the rest of the call, since the action may drop the last other reference
    // to it, for example by replacing the bar's items.
    auto keep = sharedAs<UIBarButtonItem>();
    if (!m_hadTarget)
        return UIApplication::sharedApplication()->sendAction(m_action, nullptr, this);
    auto target = m_target.lock();
    if (!target)
        return false;
    // The sends run from the most specific parameter type to none and stop at the first that
    // succeeds. The bound function comes after them, which lets a method found by the selector's
    // name take precedence.
    if (!m_action.empty()
        && (qv::msgSend<void, UIBarButtonItem*>(target.get(), m_action, this)
            || qv::msgSend<void, NSObject*>(target.get(), m_action, this) || qv::msgSend<void>(target.get(), m_action)))
        return true;
    if (m_function) {
        m_function(*target, *this);
        return true;
    }
    return false;
}
