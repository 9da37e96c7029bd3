#pragma once

#include "platform/foundation/Value.h"
#include "platform/runtime/NSObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;

// One node of the editor's tool tree: what a tool class answered when the tree was built. The editor holds the
// root; the host integration finds nodes by class name and switches tools off before the editor is shown.
class QVImageToolInfo : public NSObject {
    QV_OBJECT(QVImageToolInfo, NSObject)
public:
    // The name of the tool class; the editor's view controller answers "QVImageEditor".
    std::string toolName() const;
    void setToolName(std::string toolName) { m_toolName = std::move(toolName); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    // NO keeps the node out of every menu built afterwards.
    bool available() const { return m_available; }
    void setAvailable(bool available) { m_available = available; }
    double dockedNumber() const { return m_dockedNumber; }
    void setDockedNumber(double dockedNumber) { m_dockedNumber = dockedNumber; }
    // Nothing means no icon.
    const std::optional<std::string>& iconImagePath() const { return m_iconImagePath; }
    void setIconImagePath(std::optional<std::string> path) { m_iconImagePath = std::move(path); }
    // In discovery order until sortedSubtools is first asked, in menu order afterwards.
    const std::vector<std::shared_ptr<QVImageToolInfo>>& subtools() const { return m_subtools; }
    void setSubtools(std::vector<std::shared_ptr<QVImageToolInfo>> subtools) { m_subtools = std::move(subtools); }
    // The node's own copy of the class's options (a dictionary), null when the class has none. Callers may change
    // it before the tool starts.
    const Value& optionalInfo() const { return m_optionalInfo; }
    Value& optionalInfo() { return m_optionalInfo; }
    void setOptionalInfo(Value optionalInfo) { m_optionalInfo = std::move(optionalInfo); }

    // The icon, read from disk and tinted with the preferences' icon colour when custom colours are on. The
    // preferences file is read on every call, so a change in the settings shows in the next menu built.
    std::shared_ptr<UIImage> iconImage() const;

    // Sorts the child nodes by docked number, keeping equal numbers in discovery order, stores and answers them.
    const std::vector<std::shared_ptr<QVImageToolInfo>>& sortedSubtools() const;
    // The first node, in stored order, named `toolName`: among the children, or with `recursive` depth first
    // through each child's subtree right after the child. Null when none.
    std::shared_ptr<QVImageToolInfo> subToolInfoWithToolName(const std::string& toolName, bool recursive) const;

    // Text forms for debugging; they sort the child nodes as a side effect.
    Value descriptionDictionary() const;
    std::string description() const override;
    std::string toolTreeDescriptionWithSpace(const std::string& space) const;
    std::string toolTreeDescription() const;
    // Stores the object only when it is not null.
    static void setObject(const Value& object, const std::string& key, Value& dictionary);

    // The node of one class: null when the class does not answer the tool protocol or is not available. Its
    // subtree is built now, by asking the class for its subtools.
    static std::shared_ptr<QVImageToolInfo> toolInfoForToolClass(Class toolClass);
    // The nodes of the class and of every subclass that yields one, in the runtime's class-list order.
    static std::vector<std::shared_ptr<QVImageToolInfo>> toolsWithToolClass(Class toolClass);

private:
    std::string m_toolName;
    std::string m_title;
    bool m_available { false };
    double m_dockedNumber { 0 };
    std::optional<std::string> m_iconImagePath;
    // Mutable: the text forms are const but keep the design's side effect of sorting.
    mutable std::vector<std::shared_ptr<QVImageToolInfo>> m_subtools;
    Value m_optionalInfo;
};
