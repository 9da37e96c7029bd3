/*
 * Reads the shared settings file into a dictionary Value and passes edits on to the platform's
 * preferences writer. Reading keeps the state of the file apart from its content, so callers that
 * need only values can ignore the state. Writing hands a callback to the writer, whose answer says
 * whether the dictionary changed, and the writer's result is translated into this class's own
 * enum.
 */
#include "editor/framework/QVPreferences.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PreferencesWriter.h"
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
        // The dictionary stays empty here as for a missing file; only the state tells the two
        // apart.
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
    // The range is checked before the cast, as casting a double that does not fit an int is
    // undefined. For example (1, 0.5, 0) gives 255, 127 and 0, so "#FF7F00".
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

namespace {

QVPreferences::WriteResult resultOf(qv::PreferencesWriter::Result result)
{
    switch (result) {
    case qv::PreferencesWriter::Result::Written:
        return QVPreferences::WriteResult::Written;
    case qv::PreferencesWriter::Result::Unchanged:
        return QVPreferences::WriteResult::Unchanged;
    case qv::PreferencesWriter::Result::Unreadable:
        return QVPreferences::WriteResult::Unreadable;
    // Leaves the switch for the last return, which also covers a value outside the enum.
    case qv::PreferencesWriter::Result::Failed:
        break;
    }
    return QVPreferences::WriteResult::Failed;
}

} // namespace

QVPreferences::WriteResult QVPreferences::update(
    const std::function<void(Value&)>& change, UnreadableFile unreadable, const std::string& path)
{
    return resultOf(qv::PreferencesWriter::update(
        path,
        [&](Value& dictionary) {
            if (change)
                change(dictionary);
            // Reports a change without comparing, even when the callback is empty or sets what was
            // already there.
            return true;
        },
        unreadable == UnreadableFile::Replace ? qv::PreferencesWriter::UnreadableFile::Replace
                                              : qv::PreferencesWriter::UnreadableFile::Keep));
}

QVPreferences::WriteResult QVPreferences::setValue(
    const std::string& key, Value value, UnreadableFile unreadable, const std::string& path)
{
    return update([&](Value& dictionary) { dictionary.set(key, std::move(value)); }, unreadable, path);
}

QVPreferences::WriteResult QVPreferences::addMissingColorDefaults(const std::string& path)
{
    return resultOf(qv::PreferencesWriter::update(path, [](Value& dictionary) {
        bool changed = false;
        for (auto& [key, text] : kColorDefaults) {
            // A number stored under a colour key is replaced, while a string stays as it is, even
            // if it is no valid colour.
            if (!dictionary[key].isString()) {
                dictionary.set(key, text);
                changed = true;
            }
        }
        return changed;
    }));
}
