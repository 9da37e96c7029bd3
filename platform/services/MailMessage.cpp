/*
 * Formats a mail as message text and decides which addresses may appear in it. text() gives
 * nothing unless the sender and every recipient pass isValidAddress(); then it joins the headers,
 * a blank line and the body. Checked addresses go into the headers as they are, while the subject
 * and the sender's name pass through flattened() first and then stay plain, get quoted or become
 * encoded words. The body goes through quotedPrintable(), which also turns its line ends into
 * CRLF.
 */
#include "platform/services/MailMessage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <string_view>

namespace {

// A multiple of three, so a full word needs no padding: 45 bytes make 60 base64 digits, and with
// the 12 characters around them 72, within the 75 that RFC 2047 allows an encoded word.
constexpr size_t kEncodedWordBytes = 45;
constexpr size_t kQuotedPrintableLine = 76;
constexpr size_t kPlainHeaderValue = 900;

bool isAtext(unsigned char c)
{
    return std::isalnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~").find(char(c)) != std::string_view::npos;
}

// Control characters (line breaks above all) become spaces: a value stays one header.
std::string flattened(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        out.push_back(c < 0x20 || c == 0x7F ? ' ' : char(c));
    return out;
}

bool isPlainASCII(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}

// Three bytes become four digits, and a short last group is filled up with "=": "Ma" gives "TWE=".
// The casts through uint8_t keep bytes above 0x7F from being sign-extended over the rest of the
// group.
std::string base64(std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            group |= uint8_t(bytes[i + 2]);
        out.push_back(kDigits[(group >> 18) & 63]);
        out.push_back(kDigits[(group >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? kDigits[group & 63] : '=');
    }
    return out;
}

// Encoded words of at most kEncodedWordBytes bytes each, never splitting a UTF-8 character, folded onto
// continuation lines.
std::string encodedWords(const std::string& text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = std::min(text.size(), at + kEncodedWordBytes);
        // Backs up while the cut would fall in front of a UTF-8 continuation byte: if a two-byte
        // character occupies bytes 44 and 45, the cut moves from 45 to 44. Stopping at one byte
        // past the start guarantees progress even on malformed text.
        while (end < text.size() && end > at + 1 && (uint8_t(text[end]) & 0xC0) == 0x80)
            --end;
        if (!out.empty())
            out += "\r\n ";
        out += "=?utf-8?B?" + base64(std::string_view(text).substr(at, end - at)) + "?=";
        at = end;
    }
    return out;
}

// Flattening comes first, so a tab or line break alone does not cause encoding; text outside ASCII
// or longer than 900 bytes does.
std::string unstructured(const std::string& value)
{
    std::string flat = flattened(value);
    if (isPlainASCII(flat) && flat.size() <= kPlainHeaderValue)
        return flat;
    return encodedWords(flat);
}

// An empty or blank name yields the bare address. In a quoted name, quotes and backslashes get a
// backslash in front, since a bare quote would end the name early.
std::string mailbox(const std::string& name, const std::string& address)
{
    const std::string flat = flattened(name);
    if (flat.find_first_not_of(' ') == std::string::npos)
        return address;
    if (!isPlainASCII(flat) || flat.size() > 200)
        return encodedWords(flat) + " <" + address + ">";
    std::string quoted = "\"";
    for (char c : flat) {
        if (c == '"' || c == '\\')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\" <" + address + ">";
}

std::string dateHeader(double seconds)
{
    static constexpr const char* kDays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static constexpr const char* kMonths[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // A date that is not finite falls back to 0, which prints as Thu, 01 Jan 1970 00:00:00 +0000.
    const std::time_t time = std::isfinite(seconds) ? std::time_t(seconds) : 0;
    std::tm utc {};
    gmtime_r(&time, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday % 7], utc.tm_mday,
        kMonths[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string quotedPrintable(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    size_t lineStart = 0;
    // The comparison includes the end of the text, so an empty body, or the empty piece after a
    // final line break, still makes one pass; the break below then ends the loop.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
        // The CR of a CRLF is dropped because CRLF is written back below; kept, it would appear as
        // "=0D".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t column = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const auto c = uint8_t(line[i]);
            const bool last = i + 1 == line.size();
            // An escape is built as one token, so a soft break cannot cut it: at column 73 its
            // three characters would reach 76, past the 75 left beside the "=", and it moves to
            // the next line. White space ending a line is escaped too, so "a " becomes "a=20".
            std::string token;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                token.push_back(char(c));
            else
                token = { '=', kHex[c >> 4], kHex[c & 15] };
            // A soft break keeps every line within the limit, the "=" included.
            if (column + token.size() > kQuotedPrintableLine - 1) {
                out += "=\r\n";
                column = 0;
            }
            out += token;
            column += token.size();
        }
        if (lineEnd == text.size())
            break;
        out += "\r\n";
        lineStart = lineEnd + 1;
    }
    return out;
}

std::string randomID()
{
    std::random_device device;
    char text[40];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return text;
}

} // namespace

// Splitting at the last "@" still rejects a second one, because the local part may hold only
// isAtext() characters and dots. The domain needs no dot, so "a@b" passes.
bool MailMessage::isValidAddress(const std::string& address)
{
    const size_t at = address.rfind('@');
    if (address.size() > 254 || at == std::string::npos || at == 0 || at + 1 == address.size())
        return false;
    const std::string local = address.substr(0, at), domain = address.substr(at + 1);
    if (local.size() > 64 || local.front() == '.' || local.back() == '.' || local.find("..") != std::string::npos
        || !std::all_of(local.begin(), local.end(), [](unsigned char c) { return isAtext(c) || c == '.'; }))
        return false;
    if (domain.front() == '.' || domain.back() == '.' || domain.front() == '-' || domain.find("..") != std::string::npos
        || !std::all_of(
            domain.begin(), domain.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; }))
        return false;
    return true;
}

std::optional<std::string> MailMessage::text() const
{
    if (toAddresses.empty() || !isValidAddress(fromAddress)
        || !std::all_of(toAddresses.begin(), toAddresses.end(), isValidAddress))
        return std::nullopt;
    std::string to;
    for (const auto& address : toAddresses)
        to += (to.empty() ? "" : ",\r\n ") + address;
    // A given messageID is used only if it has the form of an address, which keeps line breaks and
    // angle brackets out of the header. Otherwise one is made from the rounded date, random digits
    // and the sender's domain.
    const std::string id = messageID.empty() || !isValidAddress(messageID)
        ? std::to_string(std::llround(std::isfinite(date) ? date : 0)) + "." + randomID() + "@"
            + fromAddress.substr(fromAddress.rfind('@') + 1)
        : messageID;
    std::string message;
    message += "From: " + mailbox(fromName, fromAddress) + "\r\n";
    message += "To: " + to + "\r\n";
    message += "Subject: " + unstructured(subject) + "\r\n";
    message += "Date: " + dateHeader(date) + "\r\n";
    message += "Message-ID: <" + id + ">\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=utf-8\r\n";
    message += "Content-Transfer-Encoding: quoted-printable\r\n";
    message += "\r\n";
    message += quotedPrintable(body);
    message += "\r\n";
    return message;
}
