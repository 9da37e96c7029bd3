#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {

// Parses a .strings table: old-style `"key" = "value";` entries (UTF-8, or UTF-16 with a byte order mark), or an
// XML/binary property list whose root is a dictionary of strings. A malformed table yields the entries read
// before the error and one log line naming `source`; it never fails harder than that.
std::map<std::string, std::string> parseStringsTable(const std::vector<uint8_t>& bytes, const std::string& source = "");

} // namespace qv
