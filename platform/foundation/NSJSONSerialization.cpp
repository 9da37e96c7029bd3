/*
 * Parses JSON bytes straight into a Value. The nlohmann parser reports each token to ValueBuilder,
 * whose stack holds the containers still open; a finished value goes into the container on top, or
 * becomes the result when the stack is empty. A callback that returns false stops the parse, and
 * the first error text recorded is the one handed to the caller.
 */
#include "platform/foundation/NSJSONSerialization.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::json;

// Builds values as the parser reports them, so no intermediate document is made and the depth is bounded before
// anything deep is built.
class ValueBuilder {
public:
    bool null() { return add(Value()); }
    bool boolean(bool value) { return add(Value(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Value(int64_t(value))); }
    bool number_unsigned(Json::number_unsigned_t value)
    {
        // Whole numbers above 9223372036854775807 do not fit int64_t and become doubles, which can
        // lose their low digits.
        if (value > uint64_t(std::numeric_limits<int64_t>::max()))
            return add(Value(double(value)));
        return add(Value(int64_t(value)));
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return add(Value(double(value))); }
    bool string(Json::string_t& value) { return add(Value(std::move(value))); }
    bool binary(Json::binary_t&) { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return open(Value::dictionary()); }
    bool key(Json::string_t& key)
    {
        // The parser reports a key only inside an object, so the stack is not empty here. The key
        // waits until add() receives its value, which may be a whole nested container.
        m_stack.back().key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        return fail(error.what());
    }

    std::optional<Value>& result() { return m_result; }
    const std::string& error() const { return m_error; }

private:
    struct Open {
        Value container;
        std::string key;
    };

    bool fail(std::string error)
    {
        // Keeps the first message, so a later failure cannot hide the cause.
        if (m_error.empty())
            m_error = std::move(error);
        return false;
    }
    bool add(Value value)
    {
        if (m_stack.empty()) {
            m_result = std::move(value);
            return true;
        }
        Open& top = m_stack.back();
        if (top.container.isDictionary())
            top.container.set(top.key, std::move(value));
        else
            top.container.append(std::move(value));
        return true;
    }
    bool open(Value container)
    {
        // Checked before the push, so once kMaximumDepth containers are open the next one fails,
        // even an empty one.
        if (m_stack.size() >= NSJSONSerialization::kMaximumDepth)
            return fail("the JSON text is nested too deeply");
        m_stack.push_back({ std::move(container), {} });
        return true;
    }
    bool close()
    {
        // Taken off the stack before add(), so that the container goes into its parent and not
        // into itself: for [[1]] the inner array is appended to the outer one, which then becomes
        // the result.
        Value done = std::move(m_stack.back().container);
        m_stack.pop_back();
        return add(std::move(done));
    }

    std::vector<Open> m_stack;
    std::optional<Value> m_result;
    std::string m_error;
};

} // namespace

std::optional<Value> NSJSONSerialization::JSONObjectWithData(
    std::span<const uint8_t> data, ReadingOptions options, std::string* error)
{
    auto report = [&](std::string text) -> std::optional<Value> {
        if (error)
            *error = std::move(text);
        return std::nullopt;
    };
    ValueBuilder builder;
    bool parsed = false;
    try {
        // The true makes text after the first complete value an error; the false means comments
        // are not skipped.
        parsed = Json::sax_parse(data.begin(), data.end(), &builder, Json::input_format_t::json, true, false);
    } catch (const std::exception& exception) {
        return report(exception.what());
    }
    if (!parsed || !builder.result())
        return report(builder.error().empty() ? "the data is not JSON" : builder.error());
    // A lone 5 or "text" parses, but is accepted only with AllowFragments.
    if (options != ReadingOptions::AllowFragments && !builder.result()->isDictionary() && !builder.result()->isArray())
        return report("the JSON text does not start with an array or an object");
    if (error)
        error->clear();
    return std::move(builder.result());
}
