/*
 * Implements number parsing, UTF-8 and UTF-16 conversion, path handling and placeholder formatting
 * over plain byte strings. The floating-point parsers first cut out a decimal prefix and then
 * convert it in the C locale, while the integer parsers accumulate digits themselves and saturate.
 * The UTF-16 functions share one decoder, so a counted length agrees with a converted string. The
 * path functions build on one another after trimming trailing slashes. Bad input yields a defined
 * result such as 0, U+FFFD or an empty string instead of an error.
 */
#include "platform/foundation/NSString.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace qv {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipSpace(std::string_view text, size_t i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

// The longest prefix that reads as a decimal number, in the C locale's form.
std::string decimalPrefix(std::string_view text)
{
    size_t i = skipSpace(text, 0);
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    // A sign or a point alone is not a number, while ".5" and "5." both are, since digits are
    // counted on either side of the point.
    if (digits == 0)
        return "0";
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is scanned with a separate index and accepted only if it has a digit:
        // "2e3x" gives "2e3", but "2e+" gives "2".
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return std::string(text.substr(start, i - start));
}

// Letters count from 10 in either case, so 'f' and 'F' are both 15. The 99 for anything else
// exceeds the highest base, 36, and so ends a number in any base.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// Decodes one UTF-8 sequence at i; answers U+FFFD and advances one byte when malformed.
char32_t decodeUtf8(std::string_view text, size_t& i, bool& malformed)
{
    malformed = false;
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        ++i;
        return byte;
    }
    // The lead byte gives the length. Continuation bytes and the leads 0xC0 and 0xC1, which could
    // only start overlong forms, give 0; bytes from 0xF5 fall into the 3-byte case here and are
    // reset just below.
    int length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 && byte < 0xE0 ? 2 : 0;
    if (byte >= 0xF5)
        length = 0;
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
        ++i;
        malformed = true;
        return 0xFFFD;
    }
    // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. The
    // bytes E2 82 AC start with 2, become 0x82 and end as 0x20AC.
    char32_t code = byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a valid character right behind a broken sequence
            // is still decoded on the next call.
            ++i;
            malformed = true;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        ++i;
        malformed = true;
        return 0xFFFD;
    }
    i += static_cast<size_t>(length);
    return code;
}

std::string_view trimTrailingSlashes(std::string_view path)
{
    // The size test keeps the root: "///" shrinks to "/", not to an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

// Number parsing must not follow the process locale: "1.5" is one and a half everywhere.
locale_t cLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

// Cutting the prefix first keeps out forms that strtod itself would accept: "inf" and "0x10" both
// give 0.
double doubleValue(std::string_view text)
{
    std::string number = decimalPrefix(text);
    return strtod_l(number.c_str(), nullptr, cLocale());
}

float floatValue(std::string_view text)
{
    std::string number = decimalPrefix(text);
    return strtof_l(number.c_str(), nullptr, cLocale());
}

long long longLongValue(std::string_view text)
{
    size_t i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tested before multiplying, as the product could wrap. With magnitude 1844674407370955161
        // a next digit of 5 just fits 64 bits, and 6 sets the flag, which then stays set.
        if (magnitude > (ULLONG_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // The lowest value's magnitude is one above LLONG_MAX and cannot be negated as a long
        // long, so that case returns the constant directly.
        if (overflow || magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1)
            return LLONG_MIN;
        return magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN
                                                                           : -static_cast<long long>(magnitude);
    }
    if (overflow || magnitude > static_cast<unsigned long long>(LLONG_MAX))
        return LLONG_MAX;
    return static_cast<long long>(magnitude);
}

int intValue(std::string_view text)
{
    // The wider parser has already saturated, so even a number beyond 64 bits is clamped to the
    // correct end here.
    long long value = longLongValue(text);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool boolValue(std::string_view text)
{
    size_t i = skipSpace(text, 0);
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Only the first character after the zeros decides: "0010" reaches the 1 and is true, while
    // "0.5" stops at the point and is false.
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

uint64_t strtoul(std::string_view text, int base)
{
    if (base != 0 && (base < 2 || base > 36))
        return 0;
    size_t i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    auto hexPrefixAt = [&](size_t at) {
        return at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')
            && digitValue(text[at + 2]) < 16;
    };
    // The hex prefix has to be tested before the plain leading zero, which it also contains. So
    // "0x1F" is read in base 16 and "017" in base 8, giving 15.
    if (base == 0) {
        if (hexPrefixAt(i))
            base = 16;
        else if (i < text.size() && text[i] == '0')
            base = 8;
        else
            base = 10;
    }
    // "0x" counts only when a hex digit follows; otherwise the "0" is the number and "x" ends it.
    if (base == 16 && hexPrefixAt(i))
        i += 2;
    uint64_t value = 0;
    bool overflow = false;
    const auto limit = std::numeric_limits<uint64_t>::max();
    for (; i < text.size(); ++i) {
        int digit = digitValue(text[i]);
        if (digit >= base)
            break;
        const auto d = static_cast<uint64_t>(digit);
        if (value > (limit - d) / static_cast<uint64_t>(base))
            overflow = true;
        else
            value = value * static_cast<uint64_t>(base) + d;
    }
    // Overflow takes precedence over the sign, so a too large negative number also gives all ones.
    if (overflow)
        return limit;
    // Two's complement negation on the unsigned value: "-1" gives all ones and "-0" gives 0.
    return negative ? (~value + 1) : value;
}

size_t utf16Length(std::string_view text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        bool malformed = false;
        char32_t code = decodeUtf8(text, i, malformed);
        // Characters from U+10000 up need a surrogate pair; a malformed byte decodes to U+FFFD,
        // which takes one unit.
        units += code >= 0x10000 ? 2 : 1;
    }
    return units;
}

void appendUtf8(std::string& out, char32_t code)
{
    // Surrogates and values past the Unicode range have no valid UTF-8 form, so they are replaced
    // before encoding.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // The lead byte holds the high bits and each following byte six more: U+00E9 splits into 3
        // and 0x29, written as C3 A9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, since no character takes more UTF-16 units than it has UTF-8 bytes.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool malformed = false;
        char32_t code = decodeUtf8(text, i, malformed);
        if (code >= 0x10000) {
            // The offset's upper and lower ten bits form the pair: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // A high surrogate is combined only with a low one directly behind it; the extra step
        // below then skips that second unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, unit); // a lone surrogate becomes U+FFFD there
        }
    }
    return out;
}

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component)
{
    std::string joined;
    if (path.empty())
        joined = component;
    else if (component.empty())
        joined = path;
    else
        joined = std::string(path) + "/" + std::string(component);
    // Collapses slash runs across the whole joined text, not only at the seam: "a//" and "/b" give
    // "a/b".
    std::string out;
    for (char c : joined) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    return std::string(trimTrailingSlashes(out));
}

std::string lastPathComponent(std::string_view path)
{
    path = trimTrailingSlashes(path);
    if (path == "/")
        return "/";
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string pathExtension(std::string_view path)
{
    std::string name = lastPathComponent(path);
    // Searching the last component alone keeps dots in directory names out: "dir.d/file" has no
    // extension, and "a.tar.gz" has "gz".
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    return name.substr(dot + 1);
}

std::string stringByDeletingPathExtension(std::string_view path)
{
    path = trimTrailingSlashes(path);
    std::string extension = pathExtension(path);
    if (extension.empty()) {
        // "name." has an empty extension whose dot still goes.
        std::string name = lastPathComponent(path);
        // The size test keeps a component that is just "." intact.
        if (name.size() > 1 && name.back() == '.')
            return std::string(path.substr(0, path.size() - 1));
        return std::string(path);
    }
    // The trimmed path ends in the dot and extension, so both can be cut by length: "a/b.txt" has
    // 7 characters, less 3 and 1, leaving "a/b".
    return std::string(path.substr(0, path.size() - extension.size() - 1));
}

std::string stringByAppendingPathExtension(std::string_view path, std::string_view extension)
{
    path = trimTrailingSlashes(path);
    // An empty path and the root have no name to extend, so they come back unchanged.
    if (path.empty() || path == "/")
        return std::string(path);
    return std::string(path) + "." + std::string(extension);
}

std::string stringByDeletingLastPathComponent(std::string_view path)
{
    path = trimTrailingSlashes(path);
    if (path == "/")
        return "/";
    auto slash = path.rfind('/');
    // A bare name has no parent and gives "", whereas "/b" gives the root.
    if (slash == std::string_view::npos)
        return "";
    if (slash == 0)
        return "/";
    // Trimmed again because a doubled separator leaves a slash behind: "a//b" is first cut to "a/"
    // and then to "a".
    return std::string(trimTrailingSlashes(path.substr(0, slash)));
}

bool hasPrefix(std::string_view text, std::string_view prefix) { return !prefix.empty() && text.starts_with(prefix); }
bool hasSuffix(std::string_view text, std::string_view suffix) { return !suffix.empty() && text.ends_with(suffix); }

// Makes a single pass over the pattern and never rescans inserted arguments, so a "%@" inside an
// argument is copied as plain text.
std::string format(std::string_view pattern, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(pattern.size());
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        char n = pattern[i + 1];
        if (n == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (n == '@') {
            if (next < args.size())
                out += args[next];
            // Advances even when the arguments have run out, so each further "%@" also becomes
            // empty.
            ++next;
            ++i;
            continue;
        }
        // Positional form: %N$@ with N from 1.
        size_t j = i + 1;
        // The loop's bound keeps this from overflowing. A longer number leaves a digit where "$"
        // is expected, so the sequence stays literal.
        size_t position = 0;
        while (j < pattern.size() && isDigit(pattern[j]) && position < 100000)
            position = position * 10 + static_cast<size_t>(pattern[j++] - '0');
        // Positional placeholders leave the sequential counter alone: "%2$@ %@" with a and b gives
        // "b a".
        if (j > i + 1 && j + 1 < pattern.size() && pattern[j] == '$' && pattern[j + 1] == '@' && position >= 1) {
            if (position <= args.size())
                out += args[position - 1];
            i = j + 1;
            continue;
        }
        // Only the percent sign is copied here; the characters after it go through the loop as
        // usual, so "%d" comes out unchanged.
        out += c;
    }
    return out;
}

} // namespace qv
