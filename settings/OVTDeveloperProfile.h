#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The developer profile the information page shows: a JSON object with "avatarHeader" (an image name), "products"
// (section 0) and "contact_pages" (section 1), each an array of objects. Reading is forgiving the way the page
// needs: a value of the wrong type reads as absent, an entry that is not an object as an empty one.
class OVTDeveloperProfile {
public:
    // Far above any real profile; a refresh refuses larger downloads.
    static constexpr size_t kMaximumBytes = 512 * 1024;

    struct Read {
        std::optional<Value> profile;
        std::string error;
    };
    // The bytes of a profile file: a JSON object, else no profile and the parser's description of the fault.
    static Read read(std::span<const uint8_t> bytes);
    // Nothing when downloaded bytes may replace the local profile (at most kMaximumBytes, they read, and the root
    // holds both arrays); else the reason, in words.
    static std::optional<std::string> refusalOf(std::span<const uint8_t> bytes);

    static size_t rowCount(const Value& profile, long section);
    static const Value& entry(const Value& profile, long section, size_t row);
    // The string under the key, or nothing when it is absent or not a string.
    static std::optional<std::string> text(const Value& entry, const std::string& key);
    // Images are named by a plain file name of the profile folder: no separator, no "." or "..", no NUL.
    static bool isPlainFileName(const std::string& name);
};
