/*
 * Checks the text functions beneath the input views, without a device: converting UTF-16 positions
 * to UTF-8 bytes, replacing ranges, finding and counting composed characters, cleaning text and
 * placing the caret. It also checks how rectangles are written and read as strings, which is the
 * form that keyboard notifications carry them in. Most tests run a table of cases, with positions
 * past the end and broken input among them, and expect a defined result instead of a failure.
 */
#include "UITextInputTestSupport.h"

#include "platform/foundation/NSString.h"
#include "platform/graphics/text/UIFont.h"

namespace {

// "a", U+1F600 (a surrogate pair), "b".
const std::string kEmojiText = "a\xF0\x9F\x98\x80"
                               "b";
// Thumbs up with a skin tone: two pairs, one character.
const std::string kThumbsUpTone = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
// Man, joiner, woman, joiner, girl: one character of 8 units.
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
// The flags of France and Germany: four regional indicators, two characters.
const std::string kTwoFlags = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
// Beh with fatha, then alef: Arabic with a combining mark.
const std::string kArabicWithMark = "\xD8\xA8\xD9\x8E\xD8\xA7";
// e + combining acute accent.
const std::string kDecomposedE = "e\xCC\x81";

} // namespace

// The emoji takes units 1 and 2 but bytes 1 to 4, so unit 3 is byte 5. A position past the end
// gives the byte length: 99 in "abc" becomes 3. In the Arabic text two units of two bytes each
// lead to byte 4.
TEST(UITextInputTest, Utf16PositionsMapToCharacterStarts)
{
    struct Case {
        std::string text;
        size_t utf16;
        size_t byte;
    } cases[] = {
        { "abc", 0, 0 },
        { "abc", 2, 2 },
        { "abc", 3, 3 },
        { "abc", 99, 3 },
        { kEmojiText, 1, 1 },
        { kEmojiText, 2, 1 }, // inside the pair: the pair's start
        { kEmojiText, 3, 5 },
        { "\xC3\xA9t\xC3\xA9", 2, 3 }, // "été": two-byte letters are one unit each
        { kArabicWithMark, 2, 4 },
    };
    for (auto& c : cases)
        EXPECT_EQ(qv::utf8OffsetOfUtf16(c.text, c.utf16), c.byte) << c.text << " @" << c.utf16;
}

// A range is cut at both ends: {2, 50} in "abc" removes just the "c", and {10, 2} becomes an empty
// range at the end, so "z" is appended. Taking {0, 2} from the Arabic text removes the letter with
// its mark and leaves the alef.
TEST(UITextInputTest, ReplacesUtf16RangesAndCutsRangesPastTheEnd)
{
    struct Case {
        std::string text;
        NSRange range;
        std::string replacement;
        std::string expected;
    } cases[] = {
        { "abc", { 1, 1 }, "XY", "aXYc" },
        { "abc", { 3, 0 }, "d", "abcd" },
        { "abc", { 2, 50 }, "", "ab" },
        { "abc", { 10, 2 }, "z", "abcz" },
        { kEmojiText, { 1, 2 }, "", "ab" },
        { kEmojiText, { 3, 0 }, "\xF0\x9F\x98\x80",
            "a\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
            "b" },
        { kArabicWithMark, { 0, 2 }, "", "\xD8\xA7" },
        { "", { 0, 0 }, "x", "x" },
    };
    for (auto& c : cases)
        EXPECT_EQ(qv::replacingRange(c.text, c.range, c.replacement), c.expected) << c.text << " " << c.range;
}

// The range must cover what a reader sees as one character. The family is three pairs and two
// joiners, 3 * 2 + 2 = 8 units, and goes at once. Each flag is two indicators of two units, so
// from 8 the range is {4, 4} and the first flag stays. At 0 the range is empty, and 40 counts as
// the end of "abc".
TEST(UITextInputTest, BackspaceTakesWholeComposedCharacters)
{
    struct Case {
        std::string text;
        size_t position;
        NSRange expected;
    } cases[] = {
        { "abc", 3, { 2, 1 } },
        { "abc", 0, { 0, 0 } },
        { kEmojiText, 3, { 1, 2 } },
        { kEmojiText, 2, { 0, 1 } }, // inside the pair: the character before it
        { kEmojiText, 4, { 3, 1 } },
        { kThumbsUpTone, 4, { 0, 4 } },
        { kFamily, 8, { 0, 8 } },
        { kTwoFlags, 8, { 4, 4 } },
        { kTwoFlags, 4, { 0, 4 } },
        { kArabicWithMark, 2, { 0, 2 } },
        { kArabicWithMark, 3, { 2, 1 } },
        { kDecomposedE, 2, { 0, 2 } },
        { "a\r\n", 3, { 1, 2 } },
        { "abc", 40, { 2, 1 } },
    };
    for (auto& c : cases)
        EXPECT_EQ(qv::composedCharacterRangeBefore(c.text, c.position), c.expected) << c.text << " @" << c.position;
}

// Uses the same notion of a character as Backspace does: the two flags are eight units but count
// as two, and a letter with its combining mark counts as one.
TEST(UITextInputTest, CountsComposedCharacters)
{
    struct Case {
        std::string text;
        size_t count;
    } cases[] = {
        { "", 0 },
        { "abc", 3 },
        { kEmojiText, 3 },
        { kThumbsUpTone, 1 },
        { kFamily, 1 },
        { kTwoFlags, 2 },
        { kArabicWithMark, 2 },
        { kDecomposedE, 1 },
    };
    for (auto& c : cases)
        EXPECT_EQ(qv::composedCharacterCount(c.text), c.count) << c.text;
}

TEST(UITextInputTest, SanitisingReplacesBrokenBytesAndDropsNul)
{
    EXPECT_EQ(qv::sanitisedText(std::string("a\0b", 3)), "ab");
    // The literals are split because a hex escape takes in every hex digit that follows, and "b"
    // is one: in one piece it would read as \xFFb.
    EXPECT_EQ(qv::sanitisedText("a\xFF"
                                "b"),
        "a\xEF\xBF\xBD"
        "b");
    // The emoji is cut off after two of its four bytes. Checking the prefix leaves open how many
    // replacement characters such a remainder gives.
    EXPECT_TRUE(qv::hasPrefix(qv::sanitisedText("x\xF0\x9F"), "x\xEF\xBF\xBD"));
    EXPECT_EQ(qv::sanitisedText(kFamily), kFamily);
}

TEST(UITextInputTest, CaretFollowsLinesAndTheEmptyLineAfterAFinalLineFeed)
{
    auto font = UIFont::systemFontOfSize(17);
    auto start = qv::caretInText("abc", 0, font, NSTextAlignment::Left, 0);
    auto end = qv::caretInText("abc", 3, font, NSTextAlignment::Left, 0);
    EXPECT_EQ(start.rect.origin.x, 0);
    EXPECT_NEAR(end.rect.origin.x, end.textSize.width, 0.01);
    EXPECT_GT(end.rect.size.height, 0);

    // One line at the same wrapping width is the measure for the checks below: the line feed must
    // move the caret down by one line height and double the height of the text.
    auto oneLine = qv::caretInText("abc", 3, font, NSTextAlignment::Left, 200);
    auto afterFeed = qv::caretInText("abc\n", 4, font, NSTextAlignment::Left, 200);
    EXPECT_EQ(afterFeed.lineCount, 2);
    EXPECT_EQ(afterFeed.rect.origin.x, 0);
    EXPECT_NEAR(afterFeed.rect.origin.y, oneLine.rect.size.height, 0.5);
    EXPECT_NEAR(afterFeed.textSize.height, 2 * oneLine.textSize.height, 0.5);

    // Wrapped text puts the caret of the last word on a later line.
    auto wrapped = qv::caretInText("one two three four five six", 27, font, NSTextAlignment::Left, 60);
    EXPECT_GT(wrapped.lineCount, 2);
    EXPECT_GT(wrapped.rect.origin.y, oneLine.rect.size.height);

    // Bad input: a position past the end, broken bytes, no font.
    auto odd = qv::caretInText("a\xFF", 99, nullptr, NSTextAlignment::Natural, -5);
    EXPECT_GT(odd.rect.origin.x, 0);
}

TEST(UITextInputTest, RectanglesTravelAsStringsTheDeviceWay)
{
    EXPECT_EQ(NSStringFromCGRect(CGRectMake(0, 352, 320, 216)), "{{0, 352}, {320, 216}}");
    // Whole numbers are written without a fraction or an exponent, so 1e3 reads 1000, and negative
    // zero loses its sign.
    EXPECT_EQ(NSStringFromCGRect(CGRectMake(-1.5, 0.25, 1e3, -0.0)), "{{-1.5, 0.25}, {1000, 0}}");
    EXPECT_EQ(NSStringFromCGPoint(CGPointMake(160, 460)), "{160, 460}");

    struct Case {
        std::string text;
        CGRect rect;
    } cases[] = {
        { "{{0, 352}, {320, 216}}", CGRectMake(0, 352, 320, 216) },
        { "{{-1.5,2e1},{+3,.5}}", CGRectMake(-1.5, 20, 3, 0.5) },
        { "{{1, 2}}", CGRectMake(1, 2, 0, 0) },
        { "", CGRectZero },
        { "garbage - + .", CGRectZero },
        { "{{1e999, 2}, {3, 4}}", CGRectMake(0, 2, 3, 4) },
    };
    // Reading is lenient. Spaces may be absent, signs and exponents are accepted, missing numbers
    // are 0 and text without numbers gives the zero rectangle. A number too large for a double,
    // such as 1e999, becomes 0 while the other three keep their values.
    for (auto& c : cases)
        EXPECT_TRUE(CGRectEqualToRect(CGRectFromString(c.text), c.rect)) << c.text;
}

TEST(UITextInputTest, KeyboardInfoReadsAbsentOrMistypedEntriesAsZero)
{
    Value::Dictionary good {
        { UIKeyboardFrameEndUserInfoKey, Value("{{0, 352}, {320, 216}}") },
        { UIKeyboardAnimationDurationUserInfoKey, Value(0.25) },
        { UIKeyboardAnimationCurveUserInfoKey, Value(int64_t(7)) },
    };
    auto info = UIKeyboardNotificationInfo::fromUserInfo(Value(good));
    EXPECT_TRUE(CGRectEqualToRect(info.frameEnd, CGRectMake(0, 352, 320, 216)));
    EXPECT_TRUE(CGRectEqualToRect(info.frameBegin, CGRectZero));
    EXPECT_EQ(info.animationDuration, 0.25);
    EXPECT_EQ(info.animationCurve, 7);

    // Here the frame is a number and the duration a string. Both must read as zero, just like the
    // begin frame that the first dictionary leaves out.
    Value::Dictionary wrong {
        { UIKeyboardFrameEndUserInfoKey, Value(int64_t(3)) },
        { UIKeyboardAnimationDurationUserInfoKey, Value("slow") },
    };
    auto empty = UIKeyboardNotificationInfo::fromUserInfo(Value(wrong));
    EXPECT_TRUE(CGRectEqualToRect(empty.frameEnd, CGRectZero));
    EXPECT_EQ(empty.animationDuration, 0);
    EXPECT_EQ(UIKeyboardNotificationInfo::fromUserInfo(Value()).animationCurve, 0);
}
