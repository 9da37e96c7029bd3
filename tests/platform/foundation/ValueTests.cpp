/*
 * Checks how Value reads and converts its contents, and how property lists pass between Value,
 * XML, binary and files. The readers that start with "as" want a fitting type, while those that
 * end in "Value" convert. Round trips go through dataFromPropertyList and propertyListFromData and
 * must come back equal; what a format cannot carry is refused, not altered. Hand-built XML and
 * binary input tests the limits of the readers. Tests that use files make a TempDeviceRoot first.
 */
#include "support/TempDeviceRoot.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Holds contents that are easy to damage: 2^40 needs more than 32 bits, the data has a zero byte,
// and the list contains an empty dictionary. There is no null, since a property list with one
// cannot be written.
Value sample()
{
    Value root = Value::dictionary();
    root.set("enabled", true);
    root.set("count", -42);
    root.set("big", int64_t(1) << 40);
    root.set("scale", 0.75);
    root.set("name", "Quillora \xd9\x85");
    root.set("blob", Value::Data { 0, 1, 2, 255 });
    root.set("when", Value::date(441763200)); // XML keeps whole seconds
    Value list = Value::array();
    list.append("x");
    list.append(Value::dictionary());
    root.set("list", list);
    return root;
}

TEST(Value, WrongTypesReadAsAbsent)
{
    const Value root = sample();
    EXPECT_EQ(root["enabled"].asBool(), true);
    EXPECT_EQ(root["enabled"].asString(), std::nullopt);
    EXPECT_EQ(root["name"].asInteger(), std::nullopt);
    // An integer reads as a real, but 0.75 does not read as an integer, as it would lose its
    // fraction.
    EXPECT_EQ(root["count"].asReal(), -42.0);
    EXPECT_EQ(root["scale"].asInteger(), std::nullopt);
    EXPECT_EQ(root["missing"].asBool(), std::nullopt);
    // A failed lookup gives a null value that can itself be looked up, so a chain of missing keys
    // needs no check in between.
    EXPECT_TRUE(root["missing"]["deeper"][3].isNull());
    EXPECT_TRUE(root["name"]["key"].isNull());
    EXPECT_TRUE(root["list"][5].isNull());
    EXPECT_TRUE(root["list"][-1].isNull());
    EXPECT_EQ(root["list"][0].asString(), "x");
    EXPECT_EQ(root["list"].asDictionary(), nullptr);
    EXPECT_EQ(root.count(), 8u);
    EXPECT_EQ(root["name"].count(), 0u);
}

TEST(Value, ConversionsFollowTheDevice)
{
    struct Case {
        Value value;
        std::optional<bool> boolean;
        std::optional<int64_t> integer;
        std::optional<double> real;
    };
    // Reals are cut toward zero, so -2.9 gives -2, and 1e300 is held at INT64_MAX. The boolean is
    // judged on the value itself, not on its integer: 0.4 is true although it becomes 0, and "YES"
    // is true yet 0 as a number. Null, data, dates and containers convert to nothing, which
    // callers can tell from false or 0.
    const Case cases[] = {
        { Value(true), true, 1, 1.0 },
        { Value(0), false, 0, 0.0 },
        { Value(-3), true, -3, -3.0 },
        { Value(0.4), true, 0, 0.4 },
        { Value(-2.9), true, -2, -2.9 },
        { Value(1e300), true, INT64_MAX, 1e300 },
        { Value(-1e300), true, INT64_MIN, -1e300 },
        { Value("YES"), true, 0, 0.0 },
        { Value("12.5"), true, 12, 12.5 },
        { Value("0"), false, 0, 0.0 },
        { Value("junk"), false, 0, 0.0 },
        { Value(), std::nullopt, std::nullopt, std::nullopt },
        { Value(Value::Data { 1 }), std::nullopt, std::nullopt, std::nullopt },
        { Value::array(), std::nullopt, std::nullopt, std::nullopt },
        { Value::dictionary(), std::nullopt, std::nullopt, std::nullopt },
        { Value::date(5), std::nullopt, std::nullopt, std::nullopt },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].value.boolValue(), cases[i].boolean) << i;
        EXPECT_EQ(cases[i].value.integerValue(), cases[i].integer) << i;
        EXPECT_EQ(cases[i].value.doubleValue(), cases[i].real) << i;
    }
    // Casting NaN to an integer is undefined in C++, so the conversion needs a fixed answer: 0,
    // and false.
    EXPECT_EQ(Value(std::nan("")).integerValue(), 0);
    EXPECT_EQ(Value(std::nan("")).boolValue(), false);
    // 2^40 is held at INT_MAX; keeping just its low 32 bits would give 0.
    EXPECT_EQ(Value(int64_t(1) << 40).intValue(), INT_MAX);
    EXPECT_EQ(Value("0.1").floatValue(), 0.1f);
}

TEST(PropertyList, RoundTripsXmlAndBinary)
{
    const Value root = sample();
    for (auto format : { qv::PropertyListFormat::Xml, qv::PropertyListFormat::Binary }) {
        auto bytes = qv::dataFromPropertyList(root, format);
        ASSERT_TRUE(bytes);
        auto back = qv::propertyListFromData(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, root) << (format == qv::PropertyListFormat::Xml ? "xml" : "binary");
    }
    // A property list has no null, and a date of 1e300 seconds is out of range, so writing gives
    // nothing in both cases.
    Value withNull = Value::dictionary();
    withNull.set("nothing", Value());
    EXPECT_FALSE(qv::dataFromPropertyList(withNull, qv::PropertyListFormat::Xml));
    EXPECT_FALSE(qv::dataFromPropertyList(Value::date(1e300), qv::PropertyListFormat::Xml));
}

TEST(PropertyList, ReadersAnswerNothingForBadFiles)
{
    TempDeviceRoot root;
    root.put("/p/dict.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>-5</integer>"
        "<key>b</key><string>t</string></dict></plist>");
    root.put("/p/array.plist", "<plist><array><true/><real>2.5</real></array></plist>");
    root.put("/p/string.plist", "<plist><string>just text</string></plist>");
    root.put("/p/broken.plist", "<plist><dict><key>a</key><integer>1</integer>");
    root.put("/p/empty.plist", "");
    // Starts like a binary list, but its 11 bytes are too few for the 32-byte trailer.
    root.put("/p/binary-junk.plist", std::string("bplist00\x01\x02\x03", 11));
    // 5000 levels, none of them closed: the reader must give up without running out of stack.
    std::string deep = "<plist>";
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    root.put("/p/deep.plist", deep);

    auto dict = qv::dictionaryWithContentsOfFile("/p/dict.plist");
    ASSERT_TRUE(dict);
    EXPECT_EQ((*dict)["a"].asInteger(), -5);
    EXPECT_EQ((*dict)["b"].boolValue(), true);
    EXPECT_FALSE(qv::arrayWithContentsOfFile("/p/dict.plist"));
    auto array = qv::arrayWithContentsOfFile("/p/array.plist");
    ASSERT_TRUE(array);
    EXPECT_EQ((*array)[1].asReal(), 2.5);
    // The wrong kind of root, broken content, a missing file, a folder and a path that climbs
    // above the root all get the same answer.
    for (const char* path : { "/p/array.plist", "/p/string.plist", "/p/broken.plist", "/p/empty.plist",
             "/p/binary-junk.plist", "/p/deep.plist", "/p/missing.plist", "/p", "/../p/dict.plist" })
        EXPECT_FALSE(qv::dictionaryWithContentsOfFile(path)) << path;
}

TEST(PropertyList, WritesAtomicallyAndKeepsTheOldFileOnFailure)
{
    TempDeviceRoot root;
    // writeToFile does not make folders, as the failed write to Missing below shows, so this one
    // must exist first.
    ASSERT_TRUE(qv::createDirectory("/Library/Preferences", true));
    const std::string path = "/Library/Preferences/com.example.plist";
    ASSERT_TRUE(qv::writeToFile(sample(), path));
    auto text = qv::readTextFile(path);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("<?xml"), std::string::npos) << "written as XML";
    EXPECT_EQ(qv::dictionaryWithContentsOfFile(path), sample());

    Value unwritable = Value::dictionary();
    unwritable.set("bad", Value());
    EXPECT_FALSE(qv::writeToFile(unwritable, path));
    EXPECT_FALSE(qv::writeToFile(sample(), "/Library/Missing/x.plist"));
    // Both failed writes leave the earlier file whole, and the listing shows no temporary file
    // left behind.
    EXPECT_EQ(qv::dictionaryWithContentsOfFile(path), sample());
    EXPECT_EQ(qv::contentsOfDirectory("/Library/Preferences"), std::vector<std::string> { "com.example.plist" });
}

} // namespace

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Puts the body inside a complete document, so a refusal comes from the body and not from a
// missing header.
std::optional<Value> readXml(const std::string& body)
{
    return qv::propertyListFromData(
        bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>"));
}

// A binary property list whose only object is the one given (marker and payload).
std::vector<uint8_t> binaryWithOneObject(std::vector<uint8_t> object)
{
    // The object follows the eight header bytes, so the one-byte offset table holds 8. The trailer
    // then gives one-byte offsets and references, one object, root 0 and the place of the table.
    // That place is stored in a single byte: a 9-byte date puts it at 17, and an object must stay
    // under 248 bytes.
    std::vector<uint8_t> bytes = bytesOf("bplist00");
    bytes.insert(bytes.end(), object.begin(), object.end());
    const auto table = uint8_t(bytes.size());
    bytes.push_back(8);
    std::vector<uint8_t> trailer(32, 0);
    trailer[6] = 1, trailer[7] = 1, trailer[15] = 1, trailer[31] = table;
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

std::vector<uint8_t> binaryDate(double seconds)
{
    uint64_t raw;
    // memcpy takes the bits of the double as they are; the loop then appends them with the most
    // significant byte first, as the format wants.
    std::memcpy(&raw, &seconds, sizeof raw);
    std::vector<uint8_t> object { 0x33 };
    for (int shift = 56; shift >= 0; shift -= 8)
        object.push_back(uint8_t(raw >> shift));
    return binaryWithOneObject(object);
}

TEST(PropertyList, EmptyElementsOpenNothing)
{
    std::string many = "<array>";
    // If an empty element counted as opened, this flat list would look 300 levels deep. The form
    // with a space before the slash must be recognised too.
    for (int i = 0; i < 300; ++i)
        many += i % 3 == 0 ? "<array/>" : i % 3 == 1 ? "<dict/>" : "<array />";
    auto read = readXml(many + "</array>");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->count(), 300u);
    EXPECT_EQ((*read)[0], Value::array());
    EXPECT_EQ((*read)[1], Value::dictionary());
    // Containers opened in a comment or a CDATA section are no nesting either.
    std::string quoted = "<array>";
    for (int i = 0; i < 300; ++i)
        quoted += "<!-- <array> --><string><![CDATA[<dict>]]></string>";
    EXPECT_TRUE(readXml(quoted + "</array>"));
}

TEST(PropertyList, ValuesThatWouldReadChangedAreRefused)
{
    struct Case {
        const char* element;
        std::optional<Value> value; // nothing: the whole file is refused
    };
    // Limits are tried from both sides: INT64_MAX passes and one more is refused. Dates count
    // seconds from the start of 2001 and must fit a signed 32-bit range, so 03:14:07 passes and
    // 03:14:08 does not. Noon on 29 February 2016 is 5478 + 59 days and 12 hours, or 478440000
    // seconds; 2015 has no such day.
    const Case cases[] = {
        { "<integer>9223372036854775807</integer>", Value(INT64_MAX) },
        { "<integer>-9223372036854775808</integer>", Value(INT64_MIN) },
        { "<integer> +12 </integer>", Value(12) },
        { "<integer>0x1F</integer>", Value(31) },
        { "<integer>9223372036854775808</integer>", std::nullopt },
        { "<integer>18446744073709551615</integer>", std::nullopt },
        { "<integer>99999999999999999999</integer>", std::nullopt },
        { "<integer>-9223372036854775809</integer>", std::nullopt },
        { "<integer>twelve</integer>", std::nullopt },
        { "<integer/>", std::nullopt },
        { "<date>2069-01-19T03:14:07Z</date>", Value::date(INT32_MAX) },
        { "<date>1932-12-13T20:45:52Z</date>", Value::date(INT32_MIN) },
        { "<date>2016-02-29T12:00:00Z</date>", Value::date(478440000) },
        { "<date>2069-01-19T03:14:08Z</date>", std::nullopt },
        { "<date>2100-01-01T00:00:00Z</date>", std::nullopt },
        { "<date>1900-01-01T00:00:00Z</date>", std::nullopt },
        { "<date>2015-02-29T00:00:00Z</date>", std::nullopt },
        { "<date>2001-01-01</date>", std::nullopt },
        { "<date/>", std::nullopt },
    };
    for (const auto& k : cases) {
        // The element sits beside a valid entry, so a refusal shows that the whole file is dropped
        // and not just the one value.
        auto read = readXml(std::string("<dict><key>on</key><true/><key>v</key>") + k.element + "</dict>");
        if (!k.value) {
            EXPECT_FALSE(read) << k.element;
            continue;
        }
        ASSERT_TRUE(read) << k.element;
        EXPECT_EQ((*read)["v"], *k.value) << k.element;
        // What was read writes back as the same value, in either format.
        for (auto format : { qv::PropertyListFormat::Xml, qv::PropertyListFormat::Binary }) {
            auto bytes = qv::dataFromPropertyList(*read, format);
            ASSERT_TRUE(bytes) << k.element;
            EXPECT_EQ(qv::propertyListFromData(*bytes), *read) << k.element;
        }
    }

    // The binary reader draws the same lines.
    std::vector<uint8_t> sixteen { 0x14 };
    // One marker byte and 16 payload bytes, most significant first, so index 16 is the lowest byte
    // and the value is 5.
    sixteen.resize(17, 0);
    sixteen[16] = 5;
    EXPECT_EQ(qv::propertyListFromData(binaryWithOneObject(sixteen)), Value(5));
    sixteen[8] = 0xFF;
    EXPECT_FALSE(qv::propertyListFromData(binaryWithOneObject(sixteen))) << "2^64 - 251 is beyond 64-bit integers";
    EXPECT_EQ(qv::propertyListFromData(binaryDate(INT32_MAX)), Value::date(INT32_MAX));
    EXPECT_FALSE(qv::propertyListFromData(binaryDate(3e9)));
    EXPECT_FALSE(qv::propertyListFromData(binaryDate(-3e9)));
    EXPECT_FALSE(qv::propertyListFromData(binaryDate(std::nan(""))));
    // The cast comes before the addition, as INT32_MAX + 1 would overflow in int.
    EXPECT_FALSE(qv::dataFromPropertyList(Value::date(double(INT32_MAX) + 1), qv::PropertyListFormat::Binary));
}

TEST(PropertyList, TextRoundTripsOrIsRefused)
{
    TempDeviceRoot root;
    ASSERT_TRUE(qv::createDirectory("/Library/Preferences", true));
    const std::string path = "/Library/Preferences/com.example.plist";
    struct Case {
        const char* name;
        std::string text;
        bool xml; // XML can carry it
        bool binary; // a binary list can carry it
    };
    // The control text is split into two literals so that \x1f does not take the following zeros
    // as more hex digits. The NUL text states its length, as it would otherwise end after "a".
    // Binary carries control characters and U+FFFF, which XML forbids; a NUL or malformed UTF-8 is
    // refused by both.
    const Case cases[] = {
        { "line ends", "a\rb\r\nc\n\td", true, true },
        { "Arabic and emoji", "\xd9\x85\xf0\x9f\x98\x80", true, true },
        { "control characters",
            "#FF\x01\x1f"
            "00",
            false, true },
        { "U+FFFF", "a\xef\xbf\xbf", false, true },
        { "NUL", std::string("a\0b", 3), false, false },
        { "broken UTF-8", "a\xff", false, false },
        { "overlong UTF-8", "\xc0\xaf", false, false },
        { "UTF-16 surrogate", "\xed\xa0\x80", false, false },
    };
    for (const auto& k : cases) {
        // A key has to meet the same rules as a value, so the text is tried as each.
        for (bool asKey : { false, true }) {
            Value value = Value::dictionary();
            if (asKey)
                value.set(k.text, true);
            else
                value.set("text", k.text);
            auto xml = qv::dataFromPropertyList(value, qv::PropertyListFormat::Xml);
            ASSERT_EQ(bool(xml), k.xml) << k.name;
            if (xml) {
                // Strict readers accept it: no character XML forbids, no raw carriage return to be folded.
                for (uint8_t c : *xml)
                    EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << k.name << " writes byte " << int(c);
                EXPECT_EQ(qv::propertyListFromData(*xml), value) << k.name;
            }
            auto binary = qv::dataFromPropertyList(value, qv::PropertyListFormat::Binary);
            ASSERT_EQ(bool(binary), k.binary) << k.name;
            if (binary) {
                EXPECT_EQ(qv::propertyListFromData(*binary), value) << k.name;
            }

            // A file is written whenever either format can carry the value, and never changes it.
            ASSERT_TRUE(qv::writeToFile(sample(), path));
            // Text that XML cannot carry is still written if binary can, as with U+FFFF, and the
            // reader takes either format.
            EXPECT_EQ(qv::writeToFile(value, path), k.xml || k.binary) << k.name;
            EXPECT_EQ(qv::dictionaryWithContentsOfFile(path), k.xml || k.binary ? value : sample()) << k.name;
        }
    }
}

} // namespace
