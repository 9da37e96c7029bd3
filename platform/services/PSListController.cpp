/*
 * Presents a flat list of specifiers as a grouped table and carries out what its rows do. groups()
 * cuts the list into sections and caches them for the table's callbacks, so a changed list needs
 * reloadSpecifiers(), which setSpecifiers() calls itself. Rows obtain and change their values by
 * sending the specifier's getter and setter to its target; readPreferenceValue() and
 * writePreferenceValue() work on the property list file that a specifier names. A tapped link or
 * button ends in selectSpecifier(), which sends an action or pushes a detail screen.
 */
#include "platform/services/PSListController.h"

#include "platform/foundation/CFNotificationCenter.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PreferencesWriter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/services/PSSpecifier.h"
#include "platform/services/PSTableCell.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISwitch.h"

#include <algorithm>
#include <cmath>

namespace {

// The margin applies to the left and right of a centred footer's text, the padding above and below
// it.
constexpr CGFloat kFooterMargin = 15;
constexpr CGFloat kFooterPadding = 8;

std::string displayText(const Value& value)
{
    if (auto text = value.asString())
        return *text;
    if (value.isBool())
        return *value.asBool() ? "1" : "0";
    if (auto number = value.asInteger())
        return std::to_string(*number);
    if (auto real = value.asReal()) {
        if (!std::isfinite(*real))
            return {};
        std::string text = std::to_string(*real);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }
    return {};
}

// One identifier per cell type. The cell style is fixed when a cell is made and depends on the
// type, so a reused cell has the right style for its new row.
std::string reuseIdentifierFor(PSCellType type) { return "PSCell" + std::to_string(static_cast<long>(type)); }

} // namespace

// "demo" gives "/User/Library/Preferences/demo.plist". For a refused domain, readPreferenceValue()
// falls back to the default and writePreferenceValue() returns false.
std::optional<std::string> PSListController::preferencesPathForDomain(const std::string& domain)
{
    // A domain is one file name: no folders, no hidden or parent names, no control characters.
    if (domain.empty() || domain.front() == '.' || domain.size() > 200)
        return std::nullopt;
    for (unsigned char c : domain)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return std::nullopt;
    return "/User/Library/Preferences/" + domain + ".plist";
}

// groups() gets its list through this call rather than from m_specifiers directly.
std::vector<std::shared_ptr<PSSpecifier>> PSListController::specifiers() { return m_specifiers; }

void PSListController::setSpecifiers(std::vector<std::shared_ptr<PSSpecifier>> specifiers)
{
    m_specifiers = std::move(specifiers);
    reloadSpecifiers();
}

// The cache is dropped before the table reloads; in the other order the table could be answered
// from the old sections.
void PSListController::reloadSpecifiers()
{
    m_groupsValid = false;
    if (m_table)
        m_table->reloadData();
}

// Looks the key up in the domain's file on each call, without a cache. The specifier's "default"
// property is the answer when the domain or key is absent, the domain is refused, the file cannot
// be read or it has no such key.
Value PSListController::readPreferenceValue(std::shared_ptr<PSSpecifier> specifier)
{
    if (!specifier)
        return {};
    auto domain = specifier->propertyForKey("defaults").asString();
    auto key = specifier->propertyForKey("key").asString();
    auto path = domain ? preferencesPathForDomain(*domain) : std::nullopt;
    if (path && key) {
        if (auto dictionary = qv::dictionaryWithContentsOfFile(*path); dictionary && dictionary->contains(*key))
            return (*dictionary)[*key];
    }
    return specifier->propertyForKey("default");
}

// Returns true only once the value is in the file, whether or not the specifier names a
// notification. The notification goes to the Darwin centre, which reaches other processes, and
// carries just the name, so observers have to read the file again.
bool PSListController::writePreferenceValue(const Value& value, const PSSpecifier& specifier)
{
    auto domain = specifier.propertyForKey("defaults").asString();
    auto key = specifier.propertyForKey("key").asString();
    auto path = domain ? preferencesPathForDomain(*domain) : std::nullopt;
    if (!path || !key || key->empty())
        return false;
    // A change that did not reach the file is not announced: observers would reload the old values.
    if (qv::PreferencesWriter::setValue(*path, *key, value) != qv::PreferencesWriter::Result::Written)
        return false;
    if (auto name = specifier.propertyForKey("PostNotification").asString(); name && !name->empty())
        CFNotificationCenterPostNotification(
            CFNotificationCenterGetDarwinNotifyCenter(), *name, nullptr, nullptr, true);
    return true;
}

// Has the value-then-specifier parameters that sendSetter() sends, and drops the result of the
// write.
void PSListController::setPreferenceValue(Value value, std::shared_ptr<PSSpecifier> specifier)
{
    if (specifier)
        writePreferenceValue(value, *specifier);
}

// The getter receives the specifier itself, so one method can serve many rows. Without a getter,
// or when the message yields no result, the value is empty.
Value PSListController::valueForSpecifier(const std::shared_ptr<PSSpecifier>& specifier)
{
    if (!specifier || specifier->getter().empty())
        return {};
    auto target = specifier->target();
    auto value = qv::msgSend<Value, std::shared_ptr<PSSpecifier>>(target.get(), specifier->getter(), specifier);
    return value ? std::move(*value) : Value {};
}

void PSListController::selectSpecifier(const std::shared_ptr<PSSpecifier>& specifier)
{
    if (!specifier)
        return;
    const PSCellType type = specifier->cellType();
    if (type != PSCellType::Link && type != PSCellType::Button)
        return;
    // An action takes precedence over a detail screen: even when the target does not answer it,
    // nothing is pushed.
    if (!specifier->action().empty()) {
        auto target = specifier->target();
        if (!qv::msgSend<void, std::shared_ptr<PSSpecifier>>(target.get(), specifier->action(), specifier))
            NSLog("Settings: the row's target does not answer %s", specifier->action().c_str());
        return;
    }
    if (type != PSCellType::Link)
        return;
    std::shared_ptr<UIViewController> controller;
    // The detail class is tried first, with a new instance for each tap; the specifier's detail
    // object is used only if that gives no view controller.
    if (Class detail = specifier->detailControllerClass())
        controller = qv_cast<UIViewController>(detail->createInstance());
    if (!controller)
        controller = qv_cast<UIViewController>(specifier->detailObject());
    // A specifier may lead back to this very controller, which must not be pushed on top of
    // itself.
    if (!controller || controller.get() == this)
        return;
    // The screen learns its specifier and parent before it is pushed, so both are in place when
    // its view is loaded for display.
    if (auto screen = qv_cast<PSViewController>(controller)) {
        screen->setSpecifier(specifier);
        screen->setParentController(sharedAs<PSViewController>());
    }
    // An explicit "title" property replaces whatever title the controller has; the specifier's
    // name only fills in for an empty one.
    if (auto title = specifier->propertyForKey("title").asString())
        controller->setTitle(*title);
    else if (controller->title().empty())
        controller->setTitle(specifier->name());
    if (auto navigation = navigationController())
        navigation->pushViewController(controller, true);
}

// Compares pointers, not contents, and returns the first match. Group specifiers are not rows, so
// looking for one finds nothing.
std::optional<NSIndexPath> PSListController::indexPathForSpecifier(const std::shared_ptr<PSSpecifier>& specifier)
{
    const auto& list = groups();
    for (size_t section = 0; section < list.size(); ++section) {
        const auto& rows = list[section].rows;
        auto it = std::find(rows.begin(), rows.end(), specifier);
        if (it != rows.end())
            return NSIndexPath::indexPathForRow(long(it - rows.begin()), long(section));
    }
    return std::nullopt;
}

// The row is tested for being negative before the cast, which would turn -1 into a huge index.
std::shared_ptr<PSSpecifier> PSListController::specifierAtIndexPath(const NSIndexPath& indexPath)
{
    const Group* group = groupAt(indexPath.section());
    if (!group || indexPath.row() < 0 || size_t(indexPath.row()) >= group->rows.size())
        return nullptr;
    return group->rows[size_t(indexPath.row())];
}

std::shared_ptr<PSTableCell> PSListController::headerCellForSection(long section)
{
    const Group* group = groupAt(section);
    return group ? group->headerCell : nullptr;
}

// sharedAs() needs the controller to be owned by a shared pointer already, so the view must not be
// loaded from a constructor.
void PSListController::loadView()
{
    m_table = std::make_shared<UITableView>(UIScreen::mainScreen()->bounds(), UITableViewStyle::Grouped);
    m_table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto self = sharedAs<PSListController>();
    m_table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    m_table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    m_groupsValid = false;
    setView(m_table);
}

// Each group specifier opens a section and the specifiers after it become its rows. The list A, G,
// B, null, C with G as a group gives two sections: A without a group specifier, then B and C under
// G. The result stays cached until m_groupsValid is cleared.
const std::vector<PSListController::Group>& PSListController::groups()
{
    if (m_groupsValid)
        return m_groups;
    // Set before the build, so a nested call made while a header cell initialises finds the flag
    // set and gets the sections built so far instead of starting another build.
    m_groupsValid = true;
    m_groups.clear();
    for (const auto& specifier : specifiers()) {
        if (!specifier)
            continue;
        if (specifier->cellType() == PSCellType::Group) {
            Group group;
            group.group = specifier;
            // The header cell is made once per build and kept in the group, so the height and view
            // callbacks deal with the same object. If the class is unknown, is not a PSTableCell
            // or refuses the specifier, the group falls back to its name as a title.
            if (auto name = specifier->propertyForKey("headerCellClass").asString()) {
                Class cls = NSClassFromString(*name);
                auto cell = cls ? qv_cast<PSTableCell>(cls->createInstance()) : nullptr;
                if (cell && cell->initWithSpecifier(specifier))
                    group.headerCell = cell;
                else
                    NSLog("Settings: no header cell of class %s", name->c_str());
            }
            m_groups.push_back(std::move(group));
            continue;
        }
        // Rows ahead of the first group specifier get a section whose group pointer is null, which
        // is why the header and footer methods test it.
        if (m_groups.empty())
            m_groups.emplace_back();
        m_groups.back().rows.push_back(specifier);
    }
    return m_groups;
}

// The pointer leads into m_groups and is valid only until the sections are next rebuilt, so it
// must not be kept across a reload.
const PSListController::Group* PSListController::groupAt(long section)
{
    const auto& list = groups();
    return section >= 0 && size_t(section) < list.size() ? &list[size_t(section)] : nullptr;
}

long PSListController::numberOfSectionsInTableView(UITableView&) { return long(groups().size()); }

long PSListController::tableViewNumberOfRowsInSection(UITableView&, long section)
{
    const Group* group = groupAt(section);
    return group ? long(group->rows.size()) : 0;
}

std::shared_ptr<UITableViewCell> PSListController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath)
{
    auto specifier = specifierAtIndexPath(indexPath);
    if (!specifier)
        return nullptr;
    const PSCellType type = specifier->cellType();
    const std::string identifier = reuseIdentifierFor(type);
    auto cell = qv_cast<PSTableCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        auto style = type == PSCellType::TitleValue ? UITableViewCellStyle::Value1 : UITableViewCellStyle::Default;
        cell = std::make_shared<PSTableCell>(style, identifier, specifier);
    }
    // A dequeued cell still carries the row it showed before, so the specifier, texts, icon and
    // accessories are set again on every pass.
    cell->setSpecifier(specifier);
    if (auto label = cell->textLabel()) {
        label->setText(specifier->name());
        // A title beside a value keeps to the left whatever its language, so the two never meet.
        label->setTextAlignment(type == PSCellType::Button ? NSTextAlignment::Center
                : type == PSCellType::TitleValue           ? NSTextAlignment::Left
                                                           : NSTextAlignment::Natural);
    }
    // An icon image already held by the specifier wins; the file at the "icon" path is read only
    // when "hasIcon" is set and there is no such image. A null icon is assigned as well, to clear
    // the one a reused cell had.
    if (auto image = cell->imageView()) {
        std::shared_ptr<UIImage> icon;
        if (specifier->boolPropertyForKey("hasIcon") || specifier->iconImage()) {
            icon = specifier->iconImage();
            if (!icon)
                if (auto path = specifier->propertyForKey("icon").asString())
                    icon = UIImage::imageWithContentsOfFile(*path);
        }
        image->setImage(icon);
    }
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(UITableViewCellAccessoryType::None);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Default);
    switch (type) {
    case PSCellType::Link:
        cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        break;
    case PSCellType::TitleValue:
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        if (auto detail = cell->detailTextLabel())
            detail->setText(displayText(valueForSpecifier(specifier)));
        break;
    case PSCellType::Switch: {
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        // A new switch for each pass leaves no action from the cell's earlier row behind. Its
        // state is set before the action is attached, so showing the stored value cannot reach the
        // setter.
        auto control = std::make_shared<UISwitch>();
        control->setOn(valueForSpecifier(specifier).boolValue().value_or(false));
        // Held weakly, so the switch does not keep the specifier alive; once it is gone, lock()
        // gives null and sendSetter() does nothing.
        std::weak_ptr<PSSpecifier> row = specifier;
        control->addAction(
            [row](UIControl& sender, UIEvent*) {
                auto* flipped = dynamic_cast<UISwitch*>(&sender);
                if (flipped)
                    PSListController::sendSetter(row.lock(), Value(flipped->isOn()));
            },
            UIControlEventValueChanged);
        cell->setAccessoryView(control);
        break;
    }
    default:
        break;
    }
    return cell;
}

// Static, so the switch's action needs no pointer to the controller. The value goes first and the
// specifier second, and a setter has to accept them in that order.
void PSListController::sendSetter(const std::shared_ptr<PSSpecifier>& specifier, const Value& value)
{
    if (!specifier || specifier->setter().empty())
        return;
    auto target = specifier->target();
    qv::msgSend<void, Value, std::shared_ptr<PSSpecifier>>(target.get(), specifier->setter(), value, specifier);
}

// A header cell replaces the title, so a group that has one reports none.
std::optional<std::string> PSListController::tableViewTitleForHeaderInSection(UITableView&, long section)
{
    const Group* group = groupAt(section);
    if (!group || !group->group || group->headerCell || group->group->name().empty())
        return std::nullopt;
    return group->group->name();
}

// Centred footers are drawn by tableViewViewForFooterInSection(), so they are left out here to
// keep the text from being offered twice.
std::optional<std::string> PSListController::tableViewTitleForFooterInSection(UITableView&, long section)
{
    const Group* group = groupAt(section);
    if (!group || !group->group || centredFooter(section))
        return std::nullopt;
    return group->group->propertyForKey("footerText").asString();
}

std::shared_ptr<UIView> PSListController::tableViewViewForHeaderInSection(UITableView&, long section)
{
    return headerCellForSection(section);
}

// No answer, for a section without a header cell or a height that is negative or not finite,
// leaves the choice to the table.
std::optional<CGFloat> PSListController::tableViewHeightForHeaderInSection(UITableView&, long section)
{
    auto cell = headerCellForSection(section);
    if (!cell)
        return std::nullopt;
    CGFloat height = cell->preferredHeightForWidth(tableWidth());
    return std::isfinite(height) && height >= 0 ? std::optional<CGFloat>(height) : std::nullopt;
}

std::shared_ptr<UIView> PSListController::tableViewViewForFooterInSection(UITableView&, long section)
{
    if (!centredFooter(section))
        return nullptr;
    // centredFooter() has just established that the group, its specifier and a string "footerText"
    // exist; these dereferences depend on that check.
    const std::string text = *groupAt(section)->group->propertyForKey("footerText").asString();
    const CGFloat width = std::max<CGFloat>(tableWidth() - 2 * kFooterMargin, 1);
    auto label = std::make_shared<UILabel>(CGRectMake(kFooterMargin, kFooterPadding, width, 0));
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setText(text);
    // The text is measured at the label's final width and rounded up, so a fraction of a point
    // does not clip the last line. In a table 320 wide the label gets 290, and a text height of 18
    // makes the footer 34 high.
    const CGFloat textHeight = std::ceil(label->sizeThatFits({ width, 10000 }).height);
    label->setFrame(CGRectMake(kFooterMargin, kFooterPadding, width, textHeight));
    auto footer = std::make_shared<UIView>(CGRectMake(0, 0, tableWidth(), textHeight + 2 * kFooterPadding));
    footer->addSubview(label);
    return footer;
}

bool PSListController::tableViewShouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto specifier = specifierAtIndexPath(indexPath);
    return specifier && (specifier->cellType() == PSCellType::Link || specifier->cellType() == PSCellType::Button);
}

// Returning nothing stops the selection, so title, switch and other rows never reach
// tableViewDidSelectRowAtIndexPath() by a tap.
std::optional<NSIndexPath> PSListController::tableViewWillSelectRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath)
{
    if (!tableViewShouldHighlightRowAtIndexPath(tableView, indexPath))
        return std::nullopt;
    return indexPath;
}

void PSListController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath)
{
    // Deselecting comes first, while the index path still stands for the tapped row: the action
    // that follows may replace the list or push another screen.
    tableView.deselectRowAtIndexPath(indexPath, true);
    selectSpecifier(specifierAtIndexPath(indexPath));
}

// Before the table exists or has a width, the screen's width stands in, so header and footer
// measurements do not start from 0.
CGFloat PSListController::tableWidth() const
{
    CGFloat width = m_table ? m_table->bounds().size.width : 0;
    return width > 0 ? width : UIScreen::mainScreen()->bounds().size.width;
}

// Decides between the two footer callbacks: true sends the text to the custom view, false to the
// plain title. It needs "footerText" to be a string and "footerAlignment" to read as "1".
bool PSListController::centredFooter(long section)
{
    const Group* group = groupAt(section);
    if (!group || !group->group || !group->group->propertyForKey("footerText").isString())
        return false;
    return group->group->stringPropertyForKey("footerAlignment") == "1";
}
