#include "editor/framework/QVPreferences.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include <cmath>
#include <cstdio>

QVPreferences::Contents QVPreferences::read(const std::string& path)
{
    Contents contents;
    if (auto dictionary = qv::dictionaryWithContentsOfFile(path)) {
        contents.dictionary = std::move(*dictionary);
        contents.state = FileState::Read;
    } else if (qv::fileExists(path)) {
        contents.state = FileState::Unreadable;
    }
    return contents;
}

Value QVPreferences::dictionary(const std::string& path) { return read(path).dictionary; }

bool QVPreferences::boolValue(const Value& preferences, const std::string& key)
{
    return preferences[key].boolValue().value_or(false);
}

std::optional<std::string> QVPreferences::colorText(const Value& preferences, const std::string& key)
{
    return preferences[key].asString();
}

std::string QVPreferences::hexColorString(double red, double green, double blue)
{
    auto byte = [](double component) {
        if (!(component > 0)) // also NaN
            return 0;
        if (component >= 1)
            return 255;
        return static_cast<int>(component * 255.0);
    };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(red), byte(green), byte(blue));
    return text;
}

QVPreferences::WriteResult QVPreferences::update(
    const std::function<void(Value&)>& change, UnreadableFile unreadable, const std::string& path)
{
    Contents contents = read(path);
    if (contents.state == FileState::Unreadable && unreadable == UnreadableFile::Keep)
        return WriteResult::Unreadable;
    if (change)
        change(contents.dictionary);
    if (!contents.dictionary.isDictionary())
        contents.dictionary = Value::dictionary();
    return qv::writeToFile(contents.dictionary, path) ? WriteResult::Written : WriteResult::Failed;
}

QVPreferences::WriteResult QVPreferences::setValue(
    const std::string& key, Value value, UnreadableFile unreadable, const std::string& path)
{
    return update([&](Value& dictionary) { dictionary.set(key, std::move(value)); }, unreadable, path);
}

QVPreferences::WriteResult QVPreferences::addMissingColorDefaults(const std::string& path)
{
    Contents contents = read(path);
    if (contents.state == FileState::Unreadable)
        return WriteResult::Unreadable;
    bool changed = false;
    for (auto& [key, text] : kColorDefaults) {
        if (!contents.dictionary[key].isString()) {
            contents.dictionary.set(key, text);
            changed = true;
        }
    }
    if (!changed)
        return WriteResult::Unchanged;
    return qv::writeToFile(contents.dictionary, path) ? WriteResult::Written : WriteResult::Failed;
}
