/*
 * Checks how JSON text becomes a Value tree, which input is refused, and when a bare string or
 * number may stand at the top level. The tests go through read, which passes the text on as bytes,
 * with fragments disallowed unless a test asks for them.
 */
#include "platform/foundation/NSJSONSerialization.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The span only views the text, which therefore has to live until the call returns.
std::optional<Value> read(const std::string& text, std::string* error = nullptr,
    NSJSONSerialization::ReadingOptions options = NSJSONSerialization::ReadingOptions::None)
{
    return NSJSONSerialization::JSONObjectWithData(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), options, error);
}

TEST(NSJSONSerialization, ReadsObjectsAndArraysIntoValues)
{
    // Starts non-empty to prove that a successful read clears an earlier message.
    std::string error = "stale";
    const auto value = read(R"({"name": "Quillora8", "count": 3, "big": 18446744073709551615, "ratio": 0.5,
        "on": true, "none": null, "list": [1, "two", {"three": 3}], "name": "last wins", "é": "\u00e9"})",
        &error);
    ASSERT_TRUE(value);
    EXPECT_EQ(error, "");
    const Value& v = *value;
    EXPECT_EQ(v["name"].asString(), "last wins");
    EXPECT_EQ(v["count"].asInteger(), 3);
    // 2^64 - 1 does not fit a signed 64-bit integer, so it is read as a real, rounded to the
    // nearest double.
    EXPECT_EQ(v["big"].asReal(), 18446744073709551615.0);
    EXPECT_EQ(v["ratio"].asReal(), 0.5);
    EXPECT_EQ(v["on"].asBool(), true);
    // A null member is kept, so it can be told apart from an absent key.
    EXPECT_TRUE(v.contains("none"));
    EXPECT_TRUE(v["none"].isNull());
    EXPECT_EQ(v["list"].count(), 3u);
    EXPECT_EQ(v["list"][1].asString(), "two");
    EXPECT_EQ(v["list"][2]["three"].asInteger(), 3);
    EXPECT_EQ(v["é"].asString(), "é");
    EXPECT_TRUE(read("[]"));
}

TEST(NSJSONSerialization, BadTextGivesNothingAndADescription)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // The depth cases go one level past the limit, then to a million unclosed brackets, which must
    // be refused without exhausting the stack. In the UTF-8 case, C3 needs a continuation byte and
    // 28 is not one.
    const Case cases[] = {
        { "empty", "" },
        { "truncated", R"({"products": [1, 2)" },
        { "trailing garbage", R"({"a": 1} x)" },
        { "html", "<html><body>Not found</body></html>" },
        { "invalid utf-8", std::string("{\"a\": \"\xC3\x28\"}") },
        { "unquoted key", "{a: 1}" },
        { "comment", "{\"a\": 1 /* no */}" },
        { "a lone string", "\"text\"" },
        { "a lone number", "42" },
        { "nested too deeply",
            std::string(NSJSONSerialization::kMaximumDepth + 1, '[')
                + std::string(NSJSONSerialization::kMaximumDepth + 1, ']') },
        { "absurdly deep", std::string(1'000'000, '[') },
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(read(c.text, &error)) << c.what;
        EXPECT_NE(error, "") << c.what;
    }
    // Exactly the maximum depth is still accepted, which pins the limit from both sides.
    const std::string deepest
        = std::string(NSJSONSerialization::kMaximumDepth, '[') + std::string(NSJSONSerialization::kMaximumDepth, ']');
    EXPECT_TRUE(read(deepest));
}

TEST(NSJSONSerialization, FragmentsOnlyWhenAllowed)
{
    const auto allow = NSJSONSerialization::ReadingOptions::AllowFragments;
    EXPECT_EQ(read("\"text\"", nullptr, allow), Value("text"));
    EXPECT_EQ(read("42", nullptr, allow), Value(42));
    EXPECT_FALSE(read("42 43", nullptr, allow));
}

} // namespace
