/*
 * Checks the script parser line by line and as a whole text: which commands it accepts, what they
 * become and why bad lines are refused. Good lines are compared field by field with the expected
 * command; bad ones by a fragment of their message. A line with nothing to do and a bad line both
 * yield no command, so the error string is what tells them apart. Whole scripts build on this,
 * keeping the commands before the first error and that error's line number.
 */
#include "platform/device/DeviceScript.h"

#include <gtest/gtest.h>

using qv::DeviceScript;
using Kind = qv::ScriptCommand::Kind;

namespace {

// The numbers hold every numeric argument in order, with a default duration or timeout at the end
// when the line gives none. For "pinch 160 284 2" that makes four entries.
struct Good {
    const char* line;
    Kind kind;
    std::string text;
    std::vector<double> numbers;
};

struct Bad {
    const char* line;
    const char* message; // a part of the message
};

} // namespace

TEST(DeviceScript, ParsesEveryCommand)
{
    // One word after tap is a text and two numbers are a point. Quotes protect a # that would
    // otherwise start a comment, and a trailing carriage return is ignored.
    const Good cases[] = {
        { "tap \"Filter\"", Kind::TapText, "Filter", {} },
        { "  tap   Filter  ", Kind::TapText, "Filter", {} },
        { "tap \"Save \\\"all\\\" \\\\ now\"", Kind::TapText, "Save \"all\" \\ now", {} },
        { "tap \"#1\" # the first", Kind::TapText, "#1", {} },
        { "tap 10 20.5", Kind::TapPoint, "", { 10, 20.5 } },
        { "tap +1e1 -0", Kind::TapPoint, "", { 10, 0 } },
        { "drag 1 2 3 4", Kind::Drag, "", { 1, 2, 3, 4, DeviceScript::kDefaultGestureSeconds } },
        { "drag 1 2 3 4 1.5", Kind::Drag, "", { 1, 2, 3, 4, 1.5 } },
        { "drag 1 2 3 4 0", Kind::Drag, "", { 1, 2, 3, 4, 0 } },
        { "pinch 160 284 2", Kind::Pinch, "", { 160, 284, 2, DeviceScript::kDefaultGestureSeconds } },
        { "pinch 160 284 0.5 1", Kind::Pinch, "", { 160, 284, 0.5, 1 } },
        { "rotate 160 284 -1.57", Kind::Rotate, "", { 160, 284, -1.57, DeviceScript::kDefaultGestureSeconds } },
        { "type \"hi there\\n\"", Kind::Type, "hi there\n", {} },
        { "type \"\\b\\t\"", Kind::Type, "\b\t", {} },
        { "type \"مرحبا\"", Kind::Type, "مرحبا", {} },
        { "wait 0.5", Kind::Wait, "", { 0.5 } },
        { "wait\t0", Kind::Wait, "", { 0 } },
        { "screenshot after-crop_2.v1", Kind::Screenshot, "after-crop_2.v1", {} },
        { "dump \"tree\"", Kind::Dump, "tree", {} },
        { "expect \"Done\"\r", Kind::Expect, "Done", {} },
        { "wait-text \"Filter\"", Kind::WaitText, "Filter", { DeviceScript::kDefaultWaitSeconds } },
        { "wait-text Filter 2.5", Kind::WaitText, "Filter", { 2.5 } },
        { "wait-notification com.example.changed 30", Kind::WaitNotification, "com.example.changed", { 30 } },
        { "wait-idle", Kind::WaitIdle, "", { DeviceScript::kDefaultWaitSeconds } },
        { "wait-idle 2.5 # renders", Kind::WaitIdle, "", { 2.5 } },
    };
    for (const auto& c : cases) {
        std::string error;
        // The 7 is arbitrary: the parser has to pass on the line number it is given.
        auto command = DeviceScript::parseLine(c.line, 7, &error);
        // ASSERT stops here on a refused line, since the checks below dereference the command.
        ASSERT_TRUE(command) << c.line << ": " << error;
        EXPECT_EQ(command->kind, c.kind) << c.line;
        EXPECT_EQ(command->text, c.text) << c.line;
        EXPECT_EQ(command->numbers, c.numbers) << c.line;
        EXPECT_EQ(command->line, 7);
        // The source keeps the line exactly as given, with its outer spaces, comment and carriage
        // return.
        EXPECT_EQ(command->source, c.line);
    }
}

TEST(DeviceScript, BlankAndCommentLinesAreNothing)
{
    for (const char* line : { "", "   ", "\t\r", "# a comment", "   # tap \"x\"" }) {
        // Starts non-empty to prove that the parser clears it. An empty error with no command
        // means "skip this line"; a message means "bad line".
        std::string error = "stale";
        EXPECT_FALSE(DeviceScript::parseLine(line, 1, &error)) << line;
        EXPECT_EQ(error, "") << line;
    }
}

TEST(DeviceScript, RefusesBadLinesWithAReason)
{
    // The cases separate errors of shape, which name the expected form, from errors of value,
    // which name the limit. "tap Save Photo" has two arguments, so it is read as a point and fails
    // as not a number. NAME arguments refuse slashes, spaces and a leading dot.
    const Bad cases[] = {
        { "tapp \"Filter\"", "unknown command \"tapp\"" },
        { "Tap \"Filter\"", "unknown command \"Tap\"" },
        { "\"Filter\"", "starts with a command" },
        { "tap", "expected tap" },
        { "tap 10", "expected tap" },
        { "tap 10 20 30", "expected tap" },
        { "tap Save Photo", "not a number" },
        { "tap \"\"", "empty" },
        { "tap \"Filter", "unterminated" },
        { "tap \"Fil\"ter", "runs on" },
        { "tap Fil\"ter\"", "quote inside a word" },
        { "tap \"a\\q\"", "unknown escape" },
        { "tap nan 5", "not a number" },
        { "tap 1e999 5", "not a number" },
        { "tap 0x10 5", "not a number" },
        { "drag 1 2 3", "expected drag" },
        { "drag 1 2 3 4 5 6", "expected drag" },
        { "drag 1 2 3 4 -1", "duration" },
        { "drag 1 2 3 4 99999", "duration" },
        { "pinch 1 2 0", "scale" },
        { "pinch 1 2 -2", "scale" },
        { "pinch 1 2 1000", "scale" },
        { "rotate 1 2 1000", "angle" },
        { "type", "expected type" },
        { "type 12", "expected type" },
        { "wait", "expected wait" },
        { "wait -1", "between 0 and 3600" },
        { "wait soon", "not a number" },
        { "screenshot", "expected screenshot NAME" },
        { "screenshot ../escape", "expected screenshot NAME" },
        { "screenshot a/b", "expected screenshot NAME" },
        { "screenshot .hidden", "expected screenshot NAME" },
        { "dump \"two words\"", "expected dump NAME" },
        { "expect", "expected expect" },
        { "wait-text", "expected wait-text" },
        { "wait-text \"\"", "expected wait-text" },
        { "wait-text Filter soon", "not a number" },
        { "wait-text Filter -1", "between 0 and 3600" },
        { "wait-notification a 1 2", "expected wait-notification" },
        { "wait-idle soon", "not a number" },
        { "wait-idle 1 2", "expected wait-idle" },
        { "wait-idle -1", "between 0 and 3600" },
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DeviceScript::parseLine(c.line, 1, &error)) << c.line;
        // Only a fragment is compared, so the rest of a message can be reworded without touching
        // the table.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.line << " -> " << error;
    }
}

TEST(DeviceScript, ParseStopsAtTheFirstBadLineAndNamesIt)
{
    auto parsed = DeviceScript::parse("# setup\ntap \"A\"\n\nwait 1\n  jump 3  \ntap \"B\"\n");
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->line, 5);
    // The message shows the line without its outer spaces, although the script has two on each
    // side.
    EXPECT_EQ(parsed.error->describe(), "line 5: jump 3: unknown command \"jump\"");
    EXPECT_EQ(parsed.commands.size(), 2u);

    // Covers Windows line ends and a last line without a newline.
    auto good = DeviceScript::parse("tap \"A\"\r\nwait 1");
    EXPECT_FALSE(good.error);
    ASSERT_EQ(good.commands.size(), 2u);
    EXPECT_EQ(good.commands[1].line, 2);

    // Binary junk is a text like any other, or a bad line; never a crash.
    static const char junk[] = "tap \"\0\xff\xfe\"\ntap \xff\x01 \x02";
    // The explicit length keeps the zero byte inside the text, where a plain C string would end,
    // and leaves out the array's own terminator.
    auto parsedJunk = DeviceScript::parse(std::string_view(junk, sizeof junk - 1));
    ASSERT_TRUE(parsedJunk.error);
    // Outside quotes the junk makes two words after tap, so they are read as coordinates and
    // refused.
    EXPECT_EQ(parsedJunk.error->line, 2);
    ASSERT_EQ(parsedJunk.commands.size(), 1u);
    // The length of 3 is needed here too, or the string would be empty.
    EXPECT_EQ(parsedJunk.commands[0].text, std::string("\0\xff\xfe", 3));
}
