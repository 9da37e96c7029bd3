/*
 * Finds bundle folders and looks up resources, localized text and Info.plist values inside them.
 * Bundles come from a registry kept in the platform context, which shares one object per real
 * folder for as long as somebody holds it. Resource lookups check the files on every call and take
 * the language from the device settings, while strings tables and Info.plist are read once per
 * bundle object and then kept, so it does not see later edits to them. The registry and each
 * bundle have their own mutex.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsTable.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct BundleRegistry {
    std::mutex mutex;
    // By real path, so the same device path under another device root is another bundle.
    std::unordered_map<std::string, std::weak_ptr<NSBundle>> bundles;
    // Held strongly, unlike the entries of the map, so the main bundle stays alive until another
    // one is set.
    std::shared_ptr<NSBundle> main;
};

BundleRegistry& registry()
{
    return qv::PlatformContext::shared().service<BundleRegistry>(qv::PlatformService::Bundles);
}

std::string withExtension(const std::string& name, const std::string& type)
{
    if (type.empty())
        return name;
    // The dot is added only when the type lacks one: "icon" with "png" or with ".png" gives
    // "icon.png".
    return name + (type.front() == '.' ? "" : ".") + type;
}

} // namespace

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& devicePath)
{
    auto normalized = DevicePaths::normalize(devicePath);
    if (!normalized || !qv::isDirectory(*normalized))
        return nullptr;
    auto real = DevicePaths::resolve(*normalized);
    if (!real)
        return nullptr;
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    // The lookup and the insert below share one lock, so two threads asking for the same folder
    // get the same object. An entry whose bundle has gone yields null here and is overwritten.
    if (auto existing = state.bundles[*real].lock())
        return existing;
    auto bundle = std::make_shared<NSBundle>();
    bundle->m_path = *normalized;
    state.bundles[*real] = bundle;
    return bundle;
}

std::shared_ptr<NSBundle> NSBundle::mainBundle()
{
    {
        // This lock must end with the block: bundleWithPath() takes the same mutex, which is not
        // recursive.
        auto& state = registry();
        std::lock_guard lock(state.mutex);
        if (state.main)
            return state.main;
    }
    auto fallback = bundleWithPath("/");
    if (!fallback) {
        // Without a root folder a bare bundle stands in, so the caller still gets an object. It is
        // stored neither in the map nor as main, so a later call can find the real folder.
        fallback = std::make_shared<NSBundle>();
        fallback->m_path = "/";
    }
    return fallback;
}

void NSBundle::setMainBundle(std::shared_ptr<NSBundle> bundle)
{
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    state.main = std::move(bundle);
}

std::optional<std::string> NSBundle::pathForResource(
    const std::string& name, const std::string& type, const std::string& directory) const
{
    if (name.empty() && type.empty())
        return std::nullopt;
    const std::string file = withExtension(name, type);
    std::string folder = qv::stringByAppendingPathComponent(m_path, directory);
    std::string candidate = qv::stringByAppendingPathComponent(folder, file);
    // Resources can be folders too (a nested bundle, a fonts folder).
    if (qv::fileExists(candidate))
        return candidate;
    // The unlocalized file has won by now. For directory "img", file "a.png" and localization "en"
    // this tries img/en.lproj/a.png, although the localization was chosen from the .lproj folders
    // at the top of the bundle.
    if (auto localization = preferredLocalization()) {
        std::string localized = qv::stringByAppendingPathComponent(
            qv::stringByAppendingPathComponent(folder, *localization + ".lproj"), file);
        if (qv::fileExists(localized))
            return localized;
    }
    return std::nullopt;
}

std::vector<std::string> NSBundle::localizations() const
{
    std::vector<std::string> names;
    for (const auto& entry : qv::contentsOfDirectory(m_path)) {
        if (qv::pathExtension(entry) == "lproj" && qv::isDirectory(qv::stringByAppendingPathComponent(m_path, entry)))
            names.push_back(qv::stringByDeletingPathExtension(entry));
    }
    return names;
}

std::optional<std::string> NSBundle::preferredLocalization() const
{
    const auto available = localizations();
    auto has = [&](const std::string& name) {
        return std::find(available.begin(), available.end(), name) != available.end();
    };
    for (const auto& language : DeviceSettings::shared().preferredLanguages()) {
        if (language.empty())
            continue;
        if (has(language))
            return language;
        // The cut is at the first separator, so "zh-Hans-CN" tries "zh" and not "zh-Hans". Both
        // forms of one language are tried before the next preferred language.
        auto cut = language.find_first_of("-_");
        if (cut != std::string::npos && cut > 0 && has(language.substr(0, cut)))
            return language.substr(0, cut);
    }
    for (const char* fallback : { "en", "English", "Base" }) {
        if (has(fallback))
            return std::string(fallback);
    }
    return std::nullopt;
}

const std::map<std::string, std::string>& NSBundle::table(
    const std::string& localization, const std::string& name) const
{
    const std::string cacheKey = localization + "/" + name;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_tables.find(cacheKey);
        if (it != m_tables.end())
            return it->second;
    }
    // Reading and parsing run without the lock, so two threads may load the same table; the
    // emplace below keeps whichever was stored first.
    std::map<std::string, std::string> entries;
    std::string path = qv::stringByAppendingPathComponent(
        qv::stringByAppendingPathComponent(m_path, localization + ".lproj"), name + ".strings");
    if (auto bytes = qv::readFile(path))
        entries = qv::parseStringsTable(*bytes, path);
    std::lock_guard lock(m_mutex);
    // The reference outlives the lock because map entries do not move and nothing here erases
    // them. A missing file is stored as an empty table, so it is not looked for again.
    return m_tables.emplace(cacheKey, std::move(entries)).first->second;
}

std::string NSBundle::localizedStringForKey(
    const std::string& key, const std::string& value, const std::string& tableName) const
{
    auto fallback = [&] { return value.empty() ? key : value; };
    auto localization = preferredLocalization();
    if (!localization)
        return fallback();
    const auto& entries = table(*localization, tableName.empty() ? "Localizable" : tableName);
    auto it = entries.find(key);
    // A key whose text is empty gives that empty text, not the fallback.
    return it == entries.end() ? fallback() : it->second;
}

const Value& NSBundle::infoDictionary() const
{
    std::lock_guard lock(m_mutex);
    if (!m_info) {
        auto info = qv::dictionaryWithContentsOfFile(qv::stringByAppendingPathComponent(m_path, "Info.plist"));
        // Set once and not replaced afterwards, which keeps the returned reference valid after the
        // lock is released. A failed read is remembered as an empty dictionary.
        m_info = info ? std::move(*info) : Value::dictionary();
    }
    return *m_info;
}

std::optional<std::string> NSBundle::bundleIdentifier() const
{
    return infoDictionary()["CFBundleIdentifier"].asString();
}
