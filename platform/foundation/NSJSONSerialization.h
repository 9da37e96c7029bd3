#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// JSON text (UTF-8) read into property-list values: objects become dictionaries (a repeated key keeps its last
// value), arrays arrays, strings strings, whole numbers integers (beyond 64 bits, reals), other numbers reals, true
// and false booleans, null a null value. Malformed text, text that is not UTF-8, nesting deeper than
// kMaximumDepth and trailing garbage give nothing and a description of the fault; nothing is ever thrown.
class NSJSONSerialization {
public:
    enum class ReadingOptions {
        None,
        // A root that is neither an object nor an array (a lone string or number) is accepted.
        AllowFragments,
    };
    static constexpr size_t kMaximumDepth = 512;

    static std::optional<Value> JSONObjectWithData(
        std::span<const uint8_t> data, ReadingOptions options = ReadingOptions::None, std::string* error = nullptr);
};
