#include "platform/foundation/PropertyList.h"

#include "platform/foundation/BinaryPropertyList.h"
#include "platform/foundation/Files.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <plist/plist.h>

namespace qv {
namespace {

// Deeper nesting than this is no settings file anyone wrote; refusing it keeps recursion bounded.
constexpr int kMaxDepth = 256;

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using UniquePlist = std::unique_ptr<void, PlistDeleter>;

struct XmlDeleter {
    void operator()(char* text) const { plist_to_xml_free(text); }
};
struct BinDeleter {
    void operator()(char* bytes) const { plist_to_bin_free(bytes); }
};

// libplist's XML reader recurses per level and asserts on a NUL inside a key, so the text is screened first:
// nesting within the limit, no NUL byte (never valid XML) and no character reference that decodes to one.
bool xmlIsSafeToParse(const std::vector<uint8_t>& bytes)
{
    int depth = 0;
    const size_t size = bytes.size();
    if (std::memchr(bytes.data(), 0, size))
        return false;
    for (size_t i = 0; i + 1 < size; ++i) {
        if (bytes[i] == '&' && bytes[i + 1] == '#') {
            size_t j = i + 2;
            const bool hex = j < size && (bytes[j] == 'x' || bytes[j] == 'X');
            if (hex)
                ++j;
            bool nonZero = false;
            size_t digits = 0;
            for (; j < size && std::isxdigit(bytes[j]); ++j, ++digits)
                nonZero = nonZero || bytes[j] != '0';
            if (digits > 0 && !nonZero)
                return false;
            continue;
        }
        if (bytes[i] != '<')
            continue;
        bool closing = bytes[i + 1] == '/';
        size_t start = i + (closing ? 2 : 1);
        auto isTag = [&](const char* name) {
            size_t length = std::strlen(name);
            return start + length <= size && std::memcmp(&bytes[start], name, length) == 0;
        };
        if (!isTag("array") && !isTag("dict"))
            continue;
        depth += closing ? -1 : 1;
        if (depth > kMaxDepth)
            return false;
    }
    return true;
}

std::optional<Value> toValue(plist_t node, int depth)
{
    if (!node || depth > kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return Value(value != 0);
    }
    case PLIST_UINT: {
        // Integers are stored as 64-bit two's complement; this reading keeps negative numbers negative.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return Value(static_cast<int64_t>(value));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return Value(static_cast<int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return Value(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return Value(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        if (!bytes)
            return Value(Value::Data {});
        return Value(
            Value::Data(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length));
    }
    case PLIST_DATE: {
        int32_t seconds = 0, micro = 0;
        plist_get_date_val(node, &seconds, &micro);
        return Value::date(static_cast<double>(seconds) + static_cast<double>(micro) / 1e6);
    }
    case PLIST_ARRAY: {
        Value::Array items;
        const uint32_t size = plist_array_get_size(node);
        items.reserve(size);
        for (uint32_t i = 0; i < size; ++i) {
            auto item = toValue(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }
    case PLIST_DICT: {
        Value::Dictionary entries;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return Value(std::move(entries));
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            std::string name = key ? key : "";
            std::free(key);
            auto value = toValue(item, depth + 1);
            if (!value) {
                ok = false;
                break;
            }
            entries[name] = std::move(*value);
        }
        std::free(iter);
        if (!ok)
            return std::nullopt;
        return Value(std::move(entries));
    }
    default:
        return std::nullopt;
    }
}

UniquePlist toPlist(const Value& value, int depth)
{
    if (depth > kMaxDepth)
        return nullptr;
    switch (value.type()) {
    case Value::Type::Null:
        return nullptr;
    case Value::Type::Bool:
        return UniquePlist(plist_new_bool(*value.asBool() ? 1 : 0));
    case Value::Type::Integer:
        return UniquePlist(plist_new_uint(static_cast<uint64_t>(*value.asInteger())));
    case Value::Type::Real:
        return UniquePlist(plist_new_real(*value.asReal()));
    case Value::Type::String:
        return UniquePlist(plist_new_string(value.stringPointer()->c_str()));
    case Value::Type::Data: {
        const auto* data = value.asData();
        return UniquePlist(plist_new_data(reinterpret_cast<const char*>(data->data()), data->size()));
    }
    case Value::Type::Date: {
        double seconds = value.asDate()->secondsSinceReferenceDate;
        if (!std::isfinite(seconds) || seconds < INT32_MIN || seconds >= static_cast<double>(INT32_MAX) + 1)
            return nullptr;
        double whole = std::floor(seconds);
        auto micro = static_cast<int32_t>(std::lround((seconds - whole) * 1e6));
        auto sec = static_cast<int64_t>(whole);
        if (micro >= 1000000) {
            micro -= 1000000;
            ++sec;
        }
        if (sec > INT32_MAX)
            return nullptr;
        return UniquePlist(plist_new_date(static_cast<int32_t>(sec), micro));
    }
    case Value::Type::Array: {
        UniquePlist array(plist_new_array());
        for (const Value& item : *value.asArray()) {
            UniquePlist node = toPlist(item, depth + 1);
            if (!node)
                return nullptr;
            plist_array_append_item(array.get(), node.release());
        }
        return array;
    }
    case Value::Type::Dictionary: {
        UniquePlist dictionary(plist_new_dict());
        for (const auto& [key, item] : *value.asDictionary()) {
            UniquePlist node = toPlist(item, depth + 1);
            if (!node)
                return nullptr;
            plist_dict_set_item(dictionary.get(), key.c_str(), node.release());
        }
        return dictionary;
    }
    }
    return nullptr;
}

} // namespace

std::optional<Value> propertyListFromData(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    const auto length = static_cast<uint32_t>(bytes.size());
    // libplist aborts the process on some malformed binary input, so binary lists go through our own checked
    // reader; XML is screened for what its reader cannot take before it sees the text.
    if (plist_is_binary(text, length))
        return parseBinaryPropertyList(bytes);
    if (!xmlIsSafeToParse(bytes))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_xml(text, length, &root);
    UniquePlist owner(root);
    return toValue(root, 0);
}

std::optional<Value> propertyListWithContentsOfFile(const std::string& devicePath)
{
    auto bytes = readFile(devicePath);
    if (!bytes)
        return std::nullopt;
    return propertyListFromData(*bytes);
}

std::optional<Value> dictionaryWithContentsOfFile(const std::string& devicePath)
{
    auto value = propertyListWithContentsOfFile(devicePath);
    if (!value || !value->isDictionary())
        return std::nullopt;
    return value;
}

std::optional<Value> arrayWithContentsOfFile(const std::string& devicePath)
{
    auto value = propertyListWithContentsOfFile(devicePath);
    if (!value || !value->isArray())
        return std::nullopt;
    return value;
}

std::optional<std::vector<uint8_t>> dataFromPropertyList(const Value& value, PropertyListFormat format)
{
    UniquePlist root = toPlist(value, 0);
    if (!root)
        return std::nullopt;
    char* out = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::Xml) {
        plist_to_xml(root.get(), &out, &length);
        std::unique_ptr<char, XmlDeleter> owner(out);
        if (!out)
            return std::nullopt;
        return std::vector<uint8_t>(out, out + length);
    }
    plist_to_bin(root.get(), &out, &length);
    std::unique_ptr<char, BinDeleter> owner(out);
    if (!out)
        return std::nullopt;
    return std::vector<uint8_t>(out, out + length);
}

bool writeToFile(const Value& value, const std::string& devicePath)
{
    auto bytes = dataFromPropertyList(value, PropertyListFormat::Xml);
    return bytes && writeFileAtomically(devicePath, *bytes);
}

} // namespace qv
