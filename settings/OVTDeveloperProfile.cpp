/*
 * Parses a developer profile and hands out its rows and texts, with a stricter check for
 * downloaded bytes. read accepts an object of whatever content, while refusalOf also asks for both
 * arrays, so a local file may lack what a download must have.
 */
#include "settings/OVTDeveloperProfile.h"

#include "platform/foundation/NSJSONSerialization.h"

namespace {

// Every section other than 1 reads as the products.
const char* sectionKey(long section) { return section == 1 ? "contact_pages" : "products"; }

} // namespace

OVTDeveloperProfile::Read OVTDeveloperProfile::read(std::span<const uint8_t> bytes)
{
    Read result;
    auto value
        = NSJSONSerialization::JSONObjectWithData(bytes, NSJSONSerialization::ReadingOptions::None, &result.error);
    // Valid JSON with another root, such as an array, gets its own error text, as the parser
    // reports none.
    if (value && !value->isDictionary()) {
        result.error = "the profile is not a JSON object";
        return result;
    }
    result.profile = std::move(value);
    return result;
}

std::optional<std::string> OVTDeveloperProfile::refusalOf(std::span<const uint8_t> bytes)
{
    // Tested before parsing, so an oversized download costs no parse.
    if (bytes.size() > kMaximumBytes)
        return "the profile is too large";
    // The parser's own words go to no one: a person learns what was wrong, not where.
    const auto read = OVTDeveloperProfile::read(bytes);
    if (!read.profile)
        return std::string("the answer is not a profile");
    // Empty arrays pass; only their presence is required.
    if (!(*read.profile)["products"].isArray() || !(*read.profile)["contact_pages"].isArray())
        return std::string("the profile has no products or no contact pages");
    return std::nullopt;
}

size_t OVTDeveloperProfile::rowCount(const Value& profile, long section)
{
    const Value& rows = profile[sectionKey(section)];
    return rows.isArray() ? rows.count() : 0;
}

const Value& OVTDeveloperProfile::entry(const Value& profile, long section, size_t row)
{
    const Value& rows = profile[sectionKey(section)];
    // The reference points into the given profile and must not outlive it.
    return rows.isArray() ? rows[row] : Value::null();
}

std::optional<std::string> OVTDeveloperProfile::text(const Value& entry, const std::string& key)
{
    return entry[key].asString();
}

bool OVTDeveloperProfile::isPlainFileName(const std::string& name)
{
    // Only the exact names "." and ".." are refused: "a..png" passes.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}
