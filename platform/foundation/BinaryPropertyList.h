#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

// Reads a binary property list ("bplist00"). Every offset, size and reference is checked, reference cycles and
// nesting deeper than the reader allows are refused, and shared sub-objects cannot blow up the result beyond a
// fixed budget. Nothing for anything malformed.
std::optional<Value> parseBinaryPropertyList(const std::vector<uint8_t>& bytes);

} // namespace qv
