#pragma once

#include "platform/foundation/Value.h"
#include "platform/services/PSViewController.h"
#include "platform/uikit/UITableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PSSpecifier;
class PSTableCell;

// A settings list: a grouped table built from rows (specifiers). A group row starts a section (its name is the
// header title, or its "headerCellClass" a header cell made by class name; "footerText" the footer, centred for
// "footerAlignment" 1). Switch rows show and change their value through their getter and setter, title-value rows
// show their getter's value, link rows push their detail controller or send their action, button rows send their
// action.
//
// Rows reach their targets through the runtime's method table, so subclasses and hooks can answer them. The
// signatures: getter Value(std::shared_ptr<PSSpecifier>), setter void(Value, std::shared_ptr<PSSpecifier>),
// action void(std::shared_ptr<PSSpecifier>).
class PSListController : public PSViewController, public UITableViewDataSource, public UITableViewDelegate {
    QV_OBJECT(PSListController, PSViewController)
public:
    // Where a preferences domain lives; nothing for a domain that is empty or could name another place.
    static std::optional<std::string> preferencesPathForDomain(const std::string& domain);

    PSListController() = default;

    // The rows to show, in order; the base answers the cached list.
    virtual std::vector<std::shared_ptr<PSSpecifier>> specifiers();
    void setSpecifiers(std::vector<std::shared_ptr<PSSpecifier>> specifiers);
    // Reads the rows and every row's value again.
    void reloadSpecifiers();

    // The standard getter and setter, over the row's "defaults" domain and "key". Reading answers the stored
    // value, else the row's "default" property, else null. Writing goes through the one preferences writer (the
    // whole dictionary, atomically, under the cross-process lock, with the one key changed; null removes it),
    // then posts the row's "PostNotification" on the Darwin notify center. A file that exists but cannot be read
    // is never overwritten, and a write that failed posts nothing; answers whether the value was stored.
    virtual Value readPreferenceValue(std::shared_ptr<PSSpecifier> specifier);
    virtual void setPreferenceValue(Value value, std::shared_ptr<PSSpecifier> specifier);
    static bool writePreferenceValue(const Value& value, const PSSpecifier& specifier);

    // The row's value from its getter; null when it has none or its target does not answer.
    Value valueForSpecifier(const std::shared_ptr<PSSpecifier>& specifier);
    // Sends the row's setter to its target with the value (what flipping a switch row does).
    static void sendSetter(const std::shared_ptr<PSSpecifier>& specifier, const Value& value);
    // What a tap on the row does (also what the table runs for a tap).
    void selectSpecifier(const std::shared_ptr<PSSpecifier>& specifier);

    std::shared_ptr<UITableView> table() const { return m_table; }
    std::optional<NSIndexPath> indexPathForSpecifier(const std::shared_ptr<PSSpecifier>& specifier);
    std::shared_ptr<PSSpecifier> specifierAtIndexPath(const NSIndexPath& indexPath);
    // A section's header cell made from "headerCellClass", if any.
    std::shared_ptr<PSTableCell> headerCellForSection(long section);

    void loadView() override;

    long numberOfSectionsInTableView(UITableView&) override;
    long tableViewNumberOfRowsInSection(UITableView&, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(
        UITableView& tableView, const NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(UITableView&, long section) override;
    std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView&, long section) override;
    std::optional<CGFloat> tableViewHeightForHeaderInSection(UITableView&, long section) override;
    std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView&, long section) override;
    bool tableViewShouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

protected:
    // The finished list, as subclasses build and cache it.
    std::vector<std::shared_ptr<PSSpecifier>> m_specifiers;

private:
    struct Group {
        std::shared_ptr<PSSpecifier> group;
        std::vector<std::shared_ptr<PSSpecifier>> rows;
        std::shared_ptr<PSTableCell> headerCell;
    };

    const std::vector<Group>& groups();
    const Group* groupAt(long section);
    CGFloat tableWidth() const;
    bool centredFooter(long section);

    std::shared_ptr<UITableView> m_table;
    std::vector<Group> m_groups;
    bool m_groupsValid { false };
};
