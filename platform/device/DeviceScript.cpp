/*
 * Turns script text into commands in two stages: a line is cut into tokens that remember whether
 * they were quoted, then the first token picks the command and the rest are checked against what
 * that command takes. parse walks the lines, counts them from 1 and stops at the first bad one;
 * parseLine handles a single line and can be called by itself. Left-out seconds are filled in with
 * their defaults here, so a finished command carries its full set of numbers. Nothing is run on a
 * device at this stage.
 */
#include "platform/device/DeviceScript.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace qv {

namespace {

struct Token {
    std::string text;
    // Kept because the same characters differ in meaning: a bare 5 is a number, a quoted "5" is
    // text, and a quoted word cannot name a command.
    bool quoted { false };
};

// "\r" counts as space, so scripts with CRLF line ends parse like others; "\n" is absent because
// parse splits the script on it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// An empty vector means a blank or comment line; nullopt means a malformed one, with the reason in
// `error`. The line tap "a \"b\"" # x gives a bare tap and a quoted a "b".
std::optional<std::vector<Token>> tokenize(std::string_view line, std::string& error)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        // A "#" starts a comment only where a token could begin; within a bare word it is an
        // ordinary character.
        if (line[i] == '#')
            break;
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    token.text += c;
                    continue;
                }
                // A backslash at the very end leaves `closed` false, so the line is reported as
                // unterminated.
                if (i >= line.size())
                    break;
                char e = line[i++];
                switch (e) {
                case '"':
                case '\\':
                    token.text += e;
                    break;
                case 'n':
                    token.text += '\n';
                    break;
                case 't':
                    token.text += '\t';
                    break;
                case 'b':
                    token.text += '\b';
                    break;
                default:
                    error = std::string("unknown escape \\") + e;
                    return std::nullopt;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return std::nullopt;
            }
            // Keeps "a"b from being read as two tokens. A comment may follow the quote directly.
            if (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
                error = "text runs on after its closing quote";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && !isSpace(line[i])) {
                if (line[i] == '"') {
                    error = "a quote inside a word";
                    return std::nullopt;
                }
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::optional<double> number(const Token& token)
{
    if (token.quoted || token.text.empty())
        return std::nullopt;
    const char* begin = token.text.data();
    const char* end = begin + token.text.size();
    // from_chars accepts a minus sign but no plus, so the plus is stepped over first.
    if (*begin == '+')
        ++begin;
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole token must be used up, so 3px fails. from_chars also reads "inf" and "nan";
    // turning them away here means the range checks in parseLine meet only finite values.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// With no slash and no leading dot allowed, a name cannot be ".." or reach into another folder:
// home.1 passes, .home and a/b fail.
bool validName(const std::string& name)
{
    if (name.empty() || name.size() > 128 || name.front() == '.')
        return false;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

} // namespace

std::string ScriptError::describe() const
{
    std::string trimmedSource = source;
    // "\n" is tested separately because isSpace leaves it out, and a source set by another caller
    // may end in one.
    while (!trimmedSource.empty() && (isSpace(trimmedSource.back()) || trimmedSource.back() == '\n'))
        trimmedSource.pop_back();
    size_t start = 0;
    while (start < trimmedSource.size() && isSpace(trimmedSource[start]))
        ++start;
    return "line " + std::to_string(line) + ": " + trimmedSource.substr(start) + ": " + message;
}

std::optional<ScriptCommand> DeviceScript::parseLine(std::string_view line, int lineNumber, std::string* error)
{
    std::string why;
    auto fail = [&](std::string message) -> std::optional<ScriptCommand> {
        if (error)
            *error = std::move(message);
        return std::nullopt;
    };
    // Cleared up front because a blank line and a bad line both return nullopt; a caller tells
    // them apart by whether `error` is still empty.
    if (error)
        error->clear();
    auto tokens = tokenize(line, why);
    if (!tokens)
        return fail(why);
    if (tokens->empty())
        return std::nullopt;
    const Token& head = tokens->front();
    std::vector<Token> args(tokens->begin() + 1, tokens->end());
    ScriptCommand command;
    command.line = lineNumber;
    // An owned copy, so the command stays valid after the script's buffer is gone.
    command.source = std::string(line);
    if (head.quoted)
        return fail("a line starts with a command, not a quoted text");
    const std::string& name = head.text;

    // Numbers only, `required` of them plus up to `optional` more.
    auto numbers = [&](size_t required, size_t optional, const char* usage) -> bool {
        // The count is checked before any value. For drag, with 4 required and 1 optional, 4 or 5
        // arguments pass. On failure `command` may hold some numbers already, which is harmless
        // because it is then dropped.
        if (args.size() < required || args.size() > required + optional) {
            why = std::string("expected ") + usage;
            return false;
        }
        for (auto& a : args) {
            auto v = number(a);
            if (!v) {
                why = "\"" + a.text + "\" is not a number (expected " + usage + ")";
                return false;
            }
            command.numbers.push_back(*v);
        }
        return true;
    };
    auto text = [&](const char* usage) -> bool {
        // A bare number is refused as text, so tap 5 reports the usage instead of searching for
        // "5"; writing tap "5" does search for it.
        if (args.size() != 1 || (!args[0].quoted && number(args[0]))) {
            why = std::string("expected ") + usage;
            return false;
        }
        if (args[0].text.empty()) {
            why = "the text is empty";
            return false;
        }
        command.text = args[0].text;
        return true;
    };
    // Must run after numbers(), with the index just past the required ones. drag 10 20 30 40
    // arrives with four numbers and index 4, so 0.25 is appended as the fifth; a given duration is
    // range-checked instead.
    auto duration = [&](size_t index) -> bool {
        if (command.numbers.size() <= index) {
            command.numbers.push_back(kDefaultGestureSeconds);
            return true;
        }
        double d = command.numbers[index];
        if (d < 0 || d > kMaximumSeconds) {
            why = "the duration must lie between 0 and 3600 seconds";
            return false;
        }
        return true;
    };

    if (name == "tap") {
        // Two arguments are read as a point, so an unquoted two-word text such as tap Select All
        // fails with "Select" not being a number.
        if (args.size() == 2) {
            command.kind = ScriptCommand::Kind::TapPoint;
            if (!numbers(2, 0, "tap \"text\" or tap X Y"))
                return fail(why);
        } else {
            command.kind = ScriptCommand::Kind::TapText;
            if (!text("tap \"text\" or tap X Y"))
                return fail(why);
        }
    } else if (name == "drag") {
        command.kind = ScriptCommand::Kind::Drag;
        if (!numbers(4, 1, "drag X1 Y1 X2 Y2 [SECONDS]") || !duration(4))
            return fail(why);
    } else if (name == "pinch") {
        command.kind = ScriptCommand::Kind::Pinch;
        if (!numbers(3, 1, "pinch X Y SCALE [SECONDS]") || !duration(3))
            return fail(why);
        // Index 2 exists because numbers() insisted on at least three values.
        if (!(command.numbers[2] > 0) || command.numbers[2] > 100)
            return fail("the scale must be above 0 and at most 100");
    } else if (name == "rotate") {
        command.kind = ScriptCommand::Kind::Rotate;
        if (!numbers(3, 1, "rotate X Y RADIANS [SECONDS]") || !duration(3))
            return fail(why);
        if (std::fabs(command.numbers[2]) > 100)
            return fail("the angle must be at most 100 radians either way");
    } else if (name == "type") {
        command.kind = ScriptCommand::Kind::Type;
        if (!text("type \"text\""))
            return fail(why);
    } else if (name == "wait") {
        command.kind = ScriptCommand::Kind::Wait;
        if (!numbers(1, 0, "wait SECONDS"))
            return fail(why);
        if (command.numbers[0] < 0 || command.numbers[0] > kMaximumSeconds)
            return fail("the time must lie between 0 and 3600 seconds");
    } else if (name == "screenshot" || name == "dump") {
        command.kind = name == "dump" ? ScriptCommand::Kind::Dump : ScriptCommand::Kind::Screenshot;
        // The name may be quoted or bare, but both forms pass through validName.
        if (args.size() != 1 || !validName(args[0].text))
            return fail("expected " + name + " NAME, a file name of letters, digits, \".\", \"_\" and \"-\"");
        command.text = args[0].text;
    } else if (name == "expect") {
        command.kind = ScriptCommand::Kind::Expect;
        if (!text("expect \"text\""))
            return fail(why);
    } else if (name == "wait-idle") {
        command.kind = ScriptCommand::Kind::WaitIdle;
        if (!numbers(0, 1, "wait-idle [SECONDS]"))
            return fail(why);
        // Makes numbers[0] present for the range check below and for whoever runs the command.
        if (command.numbers.empty())
            command.numbers.push_back(kDefaultWaitSeconds);
        if (command.numbers[0] < 0 || command.numbers[0] > kMaximumSeconds)
            return fail("the time must lie between 0 and 3600 seconds");
    } else if (name == "wait-text" || name == "wait-notification") {
        const bool forText = name == "wait-text";
        command.kind = forText ? ScriptCommand::Kind::WaitText : ScriptCommand::Kind::WaitNotification;
        const std::string usage = forText ? "wait-text \"text\" [SECONDS]" : "wait-notification NAME [SECONDS]";
        // This branch does not use text(), so a bare number is accepted as the text: wait-text 5
        // waits up to 10 seconds for "5", and wait-text 5 2 waits up to 2.
        if (args.empty() || args.size() > 2 || args[0].text.empty())
            return fail("expected " + usage);
        command.text = args[0].text;
        double seconds = kDefaultWaitSeconds;
        if (args.size() == 2) {
            auto value = number(args[1]);
            if (!value)
                return fail("\"" + args[1].text + "\" is not a number (expected " + usage + ")");
            seconds = *value;
        }
        if (seconds < 0 || seconds > kMaximumSeconds)
            return fail("the time must lie between 0 and 3600 seconds");
        command.numbers.push_back(seconds);
    } else {
        return fail("unknown command \"" + name + "\"");
    }
    return command;
}

DeviceScript::Parsed DeviceScript::parse(std::string_view script)
{
    Parsed parsed;
    int number = 0;
    size_t start = 0;
    // "<=" is intended: after a final newline `start` equals the size, where substr is still valid
    // and gives one last empty line. An empty script likewise yields one blank line and no
    // commands.
    while (start <= script.size()) {
        size_t end = script.find('\n', start);
        std::string_view line
            = script.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ++number;
        std::string error;
        auto command = parseLine(line, number, &error);
        // The error text decides, not the missing command, since blank lines return no command
        // either.
        if (!error.empty()) {
            parsed.error = ScriptError { number, std::string(line), error };
            return parsed;
        }
        if (command)
            parsed.commands.push_back(std::move(*command));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parsed;
}

} // namespace qv
