#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The string behaviour the device's NSString had, over UTF-8 std::string.
namespace qv {

// Leading whitespace, an optional sign, decimal digits with an optional fraction and exponent; parsing stops at the
// first character that does not fit and the digits so far count. 0 when there are none. Out-of-range results
// saturate to +-infinity (float) or the integer limits.
float floatValue(std::string_view text);
double doubleValue(std::string_view text);
// Like floatValue but whole numbers only: "12.9" is 12. Saturates at the type's limits.
int intValue(std::string_view text);
long long longLongValue(std::string_view text);
// Leading whitespace, optional sign and zeros, then YES for one of "YyTt" or a digit 1-9; NO otherwise
// ("YES", "true", "1", "0010", "-5" are YES; "NO", "0", "", "x" are NO).
bool boolValue(std::string_view text);

// C strtoul on the bytes: optional whitespace and sign, for base 16 an optional "0x"/"0X", digits up to the first
// one that does not fit the base. No digits gives 0; overflow gives all ones; a minus sign negates modulo 2^64.
// Bases 2 to 36; 0 picks 8, 10 or 16 from the prefix as C does. Any other base gives 0.
uint64_t strtoul(std::string_view text, int base = 16);

// The length in UTF-16 code units, as the device counted characters. A malformed byte counts as one unit.
size_t utf16Length(std::string_view text);
// UTF-8 to UTF-16 and back; malformed input becomes U+FFFD, never an error.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

// Path helpers with the device's semantics: "/" separates, trailing slashes are ignored, "//" collapses.
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);
std::string lastPathComponent(std::string_view path);
// A leading dot is part of the name, not an extension: ".hidden" has none.
std::string pathExtension(std::string_view path);
std::string stringByDeletingPathExtension(std::string_view path);
std::string stringByAppendingPathExtension(std::string_view path, std::string_view extension);
std::string stringByDeletingLastPathComponent(std::string_view path);

// An empty prefix or suffix never matches, as on the device.
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);

// The safe formatter for texts from bundles and settings: "%@" takes the next argument, "%N$@" the Nth (from 1),
// "%%" is a percent sign. Nothing else is interpreted: any other "%" sequence stays as it is. A placeholder with no
// argument becomes empty.
std::string format(std::string_view pattern, const std::vector<std::string>& args);

} // namespace qv
