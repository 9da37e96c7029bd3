/*
 * Makes test names from labels byte by byte: "a b-1" becomes "a_b_1".
 */
#include "support/CaseName.h"

#include <cctype>

std::string testCaseName(std::string_view label)
{
    std::string name;
    // Unsigned, because std::isalnum is undefined for negative values other than EOF.
    for (unsigned char c : label)
        name += std::isalnum(c) ? char(c) : '_';
    return name.empty() ? "_" : name;
}
