#include "support/TempDeviceRoot.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(root["count"].asReal(), -42.0);
    EXPECT_EQ(root["scale"].asInteger(), std::nullopt);
    EXPECT_EQ(root["missing"].asBool(), std::nullopt);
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
    EXPECT_EQ(Value(std::nan("")).integerValue(), 0);
    EXPECT_EQ(Value(std::nan("")).boolValue(), false);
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
    root.put("/p/binary-junk.plist", std::string("bplist00\x01\x02\x03", 11));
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
    for (const char* path : { "/p/array.plist", "/p/string.plist", "/p/broken.plist", "/p/empty.plist",
             "/p/binary-junk.plist", "/p/deep.plist", "/p/missing.plist", "/p", "/../p/dict.plist" })
        EXPECT_FALSE(qv::dictionaryWithContentsOfFile(path)) << path;
}

TEST(PropertyList, WritesAtomicallyAndKeepsTheOldFileOnFailure)
{
    TempDeviceRoot root;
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
    EXPECT_EQ(qv::dictionaryWithContentsOfFile(path), sample());
    EXPECT_EQ(qv::contentsOfDirectory("/Library/Preferences"), std::vector<std::string> { "com.example.plist" });
}

} // namespace
