/*
 * Turns the bytes of a strings table into a map from key to text. Input that starts like a binary
 * or XML property list goes to the property list reader; the rest is decoded to UTF-8 and read by
 * Parser, which moves a single cursor through the text. The first error stops the parser and is
 * logged with its line, and the entries read before it are still returned.
 */
#include "platform/foundation/StringsTable.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/PropertyList.h"

#include <optional>

namespace qv {
namespace {

// A byte order mark selects UTF-16 in either byte order; without one the bytes are taken as UTF-8
// unchanged.
std::string decodeText(const std::vector<uint8_t>& bytes)
{
    const size_t size = bytes.size();
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool little = bytes[0] == 0xFF;
        std::u16string units;
        units.reserve(size / 2);
        // Starts after the mark. The bytes 41 00 in little-endian order give 0x0041, "A"; an odd
        // byte at the end is dropped.
        for (size_t i = 2; i + 1 < size; i += 2)
            units
                += static_cast<char16_t>(little ? (bytes[i] | (bytes[i + 1] << 8)) : ((bytes[i] << 8) | bytes[i + 1]));
        return utf16ToUtf8(units);
    }
    // A UTF-8 mark left in place would reach the parser as an unexpected character before the
    // first key.
    size_t start = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
}

// The slash is part of a bare word, so a//b reads as one word: comments are recognised between
// tokens, not inside them.
bool isUnquotedChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '$' || c == '/' || c == ':' || c == '-';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A failing step records its message through fail and the callers unwind by returning nothing,
// without exceptions.
class Parser {
public:
    explicit Parser(const std::string& text)
        : m_text(text)
    {
    }

    // Entries until the end or the first error; the error text is empty on success.
    std::map<std::string, std::string> parse()
    {
        std::map<std::string, std::string> entries;
        skipSpaceAndComments();
        // The old-style dictionary form wraps the same entries in braces.
        bool braced = peek() == '{';
        if (braced) {
            ++m_pos;
            skipSpaceAndComments();
        }
        // skipSpaceAndComments can fail without returning anything, so the error is tested again
        // on each round.
        while (m_error.empty()) {
            skipSpaceAndComments();
            // Reaching the end here is the normal finish without braces, and empty input gives an
            // empty map without error. After an unterminated comment, fail keeps that first
            // message.
            if (atEnd()) {
                if (braced)
                    fail("missing closing brace");
                break;
            }
            if (braced && peek() == '}') {
                ++m_pos;
                skipSpaceAndComments();
                if (!atEnd())
                    fail("text after the closing brace");
                break;
            }
            auto key = readString();
            if (!key)
                break;
            skipSpaceAndComments();
            std::string value = *key; // `"key";` alone maps the key to itself
            if (peek() == '=') {
                ++m_pos;
                skipSpaceAndComments();
                auto read = readString();
                if (!read)
                    break;
                value = std::move(*read);
                skipSpaceAndComments();
            }
            // The semicolon is required after the last entry too, even right before a closing
            // brace.
            if (peek() != ';') {
                fail("expected ';'");
                break;
            }
            ++m_pos;
            // When a key occurs twice, the later value wins.
            entries[std::move(*key)] = std::move(value);
        }
        return entries;
    }

    const std::string& error() const { return m_error; }
    // Counts the newlines before the cursor, so after an error it gives the line where reading
    // stopped, which for an unterminated string or comment is the end of the text.
    size_t line() const
    {
        size_t line = 1;
        for (size_t i = 0; i < m_pos && i < m_text.size(); ++i)
            line += m_text[i] == '\n';
        return line;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The NUL at the end matches none of the characters the parser looks for, so callers can
    // compare without a bounds check.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    void fail(const char* message)
    {
        // The first error is the cause; later ones tend to follow from it.
        if (m_error.empty())
            m_error = message;
    }

    void skipSpaceAndComments()
    {
        while (!atEnd()) {
            char c = m_text[m_pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
                while (!atEnd() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '*') {
                size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string::npos) {
                    m_pos = m_text.size();
                    fail("unterminated comment");
                    return;
                }
                m_pos = end + 2;
            } else {
                return;
            }
        }
    }

    std::optional<std::string> readString()
    {
        if (peek() == '"')
            return readQuoted();
        size_t start = m_pos;
        while (!atEnd() && isUnquotedChar(m_text[m_pos]))
            ++m_pos;
        // A bare word needs at least one character; an empty key or value has to be written as "".
        if (m_pos == start) {
            fail(atEnd() ? "unexpected end" : "unexpected character");
            return std::nullopt;
        }
        return m_text.substr(start, m_pos - start);
    }

    // Four hex digits after \u or \U; nothing when fewer follow.
    std::optional<char32_t> readHex4()
    {
        // The cursor moves only once all four digits are valid, so a failed read leaves it where
        // it was.
        if (m_pos + 4 > m_text.size())
            return std::nullopt;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hexDigit(m_text[m_pos + static_cast<size_t>(i)]);
            if (digit < 0)
                return std::nullopt;
            // 00E9 builds up as 0, 0, 14 and then 14 * 16 + 9 = 233.
            value = value * 16 + static_cast<char32_t>(digit);
        }
        m_pos += 4;
        return value;
    }

    // Expects the cursor on the opening quote and leaves it behind the closing one. Line breaks
    // inside the quotes are kept as text.
    std::optional<std::string> readQuoted()
    {
        ++m_pos; // opening quote
        std::string out;
        while (!atEnd()) {
            char c = m_text[m_pos++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the very last character ends up as an unterminated string.
            if (atEnd())
                break;
            char e = m_text[m_pos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case 'u':
            case 'U': {
                auto unit = readHex4();
                if (!unit) {
                    fail("bad \\U escape");
                    return std::nullopt;
                }
                char32_t code = *unit;
                // A high surrogate joins the low one written right after it.
                if (code >= 0xD800 && code <= 0xDBFF && m_pos + 1 < m_text.size() && m_text[m_pos] == '\\'
                    && (m_text[m_pos + 1] == 'U' || m_text[m_pos + 1] == 'u')) {
                    // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If the
                    // second escape is no low surrogate, the cursor goes back so that it is read
                    // again as a character of its own.
                    size_t save = m_pos;
                    m_pos += 2;
                    auto low = readHex4();
                    if (low && *low >= 0xDC00 && *low <= 0xDFFF)
                        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                    else
                        m_pos = save;
                }
                appendUtf8(out, code);
                break;
            }
            default:
                // The number is a code point, not a raw byte: \351 is 3 * 64 + 5 * 8 + 1 = 233 and
                // is written as the two UTF-8 bytes of U+00E9. A fourth digit is ordinary text.
                if (e >= '0' && e <= '7') {
                    // Up to three octal digits, as in C.
                    unsigned value = static_cast<unsigned>(e - '0');
                    for (int i = 0; i < 2 && !atEnd() && m_text[m_pos] >= '0' && m_text[m_pos] <= '7'; ++i)
                        value = value * 8 + static_cast<unsigned>(m_text[m_pos++] - '0');
                    appendUtf8(out, value);
                } else {
                    out += e; // \" \\ \' and any other character stand for themselves
                }
            }
        }
        fail("unterminated string");
        return std::nullopt;
    }

    // A reference, so the text must outlive the parser; parseStringsTable keeps it in a local
    // declared before it.
    const std::string& m_text;
    size_t m_pos { 0 };
    std::string m_error;
};

// Decides by the first bytes alone, without parsing. The test cannot take a valid text table by
// mistake through "<", because no key, comment or opening brace starts with it.
bool looksLikePropertyList(const std::vector<uint8_t>& bytes)
{
    static const std::string kBinary = "bplist";
    if (bytes.size() >= kBinary.size() && std::equal(kBinary.begin(), kBinary.end(), bytes.begin()))
        return true;
    size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\t'))
        ++i;
    return i + 1 < bytes.size() && bytes[i] == '<'
        && (bytes[i + 1] == '?' || bytes[i + 1] == '!' || bytes[i + 1] == 'p');
}

} // namespace

// `source` appears only in log messages. A property list that cannot be read gives an empty map,
// while a text table with an error gives the entries before it.
std::map<std::string, std::string> parseStringsTable(const std::vector<uint8_t>& bytes, const std::string& source)
{
    std::map<std::string, std::string> entries;
    if (looksLikePropertyList(bytes)) {
        auto plist = propertyListFromData(bytes);
        if (!plist || !plist->isDictionary()) {
            NSLog("Strings table %s: not a dictionary property list", source.c_str());
            return entries;
        }
        // Entries that are not strings are skipped: a table maps texts to texts.
        for (const auto& [key, value] : *plist->asDictionary()) {
            if (auto text = value.asString())
                entries[key] = *text;
        }
        return entries;
    }
    const std::string text = decodeText(bytes);
    Parser parser(text);
    entries = parser.parse();
    if (!parser.error().empty())
        NSLog("Strings table %s: %s at line %zu", source.c_str(), parser.error().c_str(), parser.line());
    return entries;
}

} // namespace qv
