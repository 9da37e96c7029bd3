/*
 * Answers type questions from a fixed compile-time table in which a type names its direct parents,
 * extensions and MIME types. Tag lookups scan the table forwards and, when no suitable entry turns
 * up, build an identifier out of the tag's bytes; conformance climbs the parent links. Identifiers
 * and tags are lowercased before they meet the table, while tag classes are compared exactly.
 * There is no mutable state, so calls need no order or locking.
 */
#include "platform/services/UTType.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string_view>

namespace {

struct TypeEntry {
    std::string_view identifier;
    std::array<std::string_view, 2> parents;
    // The first extension and MIME type are the preferred ones.
    std::array<std::string_view, 3> extensions;
    std::array<std::string_view, 2> mimeTypes;
};

// Identifiers, extensions and MIME types must be written in lowercase here, because lookups
// lowercase their input and then compare exactly. Slots left out become empty views, which the
// code below has to skip.
constexpr TypeEntry kTypes[] = {
    { "public.item", {}, {}, {} },
    { "public.data", { "public.item" }, {}, {} },
    { "public.content", { "public.item" }, {}, {} },
    { "public.composite-content", { "public.content" }, {}, {} },
    { "public.image", { "public.data", "public.content" }, {}, {} },
    { "public.jpeg", { "public.image" }, { "jpeg", "jpg", "jpe" }, { "image/jpeg", "image/jpg" } },
    { "public.png", { "public.image" }, { "png" }, { "image/png" } },
    { "com.compuserve.gif", { "public.image" }, { "gif" }, { "image/gif" } },
    { "public.tiff", { "public.image" }, { "tiff", "tif" }, { "image/tiff" } },
    { "public.heif-standard", { "public.image" }, {}, {} },
    { "public.heic", { "public.heif-standard" }, { "heic" }, { "image/heic" } },
    { "com.adobe.pdf", { "public.data", "public.composite-content" }, { "pdf" }, { "application/pdf" } },
    { "public.text", { "public.data", "public.content" }, {}, {} },
    { "public.plain-text", { "public.text" }, { "txt", "text" }, { "text/plain" } },
    // Instagram's own type: a JPEG under a name that no other app claims, so it deliberately conforms to plain
    // data only and a generic image viewer never offers to open it.
    { "com.instagram.exclusivegram", { "public.data" }, { "igo" }, {} },
};

// Expects an identifier that is already lowercase. The pointer refers to static storage, so it
// stays valid for the life of the process.
const TypeEntry* entryFor(std::string_view identifier)
{
    for (const auto& entry : kTypes) {
        if (entry.identifier == identifier)
            return &entry;
    }
    return nullptr;
}

std::string lowercase(std::string_view text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string hex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Read as unsigned, a byte shifted right by four stays within 0 to 15, so it can index
    // kDigits. The letter z (0x7a) becomes "7a".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Hex keeps any tag, whatever bytes it holds, inside the characters an identifier may use.
std::string dynamicIdentifier(const std::string& tagClass, const std::string& tag, const char* conformingTo)
{
    // The extension "zip" without a conformance gives "dyn.e7a6970". The same inputs give the same
    // identifier, so two lookups of one unknown tag compare equal.
    std::string out = "dyn.";
    if (tagClass == kUTTagClassFilenameExtension)
        out += "e";
    else if (tagClass == kUTTagClassMIMEType)
        out += "m";
    else
        out += "x" + hex(tagClass) + "-";
    out += hex(tag);
    if (conformingTo && *conformingTo)
        out += "-c" + hex(conformingTo);
    return out;
}

} // namespace

bool UTTypeEqual(const std::string& first, const std::string& second) { return lowercase(first) == lowercase(second); }

bool UTTypeConformsTo(const std::string& uti, const std::string& conformsToUTI)
{
    // Empty identifiers are turned away before the equality test, which would otherwise let two
    // empty strings conform to one another.
    if (uti.empty() || conformsToUTI.empty())
        return false;
    if (UTTypeEqual(uti, conformsToUTI))
        return true;
    const TypeEntry* entry = entryFor(lowercase(uti));
    if (!entry)
        return false;
    // The table is a shallow acyclic graph, so plain recursion terminates quickly.
    for (auto parent : entry->parents) {
        // For public.jpeg against public.data, the first call moves on to public.image, whose
        // parent public.data then matches by equality. Empty parent slots are skipped.
        if (!parent.empty() && UTTypeConformsTo(std::string(parent), conformsToUTI))
            return true;
    }
    return false;
}

std::optional<std::string> UTTypeCreatePreferredIdentifierForTag(
    const std::string& tagClass, const std::string& tag, const char* conformingToUTI)
{
    if (tagClass.empty())
        return std::nullopt;
    const std::string key = lowercase(tag);
    const bool byExtension = tagClass == kUTTagClassFilenameExtension;
    const bool byMIME = tagClass == kUTTagClassMIMEType;
    // An empty key must not reach the scan: it would equal the unused slots, and the first entry,
    // public.item, would be returned for it.
    if (!key.empty() && (byExtension || byMIME)) {
        for (const auto& entry : kTypes) {
            std::span<const std::string_view> tags(byExtension ? std::span<const std::string_view>(entry.extensions)
                                                               : std::span<const std::string_view>(entry.mimeTypes));
            if (std::find(tags.begin(), tags.end(), key) == tags.end())
                continue;
            std::string identifier(entry.identifier);
            // A null or empty conformance accepts the match as it stands. With public.image
            // required, "jpg" still gives public.jpeg, but "igo" is rejected because its type
            // reaches public.data and public.item alone.
            if (!conformingToUTI || !*conformingToUTI || UTTypeConformsTo(identifier, conformingToUTI))
                return identifier;
            // No tag is listed under two types, so once the match has failed the conformance test,
            // later entries can't help.
            break;
        }
    }
    // The lowercased key goes in, so "ZIP" and "zip" share one dynamic identifier.
    return dynamicIdentifier(tagClass, key, conformingToUTI);
}

std::optional<std::string> UTTypeCopyPreferredTagWithClass(const std::string& uti, const std::string& tagClass)
{
    const TypeEntry* entry = entryFor(lowercase(uti));
    if (!entry)
        return std::nullopt;
    std::string_view tag;
    if (tagClass == kUTTagClassFilenameExtension)
        tag = entry->extensions[0];
    else if (tagClass == kUTTagClassMIMEType)
        tag = entry->mimeTypes[0];
    // Covers a tag class that is neither of the two known ones as well as declared types without
    // tags, such as public.image.
    if (tag.empty())
        return std::nullopt;
    return std::string(tag);
}
