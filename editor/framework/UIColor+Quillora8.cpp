/*
 * Turns colour text into an opaque colour by dropping its first character and reading the rest as
 * hexadecimal.
 */
#include "editor/framework/UIColor+Quillora8.h"

#include "platform/foundation/NSString.h"
#include "platform/graphics/UIColor.h"

namespace {

// Bytes of the first UTF-8 character; a stray continuation or truncated sequence counts as one byte.
size_t firstCharacterLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > text.size())
        return text.size();
    // A lead byte without its continuation bytes is dropped alone, so the character after it is
    // still read as a digit.
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

} // namespace

std::shared_ptr<UIColor> quilloraColorWithHex(std::string_view hex)
{
    // The skipped length never exceeds the text, so substr cannot throw. "#1D2225" gives 0x1D2225:
    // red 29, green 34, blue 37.
    const uint64_t value = qv::strtoul(hex.substr(firstCharacterLength(hex)), 16);
    return UIColor::colorWithRed(
        double((value >> 16) & 0xFF) / 255.0, double((value >> 8) & 0xFF) / 255.0, double(value & 0xFF) / 255.0, 1.0);
}

std::shared_ptr<UIColor> quilloraColorWithHex(const char* hex)
{
    return quilloraColorWithHex(hex ? std::string_view(hex) : std::string_view());
}
