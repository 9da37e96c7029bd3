#include "settings/OVTHexColor.h"

#include "platform/foundation/NSString.h"
#include "platform/graphics/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

// A whole UTF-8 character, so a multi-byte first character never leaves stray bytes for the number.
size_t leadingCharacterLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, text.size());
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return i;
    }
    return length;
}

int component255(double value)
{
    // Out-of-range components (extended colours) are clamped so the text always has two digits each.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, 0.0, 1.0) * 255.0);
}

} // namespace

std::shared_ptr<UIColor> colorFromHexString(std::string_view text)
{
    const uint64_t value = qv::strtoul(text.substr(leadingCharacterLength(text)), 16);
    return UIColor::colorWithRed(
        double((value >> 16) & 0xFF) / 255.0, double((value >> 8) & 0xFF) / 255.0, double(value & 0xFF) / 255.0, 1.0);
}

std::optional<std::string> hexStringFromColor(const std::shared_ptr<UIColor>& color)
{
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
    if (!color || !color->getRed(&red, &green, &blue, &alpha))
        return std::nullopt;
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", component255(red), component255(green), component255(blue));
    return std::string(text);
}

} // namespace qv
