#pragma once

#include "platform/foundation/Value.h"
#include "platform/runtime/NSObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A folder of resources: images, Info.plist, and localized .strings tables in <language>.lproj folders. Paths are
// device paths.
class NSBundle : public NSObject {
    QV_OBJECT(NSBundle, NSObject)
public:
    // Nothing when the folder is missing. The same folder answers the same bundle object while it exists.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& devicePath);
    // The host's bundle; until a host or test sets one, the bundle of the device root "/".
    static std::shared_ptr<NSBundle> mainBundle();
    static void setMainBundle(std::shared_ptr<NSBundle> bundle);

    const std::string& bundlePath() const { return m_path; }

    // Looks in the bundle folder (or its `directory`), then in the chosen .lproj folder. `type` may be empty
    // when `name` carries its extension. Nothing when there is no such file.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const
    {
        return pathForResource(name, type, "");
    }
    std::optional<std::string> pathForResource(
        const std::string& name, const std::string& type, const std::string& directory) const;

    // The text for `key` in table `table` (empty: "Localizable") of the chosen localization. A missing key (or
    // table, or localization) gives `value`, or the key itself when `value` is empty.
    std::string localizedStringForKey(
        const std::string& key, const std::string& value = "", const std::string& table = "") const;

    // The bundle's localizations: names of its .lproj folders, sorted.
    std::vector<std::string> localizations() const;
    // The first of the preferred languages the bundle has (a region variant such as "en-GB" also matches
    // "en"), else "en", "English" or "Base" when present, else nothing.
    std::optional<std::string> preferredLocalization() const;

    // Info.plist as a dictionary; an empty dictionary when it is missing or unreadable.
    const Value& infoDictionary() const;
    std::optional<std::string> bundleIdentifier() const;
    const Value& objectForInfoDictionaryKey(const std::string& key) const { return infoDictionary()[key]; }

    NSBundle() = default;

private:
    const std::map<std::string, std::string>& table(const std::string& localization, const std::string& name) const;

    std::string m_path;
    mutable std::mutex m_mutex;
    mutable std::optional<Value> m_info;
    mutable std::map<std::string, std::map<std::string, std::string>> m_tables;
};
