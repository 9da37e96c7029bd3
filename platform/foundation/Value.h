#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// One property-list value: bool, integer, real, string, data, date, array or dictionary, or null (absent).
// Reading is forgiving by design: a getter asked for the wrong type answers nothing, exactly as a missing key
// does, so a preferences file edited by hand can never crash a reader.
class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;
    using Data = std::vector<uint8_t>;
    // Seconds since 2001-01-01 00:00:00 UTC, as property lists store dates.
    struct Date {
        double secondsSinceReferenceDate { 0 };
        bool operator==(const Date&) const = default;
    };
    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double kTimeIntervalSince1970 = 978307200.0;

    Value() = default;
    Value(bool value)
        : m_storage(value)
    {
    }
    template<std::integral T>
    requires(!std::same_as<T, bool>) Value(T value)
        : m_storage(static_cast<int64_t>(value))
    {
    }
    Value(double value)
        : m_storage(value)
    {
    }
    Value(float value)
        : m_storage(static_cast<double>(value))
    {
    }
    Value(const char* value)
        : m_storage(std::string(value ? value : ""))
    {
    }
    Value(std::string value)
        : m_storage(std::move(value))
    {
    }
    Value(std::string_view value)
        : m_storage(std::string(value))
    {
    }
    Value(Data value)
        : m_storage(std::move(value))
    {
    }
    Value(Date value)
        : m_storage(value)
    {
    }
    Value(Array value)
        : m_storage(std::move(value))
    {
    }
    Value(Dictionary value)
        : m_storage(std::move(value))
    {
    }

    static Value array() { return Value(Array {}); }
    static Value dictionary() { return Value(Dictionary {}); }
    static Value date(double secondsSinceReferenceDate) { return Value(Date { secondsSinceReferenceDate }); }

    Type type() const { return static_cast<Type>(m_storage.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Strict getters: the stored value when it has exactly that type, else nothing.
    std::optional<bool> asBool() const;
    std::optional<int64_t> asInteger() const;
    // An integer reads as a real too (both are numbers in a property list).
    std::optional<double> asReal() const;
    std::optional<std::string> asString() const;
    std::optional<Date> asDate() const;
    // Pointers into the value, null for another type; valid while the value is unchanged.
    const std::string* stringPointer() const { return std::get_if<std::string>(&m_storage); }
    const Data* asData() const { return std::get_if<Data>(&m_storage); }
    const Array* asArray() const { return std::get_if<Array>(&m_storage); }
    const Dictionary* asDictionary() const { return std::get_if<Dictionary>(&m_storage); }

    // What [object boolValue] and friends answered on the device: a number converts (bool 0/1, non-zero is YES,
    // reals truncate toward zero and saturate, NaN is 0) and a string is parsed like NSString did (see
    // NSString.h). Anything else (null, data, date, array, dictionary) answers nothing.
    std::optional<bool> boolValue() const;
    std::optional<int64_t> integerValue() const;
    std::optional<int> intValue() const;
    std::optional<double> doubleValue() const;
    std::optional<float> floatValue() const;

    // Dictionary and array access that never fails: a missing key, an index out of range or a value that is not
    // a container answers a shared null value.
    const Value& operator[](const std::string& key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string(key ? key : "")]; }
    const Value& operator[](size_t index) const;
    const Value& operator[](int index) const { return index < 0 ? null() : (*this)[static_cast<size_t>(index)]; }
    bool contains(const std::string& key) const;
    // Elements of an array or entries of a dictionary; 0 for anything else.
    size_t count() const;

    // Mutation: a null value becomes the container on first use; a value of another type is replaced.
    void set(const std::string& key, Value value);
    void remove(const std::string& key);
    void append(Value value);

    bool operator==(const Value& other) const { return m_storage == other.m_storage; }

    static const Value& null();

    // A readable rendering in the old-style property-list notation, for logs and test failures.
    std::string description() const;

private:
    friend void PrintTo(const Value& value, std::ostream* out);
    std::variant<std::monostate, bool, int64_t, double, std::string, Data, Date, Array, Dictionary> m_storage;
};
