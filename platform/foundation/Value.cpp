/*
 * Reads check which alternative the variant holds, and a mismatch becomes an empty optional or the
 * shared null value. The strict getters test for one alternative, with asReal also taking
 * integers. The converting getters switch on type(), and intValue and floatValue narrow what
 * integerValue and doubleValue return. set and append first swap a value of another type for an
 * empty container, then write into it. type() is the variant index cast to the enum, so each
 * std::get inside a case relies on the enum and the variant listing their types in the same order.
 */
#include "platform/foundation/Value.h"

#include "platform/foundation/NSString.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

namespace {

// Real to integer the way a careful C cast would be: toward zero, clamped, NaN as 0 (a raw cast is undefined).
int64_t saturatingInteger(double value)
{
    // NaN has to go first: it compares false with both bounds and would reach the cast.
    if (std::isnan(value))
        return 0;
    // The bound is 2^63, which a double holds exactly, while the int64_t maximum is one less and
    // has no exact double. Hence >=, since 2^63 itself no longer fits.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

} // namespace

const Value& Value::null()
{
    // Built once on first use and kept until the program ends, so a failed lookup can return a
    // reference, and a chain of lookups can carry on through it.
    static const Value nothing;
    return nothing;
}

std::optional<bool> Value::asBool() const
{
    if (auto* value = std::get_if<bool>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<int64_t> Value::asInteger() const
{
    if (auto* value = std::get_if<int64_t>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<double> Value::asReal() const
{
    if (auto* value = std::get_if<double>(&m_storage))
        return *value;
    // Integers beyond 2^53 in magnitude may round here.
    if (auto* value = std::get_if<int64_t>(&m_storage))
        return static_cast<double>(*value);
    return std::nullopt;
}

std::optional<std::string> Value::asString() const
{
    if (auto* value = std::get_if<std::string>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<Value::Date> Value::asDate() const
{
    if (auto* value = std::get_if<Date>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<bool> Value::boolValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage);
    case Type::Integer:
        return std::get<int64_t>(m_storage) != 0;
    case Type::Real: {
        double value = std::get<double>(m_storage);
        // NaN != 0 is true, so without the NaN test it would read as YES while integerValue gives
        // 0.
        return !std::isnan(value) && value != 0;
    }
    case Type::String:
        // The qv:: prefix matters: a bare boolValue would find this member instead of the string
        // parser.
        return qv::boolValue(std::get<std::string>(m_storage));
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> Value::integerValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer:
        return std::get<int64_t>(m_storage);
    case Type::Real:
        return saturatingInteger(std::get<double>(m_storage));
    case Type::String:
        return qv::longLongValue(std::get<std::string>(m_storage));
    default:
        return std::nullopt;
    }
}

std::optional<int> Value::intValue() const
{
    auto value = integerValue();
    if (!value)
        return std::nullopt;
    // Clamps instead of wrapping: 3000000000 gives 2147483647, where a plain cast would give
    // -1294967296. A real of 1e20 is clamped twice, first to 64 bits and then here.
    if (*value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (*value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(*value);
}

std::optional<double> Value::doubleValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<int64_t>(m_storage));
    case Type::Real:
        return std::get<double>(m_storage);
    case Type::String:
        return qv::doubleValue(std::get<std::string>(m_storage));
    default:
        return std::nullopt;
    }
}

std::optional<float> Value::floatValue() const
{
    // Text goes to the float parser directly, so this path does not pass through doubleValue and
    // its narrowing below.
    if (auto* text = std::get_if<std::string>(&m_storage))
        return qv::floatValue(*text);
    auto value = doubleValue();
    if (!value)
        return std::nullopt;
    return static_cast<float>(*value);
}

const Value& Value::operator[](const std::string& key) const
{
    if (auto* dictionary = asDictionary()) {
        auto it = dictionary->find(key);
        // The reference points into this value's own map, so removing the key or replacing the
        // container leaves it dangling.
        if (it != dictionary->end())
            return it->second;
    }
    return null();
}

const Value& Value::operator[](size_t index) const
{
    if (auto* array = asArray(); array && index < array->size())
        return (*array)[index];
    return null();
}

bool Value::contains(const std::string& key) const
{
    auto* dictionary = asDictionary();
    // True also for a key whose stored value is null, a case operator[] cannot tell from a missing
    // key.
    return dictionary && dictionary->count(key);
}

size_t Value::count() const
{
    if (auto* array = asArray())
        return array->size();
    if (auto* dictionary = asDictionary())
        return dictionary->size();
    return 0;
}

void Value::set(const std::string& key, Value value)
{
    // Whatever the value held before is lost here. The new value arrives as a copy, so storing an
    // object inside itself keeps its old contents.
    if (!isDictionary())
        m_storage = Dictionary {};
    std::get<Dictionary>(m_storage)[key] = std::move(value);
}

void Value::remove(const std::string& key)
{
    // Unlike set, this leaves a value of another type as it is, and a missing key changes nothing.
    if (auto* dictionary = std::get_if<Dictionary>(&m_storage))
        dictionary->erase(key);
}

void Value::append(Value value)
{
    if (!isArray())
        m_storage = Array {};
    // Growing the array may move its elements, so references taken from operator[] earlier do not
    // survive an append.
    std::get<Array>(m_storage).push_back(std::move(value));
}

std::string Value::description() const
{
    switch (type()) {
    case Type::Null:
        return "(null)";
    case Type::Bool:
        return std::get<bool>(m_storage) ? "YES" : "NO";
    case Type::Integer:
        return std::to_string(std::get<int64_t>(m_storage));
    case Type::Real: {
        char buffer[64];
        // 17 significant digits are enough to read the same double back, so 0.1 prints as
        // 0.10000000000000001 and 1.0 as plain 1.
        std::snprintf(buffer, sizeof buffer, "%.17g", std::get<double>(m_storage));
        return buffer;
    }
    case Type::String: {
        std::string out = "\"";
        for (char c : std::get<std::string>(m_storage)) {
            // Only quotes and backslashes are escaped; line breaks and other control characters
            // come out as they are.
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }
    case Type::Data: {
        static const char* kHex = "0123456789abcdef";
        std::string out = "<";
        for (uint8_t byte : std::get<Data>(m_storage)) {
            // High half first, so the byte 0x1f becomes 1f.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        return out + ">";
    }
    case Type::Date: {
        char buffer[64];
        // snprintf cuts the text to the buffer, so an absurdly large date loses its tail instead
        // of overrunning.
        std::snprintf(buffer, sizeof buffer, "date(%.6f)", std::get<Date>(m_storage).secondsSinceReferenceDate);
        return buffer;
    }
    case Type::Array: {
        std::string out = "(";
        bool first = true;
        for (const auto& item : std::get<Array>(m_storage)) {
            out += first ? "" : ", ";
            out += item.description();
            first = false;
        }
        return out + ")";
    }
    case Type::Dictionary: {
        std::string out = "{";
        for (const auto& [key, item] : std::get<Dictionary>(m_storage))
            out += Value(key).description() + " = " + item.description() + "; ";
        // Wrapping the key in a Value gives it the same quoting and escaping as a string. The map
        // keeps keys sorted, so equal dictionaries print alike, for example {"a" = 1; "b" = 2; }.
        return out + "}";
    }
    }
    return "";
}

void PrintTo(const Value& value, std::ostream* out) { *out << value.description(); }
