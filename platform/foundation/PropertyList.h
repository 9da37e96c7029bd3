#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Property lists on disk, XML or binary, read with libplist. Every reader answers nothing for a missing file, an
// unparsable one or a root of the wrong kind; none of them ever throws or crashes on bad bytes. A file holding a
// value that would read wrong (an integer beyond 64 bits, a date libplist cannot hold or cannot parse) is refused
// whole rather than read changed.
namespace qv {

std::optional<Value> propertyListFromData(const std::vector<uint8_t>& bytes);
std::optional<Value> propertyListWithContentsOfFile(const std::string& devicePath);
// The root must be a dictionary (respectively an array), else nothing.
std::optional<Value> dictionaryWithContentsOfFile(const std::string& devicePath);
std::optional<Value> arrayWithContentsOfFile(const std::string& devicePath);

enum class PropertyListFormat { Xml, Binary };
// Nothing when the value cannot be a property list, or not in that format, without changing: a null anywhere, a
// date libplist cannot hold (before 1932-12-13 or after 2069-01-19), nesting too deep, a string or key that is
// not valid UTF-8 or holds a NUL, and for XML one that holds a character XML 1.0 cannot carry (control characters
// other than tab, line feed and carriage return; U+FFFE, U+FFFF). A carriage return is written as "&#13;" so that
// XML readers keep it.
std::optional<std::vector<uint8_t>> dataFromPropertyList(const Value& value, PropertyListFormat format);

// Writes a property list atomically (temporary file, then rename): XML, or binary when XML cannot carry one of its
// strings. False on any failure, and then the old file is untouched. The root should be a dictionary or an array,
// as writeToFile:atomically: required.
bool writeToFile(const Value& value, const std::string& devicePath);

} // namespace qv
