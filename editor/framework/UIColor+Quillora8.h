#pragma once

#include <memory>
#include <string_view>

class UIColor;

// The colour of a preferences colour text ("#1D2225"): the first character is skipped whatever it is, the rest
// read as a hexadecimal number the way strtoul does, and its low 24 bits taken as red, green and blue; alpha is
// 1. Never fails: empty text, a lone "#" or text without digits is opaque black. "#FFF" is not a short form
// (it reads 0x000FFF).
std::shared_ptr<UIColor> quilloraColorWithHex(std::string_view hex);
// A null text (an absent preference) is opaque black.
std::shared_ptr<UIColor> quilloraColorWithHex(const char* hex);
