#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Property lists on disk, XML or binary, read with libplist. Every reader answers nothing for a missing file, an
// unparsable one or a root of the wrong kind; none of them ever throws or crashes on bad bytes.
namespace qv {

std::optional<Value> propertyListFromData(const std::vector<uint8_t>& bytes);
std::optional<Value> propertyListWithContentsOfFile(const std::string& devicePath);
// The root must be a dictionary (respectively an array), else nothing.
std::optional<Value> dictionaryWithContentsOfFile(const std::string& devicePath);
std::optional<Value> arrayWithContentsOfFile(const std::string& devicePath);

enum class PropertyListFormat { Xml, Binary };
// Nothing when the value cannot be a property list (a null anywhere, a date out of range, nesting too deep).
std::optional<std::vector<uint8_t>> dataFromPropertyList(const Value& value, PropertyListFormat format);

// Writes an XML property list atomically (temporary file, then rename). False on any failure, and then the old
// file is untouched. The root should be a dictionary or an array, as writeToFile:atomically: required.
bool writeToFile(const Value& value, const std::string& devicePath);

} // namespace qv
