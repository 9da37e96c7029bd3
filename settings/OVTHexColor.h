#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class UIColor;

namespace qv {

// "#RRGGBB" text to an opaque colour: the first character is skipped whatever it is and the rest read as one
// base-16 number the way strtoul reads it; no digits give black.
std::shared_ptr<UIColor> colorFromHexString(std::string_view text);
// The colour's red, green and blue as "#RRGGBB" with upper-case digits, each component times 255 and truncated;
// opacity is not written. Nothing for a null colour or one without RGB components (a pattern).
std::optional<std::string> hexStringFromColor(const std::shared_ptr<UIColor>& color);

} // namespace qv
