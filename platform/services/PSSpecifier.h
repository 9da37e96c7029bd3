#pragma once

#include "platform/foundation/Value.h"
#include "platform/runtime/IMP.h"
#include "platform/runtime/NSObject.h"

#include <map>
#include <memory>
#include <string>

class UIImage;

// The settings framework's row kinds, by the device's numbers.
enum class PSCellType : long {
    Group = 0,
    Link = 1,
    ListItem = 2,
    TitleValue = 4,
    Switch = 6,
    Button = 13,
};

// One row of a settings list: a label, the object that reads, writes and acts for it, the kind of cell, and a bag
// of properties ("key", "defaults", "PostNotification", ...). The target is held weakly: rows are usually kept
// by the very controller they point at.
class PSSpecifier : public NSObject {
    QV_OBJECT(PSSpecifier, NSObject)
public:
    PSSpecifier() = default;

    // [PSSpecifier preferenceSpecifierNamed:target:set:get:detail:cell:edit:]. The setter is sent (value, row),
    // the getter (row) and answers the value; empty selectors mean none. The detail is the controller class a
    // link row pushes.
    static std::shared_ptr<PSSpecifier> preferenceSpecifierNamed(const std::string& name,
        const std::shared_ptr<NSObject>& target, const SEL& setter, const SEL& getter, Class detail, PSCellType cell,
        Class edit);
    static std::shared_ptr<PSSpecifier> groupSpecifierWithName(const std::string& name);
    static std::shared_ptr<PSSpecifier> emptyGroupSpecifier() { return groupSpecifierWithName({}); }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    std::shared_ptr<NSObject> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<NSObject>& target) { m_target = target; }
    const SEL& setter() const { return m_setter; }
    const SEL& getter() const { return m_getter; }
    PSCellType cellType() const { return m_cellType; }
    void setCellType(PSCellType type) { m_cellType = type; }
    Class detailControllerClass() const { return m_detail; }
    void setDetailControllerClass(Class detail) { m_detail = detail; }
    // A detail given as an object rather than a class; held weakly, since it is often the list's own controller.
    std::shared_ptr<NSObject> detailObject() const { return m_detailObject.lock(); }
    void setDetailObject(const std::shared_ptr<NSObject>& detail) { m_detailObject = detail; }
    Class editPaneClass() const { return m_edit; }

    // The selector sent to the target, with the row, when a link or button row is tapped; empty for none.
    const SEL& action() const { return m_action; }
    void setAction(const SEL& action) { m_action = action; }

    const std::map<std::string, Value>& properties() const { return m_properties; }
    // A null value for a property that was never set.
    const Value& propertyForKey(const std::string& key) const;
    // A null value removes the property.
    void setProperty(Value value, const std::string& key);
    void removePropertyForKey(const std::string& key) { m_properties.erase(key); }
    // A property's text: strings as they are, numbers and booleans written out; nothing otherwise.
    std::optional<std::string> stringPropertyForKey(const std::string& key) const;
    // Read the way the device read a flag ("1", "YES", a non-zero number); absent is false.
    bool boolPropertyForKey(const std::string& key) const;

    // Loads the row's icon from a device path; a missing or unreadable file leaves the row without one.
    void setupIconImageWithPath(const std::string& devicePath);
    const std::shared_ptr<UIImage>& iconImage() const { return m_iconImage; }

    std::string description() const override;

private:
    std::string m_name;
    std::weak_ptr<NSObject> m_target;
    SEL m_setter;
    SEL m_getter;
    SEL m_action;
    Class m_detail { nullptr };
    std::weak_ptr<NSObject> m_detailObject;
    Class m_edit { nullptr };
    PSCellType m_cellType { PSCellType::Group };
    std::map<std::string, Value> m_properties;
    std::shared_ptr<UIImage> m_iconImage;
};
