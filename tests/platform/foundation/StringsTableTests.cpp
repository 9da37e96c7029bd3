/*
 * Feeds raw bytes to parseStringsTable and compares the resulting map, and in places the log. Good
 * tables may be UTF-8 with or without a byte order mark, UTF-16 in either byte order, wrapped in
 * braces, or a property list. A broken table gives the entries before the first error and logs the
 * name passed in.
 */
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsTable.h"

#include <gtest/gtest.h>

namespace {

using Table = std::map<std::string, std::string>;

std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Puts the byte order mark first, then each 16-bit unit in the chosen order: U+062D becomes 2D 06
// or 06 2D. A character beyond U+FFFF is already two units in the string, so its surrogates follow
// one another.
std::vector<uint8_t> utf16(const std::u16string& text, bool littleEndian)
{
    std::vector<uint8_t> out = littleEndian ? std::vector<uint8_t> { 0xFF, 0xFE } : std::vector<uint8_t> { 0xFE, 0xFF };
    for (char16_t unit : text) {
        uint8_t hi = static_cast<uint8_t>(unit >> 8), lo = static_cast<uint8_t>(unit & 0xFF);
        out.push_back(littleEndian ? lo : hi);
        out.push_back(littleEndian ? hi : lo);
    }
    return out;
}

TEST(StringsTable, ParsesEntriesCommentsAndEscapes)
{
    const std::string text = "/* header\n comment */\n"
                             "\"Cancel\" = \"Annuler\";\n"
                             "// line comment \"not\" = \"parsed\";\n"
                             "\"quote\" = \"say \\\"hi\\\"\\\\\";\n"
                             "\"controls\" = \"a\\nb\\tc\\rd\";\n"
                             "\"unicode\" = \"\\U00e9\\u0645 \\UD83D\\UDE00\";\n"
                             "unquoted.key_1 = value/with:colon-$;\n"
                             "\"alone\";\n"
                             "\"spaced\"   =\n  \"x\"  ;\n"
                             "\"dup\" = \"first\"; \"dup\" = \"second\";\n"
                             "\"utf8\" = \"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\";";
    // The escapes D83D and DE00 form a surrogate pair and must join into one character of four
    // UTF-8 bytes. A key alone maps to itself, and the later of two equal keys wins.
    const Table expected = {
        { "Cancel", "Annuler" },
        { "quote", "say \"hi\"\\" },
        { "controls", "a\nb\tc\rd" },
        { "unicode", "\xc3\xa9\xd9\x85 \xf0\x9f\x98\x80" },
        { "unquoted.key_1", "value/with:colon-$" },
        { "alone", "alone" },
        { "spaced", "x" },
        { "dup", "second" },
        { "utf8", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7" },
    };
    qv::LogCapture log(true);
    EXPECT_EQ(qv::parseStringsTable(bytes(text)), expected);
    EXPECT_EQ(qv::parseStringsTable(bytes("\xEF\xBB\xBF" + text)), expected) << "UTF-8 byte order mark";
    EXPECT_EQ(qv::parseStringsTable(bytes("{ " + text + " }")), expected) << "braced form";
    // A repeated key or a key alone is no error, so none of the three runs logs a line.
    EXPECT_TRUE(log.lines().empty());
}

TEST(StringsTable, ReadsUtf16WithEitherByteOrder)
{
    const std::u16string text = u"/* c */ \"Save\" = \"\u062D\u0641\u0638\"; \"Emoji\" = \"\U0001F600\";";
    const Table expected = { { "Save", "\xd8\xad\xd9\x81\xd8\xb8" }, { "Emoji", "\xf0\x9f\x98\x80" } };
    EXPECT_EQ(qv::parseStringsTable(utf16(text, true)), expected);
    EXPECT_EQ(qv::parseStringsTable(utf16(text, false)), expected);
}

TEST(StringsTable, MalformedTablesKeepWhatParsedAndLog)
{
    struct Case {
        const char* text;
        Table expected;
    };
    // Each text starts with a complete entry and then breaks. Parsing stops there and does not
    // pick up again: after the stray "!" the well-formed "c" entry is lost too. A missing last
    // semicolon or closing brace also counts as an error.
    const Case cases[] = {
        { "\"a\" = \"1\"; \"b\" = \"2\"", { { "a", "1" } } },
        { "\"a\" = \"1\"; \"b\" = \"unterminated;", { { "a", "1" } } },
        { "\"a\" = \"1\"; /* open comment", { { "a", "1" } } },
        { "\"a\" = \"1\"; \"b\" = ;", { { "a", "1" } } },
        { "\"a\" = \"1\"; \"b\" = \"\\U12\";", { { "a", "1" } } },
        { "\"a\" = \"1\"; ! \"c\" = \"3\";", { { "a", "1" } } },
        { "\"a\" = \"1\"; \"b\" = \"x\\", { { "a", "1" } } },
        { "{ \"a\" = \"1\";", { { "a", "1" } } },
    };
    for (const auto& c : cases) {
        qv::LogCapture log(true);
        EXPECT_EQ(qv::parseStringsTable(bytes(c.text), "Test.strings"), c.expected) << c.text;
        EXPECT_TRUE(log.contains("Test.strings")) << c.text;
    }
}

TEST(StringsTable, AcceptsAPropertyListDictionary)
{
    Value table = Value::dictionary();
    table.set("Done", "Fertig");
    table.set("Count", 3); // not a text: skipped
    for (auto format : { qv::PropertyListFormat::Xml, qv::PropertyListFormat::Binary })
        EXPECT_EQ(qv::parseStringsTable(*qv::dataFromPropertyList(table, format)), (Table { { "Done", "Fertig" } }));
    qv::LogCapture log(true);
    // An array root has no keys to offer, so the table is empty and the log names the source.
    EXPECT_TRUE(qv::parseStringsTable(bytes("<?xml version=\"1.0\"?><plist><array/></plist>"), "A.strings").empty());
    EXPECT_TRUE(log.contains("A.strings"));
}

} // namespace
