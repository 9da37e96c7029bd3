#include "platform/foundation/PropertyList.h"

#include "platform/foundation/BinaryPropertyList.h"
#include "platform/foundation/Files.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <plist/plist.h>
#include <string_view>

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

bool isXmlSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isXmlSpace(uint8_t(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(uint8_t(text.back())))
        text.remove_suffix(1);
    return text;
}

// An <integer> text that names a 64-bit signed value: optional sign, then decimal digits or 0x and hex digits.
bool integerTextFits(std::string_view text)
{
    text = trimmed(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            digit = unsigned(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        else
            return false;
        if (value > (limit - digit) / base)
            return false;
        value = value * base + digit;
    }
    return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// A <date> text as property lists write it ("2014-12-31T23:59:59Z"), naming a real moment that libplist can hold:
// whole seconds from 2001-01-01 that fit 32 bits, 1932-12-13 to 2069-01-19.
bool dateTextFits(std::string_view text)
{
    text = trimmed(text);
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kShape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (kShape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != kShape[i])
            return false;
    auto number = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    static constexpr int kDays[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap) || hour > 23
        || minute > 59 || second > 59)
        return false;
    const int64_t seconds
        = (daysFromCivil(year, month, day) - daysFromCivil(2001, 1, 1)) * 86400 + hour * 3600 + minute * 60 + second;
    return seconds >= INT32_MIN && seconds <= INT32_MAX;
}

// Screens XML text before libplist sees it. Its reader recurses per level and asserts on a NUL inside a key, so
// nesting stays within the limit, and no NUL byte (never valid XML) or character reference to one gets through.
// It also reads some texts as values they are not (an integer beyond 64 bits as -1 or with its sign dropped, a date
// it cannot hold wrapped round, a malformed date as 1970): such a file is refused whole, as the device refused it,
// rather than read wrong and written back changed.
class XmlScreen {
public:
    explicit XmlScreen(const std::vector<uint8_t>& bytes)
        : m_text(reinterpret_cast<const char*>(bytes.data()), bytes.size())
    {
    }

    bool passes()
    {
        if (m_text.find('\0') != std::string_view::npos)
            return false;
        size_t at = 0;
        while (at < m_text.size()) {
            const size_t next = m_text.find_first_of("<&", at);
            if (next == std::string_view::npos)
                break;
            if (m_text[next] == '&') {
                if (referencesNul(next))
                    return false;
                at = next + 1;
                continue;
            }
            auto after = markup(next);
            if (!after)
                return false;
            at = *after;
        }
        return true;
    }

private:
    bool startsWith(size_t at, std::string_view prefix) const { return m_text.substr(at).starts_with(prefix); }

    bool referencesNul(size_t at) const
    {
        if (!startsWith(at, "&#"))
            return false;
        size_t i = at + 2;
        const bool hex = i < m_text.size() && (m_text[i] == 'x' || m_text[i] == 'X');
        if (hex)
            ++i;
        bool nonZero = false;
        size_t digits = 0;
        for (; i < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[i])); ++i, ++digits)
            nonZero = nonZero || m_text[i] != '0';
        return digits > 0 && !nonZero;
    }

    // Checks the markup at `at` (a '<'); the position after it, or nothing when the file must be refused. Markup
    // that never ends is left for libplist to reject.
    std::optional<size_t> markup(size_t at)
    {
        for (auto [open, close] : { std::pair { "<!--", "-->" }, std::pair { "<![CDATA[", "]]>" },
                 std::pair { "<?", "?>" }, std::pair { "<!", ">" } }) {
            if (startsWith(at, open)) {
                const size_t end = m_text.find(close, at);
                return end == std::string_view::npos ? m_text.size() : end + std::strlen(close);
            }
        }
        const size_t end = m_text.find('>', at);
        if (end == std::string_view::npos)
            return m_text.size();
        const bool closing = startsWith(at, "</");
        const bool empty = !closing && m_text[end - 1] == '/';
        size_t nameEnd = at + (closing ? 2 : 1);
        while (nameEnd < end && std::isalpha(static_cast<unsigned char>(m_text[nameEnd])))
            ++nameEnd;
        const std::string_view name = m_text.substr(at + (closing ? 2 : 1), nameEnd - at - (closing ? 2 : 1));
        if ((name == "array" || name == "dict") && !empty) {
            m_depth += closing ? -1 : 1;
            if (m_depth > kMaxDepth)
                return std::nullopt;
        }
        if (!closing && (name == "integer" || name == "date")) {
            // The value is the text up to the closing tag, with nothing else inside.
            const size_t textEnd = m_text.find('<', end + 1);
            if (empty || textEnd == std::string_view::npos || !startsWith(textEnd, "</" + std::string(name) + ">"))
                return std::nullopt;
            const std::string_view value = m_text.substr(end + 1, textEnd - end - 1);
            if (!(name == "integer" ? integerTextFits(value) : dateTextFits(value)))
                return std::nullopt;
        }
        return end + 1;
    }

    std::string_view m_text;
    int m_depth { 0 };
};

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

// Whether a string or key can be written without changing: valid UTF-8 with no NUL (libplist takes C strings),
// and for XML only characters XML 1.0 allows (no other control characters, no U+FFFE or U+FFFF, which cannot even
// be written as references).
bool textFits(const std::string& text, PropertyListFormat format)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t length = lead < 0x80  ? 1
            : lead >= 0xC2 && lead <= 0xDF ? 2
            : lead >= 0xE0 && lead <= 0xEF ? 3
            : lead >= 0xF0 && lead <= 0xF4 ? 4
                                           : 0;
        if (length == 0 || i + length > text.size())
            return false;
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto unit = static_cast<uint8_t>(text[i + k]);
            if ((unit & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (unit & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0)
            return false;
        if (format == PropertyListFormat::Xml
            && ((code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE || code == 0xFFFF))
            return false;
        i += length;
    }
    return true;
}

UniquePlist toPlist(const Value& value, PropertyListFormat format, int depth)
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
        if (!textFits(*value.stringPointer(), format))
            return nullptr;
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
        if (micro >= 1000000 && sec < INT32_MAX) {
            micro -= 1000000;
            ++sec;
        }
        micro = std::min(micro, 999999);
        return UniquePlist(plist_new_date(static_cast<int32_t>(sec), micro));
    }
    case Value::Type::Array: {
        UniquePlist array(plist_new_array());
        for (const Value& item : *value.asArray()) {
            UniquePlist node = toPlist(item, format, depth + 1);
            if (!node)
                return nullptr;
            plist_array_append_item(array.get(), node.release());
        }
        return array;
    }
    case Value::Type::Dictionary: {
        UniquePlist dictionary(plist_new_dict());
        for (const auto& [key, item] : *value.asDictionary()) {
            UniquePlist node = toPlist(item, format, depth + 1);
            if (!node || !textFits(key, format))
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
    if (!XmlScreen(bytes).passes())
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
    UniquePlist root = toPlist(value, format, 0);
    if (!root)
        return std::nullopt;
    char* out = nullptr;
    uint32_t length = 0;
    if (format == PropertyListFormat::Xml) {
        plist_to_xml(root.get(), &out, &length);
        std::unique_ptr<char, XmlDeleter> owner(out);
        if (!out)
            return std::nullopt;
        // A raw carriage return in text would read back as a line feed; libplist's own layout uses line feeds
        // only, so every one in the output belongs to a string or key.
        std::vector<uint8_t> xml;
        xml.reserve(length);
        static constexpr std::string_view kReference = "&#13;";
        for (const char* c = out; c < out + length; ++c) {
            if (*c == '\r')
                xml.insert(xml.end(), kReference.begin(), kReference.end());
            else
                xml.push_back(static_cast<uint8_t>(*c));
        }
        return xml;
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
    if (!bytes)
        bytes = dataFromPropertyList(value, PropertyListFormat::Binary);
    return bytes && writeFileAtomically(devicePath, *bytes);
}

} // namespace qv
