/*
 * Checks the string helpers in tables of input and expected result: lenient number and boolean
 * parsing, UTF-16 conversion, path handling and placeholder formatting. The parsers report no
 * errors, so the tables fix what comes back for empty, malformed and overflowing text. Most loops
 * print the input on failure, so a broken row can be found by its text.
 */
#include "platform/foundation/NSString.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(NSString, FloatValueReadsTheLeadingNumber)
{
    // The longest leading number counts and the rest is ignored. An exponent without digits is
    // dropped, so "1e+" gives 1. "0x10" stops at the x and gives 0, "1,5" stops at the comma, and
    // the words inf and nan are not numbers here.
    const std::pair<const char*, float> cases[] = {
        { "1.5", 1.5f },
        { "  -2.25xyz", -2.25f },
        { "+3", 3.f },
        { ".5", .5f },
        { "5.", 5.f },
        { "1e3", 1000.f },
        { "1e", 1.f },
        { "1e+", 1.f },
        { "2E-2", 0.02f },
        { "abc", 0.f },
        { "", 0.f },
        { "-", 0.f },
        { ".", 0.f },
        { "0x10", 0.f },
        { "inf", 0.f },
        { "nan", 0.f },
        { "\t\n7", 7.f },
        { "1,5", 1.f },
        { "0.1", 0.1f },
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(qv::floatValue(text), expected) << text;
    // 1e99 is beyond the range of a float, which gives infinity, but fits a double.
    EXPECT_TRUE(std::isinf(qv::floatValue("1e99")));
    EXPECT_EQ(qv::doubleValue("1e99"), 1e99);
}

TEST(NSString, IntegerAndBoolValues)
{
    // Parsing stops at the first non-digit, so "12.9" gives 12 without rounding. Values out of
    // range are clamped to the nearest limit instead of wrapping.
    const std::pair<const char*, int> ints[] = {
        { "42", 42 },
        { " -7px", -7 },
        { "12.9", 12 },
        { "x1", 0 },
        { "", 0 },
        { "99999999999", INT_MAX },
        { "-99999999999", INT_MIN },
        { "+0012", 12 },
    };
    for (auto [text, expected] : ints)
        EXPECT_EQ(qv::intValue(text), expected) << text;
    // The magnitude of LLONG_MIN is one more than LLONG_MAX, so this value must be read exactly
    // and not clamped a step early.
    EXPECT_EQ(qv::longLongValue("-9223372036854775808"), LLONG_MIN);
    EXPECT_EQ(qv::longLongValue("99999999999999999999999"), LLONG_MAX);

    // Leading spaces, a sign and zeros are skipped, then the next character decides. "0010" meets
    // the 1 and is true, while "0.5" meets the dot and is false.
    const std::pair<const char*, bool> bools[] = {
        { "YES", true },
        { "yes", true },
        { "true", true },
        { "T", true },
        { "1", true },
        { "0010", true },
        { "-5", true },
        { "  y", true },
        { "NO", false },
        { "false", false },
        { "0", false },
        { "000", false },
        { "", false },
        { "x", false },
        { "0.5", false },
    };
    for (auto [text, expected] : bools)
        EXPECT_EQ(qv::boolValue(text), expected) << text;
}

TEST(NSString, StrtoulBehavesLikeC)
{
    const uint64_t all = ~0ull;
    // The base is 16 when none is given. A minus sign wraps the result, so "-0x2" gives 2^64 - 2,
    // but overflow gives all ones with either sign. The literal holding \xa9 is split because the
    // escape would otherwise swallow the digits after it.
    const std::pair<const char*, uint64_t> cases[] = {
        { "ff", 0xff },
        { "FF", 0xff },
        { "0xff", 0xff },
        { "0Xff", 0xff },
        { "  +1a", 0x1a },
        { "-1", all },
        { "-0x2", all - 1 },
        { "0x", 0 },
        { "0xg", 0 },
        { "x12", 0 },
        { "", 0 },
        { "  ", 0 },
        { "12g4", 0x12 },
        { "ffffffffffffffff", all },
        { "10000000000000000", all },
        { "-10000000000000000", all },
        { "\xc3\xa9"
          "12",
            0 },
        { "#ff", 0 },
        { "00ff00", 0xff00 },
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(qv::strtoul(text), expected) << text;
    // Compares with the C library itself. This relies on a 64-bit unsigned long, since "-1" would
    // otherwise give a narrower value there.
    for (const char* text : { "ff", "0xff", "-1", "0x", "12g4", "10000000000000000", "  -0x2", "0xg" })
        EXPECT_EQ(qv::strtoul(text), static_cast<uint64_t>(std::strtoul(text, nullptr, 16))) << text;
    // Base 0 takes the base from the prefix, so "017" is octal: 8 + 7 = 15. Base 1 is invalid and
    // gives 0.
    EXPECT_EQ(qv::strtoul("0x1f", 0), 0x1fu);
    EXPECT_EQ(qv::strtoul("017", 0), 15u);
    EXPECT_EQ(qv::strtoul("19", 10), 19u);
    EXPECT_EQ(qv::strtoul("19", 1), 0u);
}

TEST(NSString, Utf16LengthAndConversion)
{
    EXPECT_EQ(qv::utf16Length(""), 0u);
    EXPECT_EQ(qv::utf16Length("abc"), 3u);
    EXPECT_EQ(qv::utf16Length("\xd9\x85\xd8\xb1"), 2u); // two Arabic letters
    EXPECT_EQ(qv::utf16Length("\xf0\x9f\x98\x80"), 2u); // one emoji, a surrogate pair
    EXPECT_EQ(qv::utf16Length("a\xff\xc3"), 3u); // malformed bytes count one each
    EXPECT_EQ(qv::utf16ToUtf8(qv::utf8ToUtf16("h\xc3\xa9\xf0\x9f\x98\x80")), "h\xc3\xa9\xf0\x9f\x98\x80");
    // A lone surrogate has no UTF-8 form, so it becomes the replacement character U+FFFD.
    EXPECT_EQ(qv::utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(NSString, PathHelpers)
{
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* withoutExtension;
        const char* parent;
    };
    // A trailing slash is ignored, a dot in a parent folder starts no extension, and neither does
    // a dot that begins the name. Only the last extension is removed: "b.tar.gz" keeps ".tar". The
    // root is its own parent.
    const Case cases[] = {
        { "/a/b/c.png", "c.png", "png", "/a/b/c", "/a/b" },
        { "/a/b.c/d", "d", "", "/a/b.c/d", "/a/b.c" },
        { "/a/b.tar.gz/", "b.tar.gz", "gz", "/a/b.tar", "/a" },
        { "/x", "x", "", "/x", "/" },
        { "/", "/", "", "/", "/" },
        { "", "", "", "", "" },
        { "name", "name", "", "name", "" },
        { ".hidden", ".hidden", "", ".hidden", "" },
        { "dir/.hidden.txt", ".hidden.txt", "txt", "dir/.hidden", "dir" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::lastPathComponent(c.path), c.last) << c.path;
        EXPECT_EQ(qv::pathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(qv::stringByDeletingPathExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(qv::stringByDeletingLastPathComponent(c.path), c.parent) << c.path;
    }
    // Repeated slashes collapse to one, also inside the first path, and an empty component adds no
    // trailing slash.
    const std::tuple<const char*, const char*, const char*> joins[] = {
        { "/a", "b", "/a/b" },
        { "/a/", "/b/", "/a/b" },
        { "", "b", "b" },
        { "/", "b", "/b" },
        { "a", "", "a" },
        { "a//b", "c", "a/b/c" },
    };
    for (auto [path, component, expected] : joins)
        EXPECT_EQ(qv::stringByAppendingPathComponent(path, component), expected) << path << " + " << component;
    EXPECT_EQ(qv::stringByAppendingPathExtension("/a/b", "png"), "/a/b.png");
    EXPECT_TRUE(qv::hasPrefix("Quillora", "Quill"));
    // An empty prefix matches nothing here, unlike starts_with in the standard library.
    EXPECT_FALSE(qv::hasPrefix("Quillora", ""));
    EXPECT_TRUE(qv::hasSuffix("photo.JPG", ".JPG"));
    EXPECT_FALSE(qv::hasSuffix("a", "ba"));
}

TEST(NSString, FormatSubstitutesOnlyObjectPlaceholders)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> args;
        const char* expected;
    };
    // Only %@, %N$@ and %% are special; other specifiers stay as text. Positions count from 1:
    // %9$@ without a ninth argument gives nothing, while %0$@ is left as written. Inserted
    // arguments are not scanned again, so a placeholder inside one survives.
    const Case cases[] = {
        { "%@ of %@", { "1", "3" }, "1 of 3" },
        { "%2$@ before %1$@", { "a", "b" }, "b before a" },
        { "100%% %@", { "done" }, "100% done" },
        { "%s %d %n %x %@", { "safe" }, "%s %d %n %x safe" },
        { "%@ %@", { "only" }, "only " },
        { "%9$@|%0$@", { "a" }, "|%0$@" },
        { "trailing %", {}, "trailing %" },
        { "%@", { "%@ %s" }, "%@ %s" },
        { "%1$s", { "a" }, "%1$s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::format(c.pattern, c.args), c.expected) << c.pattern;
}

} // namespace
