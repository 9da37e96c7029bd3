/*
 * Runs a table of texts through the hex colour reader and compares the red, green, blue and alpha
 * that come back. The rows cover lengths other than six digits, stray characters, overflow, null
 * and a first character of more than one byte. A separate test passes a std::string instead of a C
 * string.
 */
#include "editor/framework/UIColor+Quillora8.h"

#include "platform/graphics/UIColor.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct HexCase {
    const char* name;
    const char* text;
    int red, green, blue;
};

// Called by the test framework to show a failing case. Null is handled apart because a std::string
// must not be built from a null pointer.
void PrintTo(const HexCase& c, std::ostream* out) { *out << (c.text ? "\"" + std::string(c.text) + "\"" : "null"); }

class HexColour : public ::testing::TestWithParam<HexCase> { };

TEST_P(HexColour, ReadsLowTwentyFourBitsAfterTheFirstCharacter)
{
    const HexCase& c = GetParam();
    const auto colour = quilloraColorWithHex(c.text);
    ASSERT_TRUE(colour);
    // The start value of -1 lies outside the expected range, so a component that was not written
    // cannot pass as 0 or 1.
    CGFloat r = -1, g = -1, b = -1, a = -1;
    ASSERT_TRUE(colour->getRed(&r, &g, &b, &a));
    EXPECT_DOUBLE_EQ(r, c.red / 255.0);
    EXPECT_DOUBLE_EQ(g, c.green / 255.0);
    EXPECT_DOUBLE_EQ(b, c.blue / 255.0);
    EXPECT_DOUBLE_EQ(a, 1.0);
}

// "#FFF" is read as the number 0x000FFF, which gives 0, 15, 255, and "FF0000" loses its first F
// and becomes 0x0F0000. The two-byte character is a literal of its own because a hex escape would
// otherwise swallow the digits after it.
INSTANTIATE_TEST_SUITE_P(Texts, HexColour,
    ::testing::Values(HexCase { "upperCase", "#1D2225", 29, 34, 37 }, HexCase { "lowerCase", "#1d2225", 29, 34, 37 },
        HexCase { "threeDigitsHaveNoShortForm", "#FFF", 0, 15, 255 },
        HexCase { "firstCharacterSkippedWhateverItIs", "FF0000", 15, 0, 0 },
        HexCase { "eightDigitsDropTheirFirstByte", "#FF112233", 0x11, 0x22, 0x33 },
        HexCase { "null", nullptr, 0, 0, 0 }, HexCase { "empty", "", 0, 0, 0 }, HexCase { "hashAlone", "#", 0, 0, 0 },
        HexCase { "noDigits", "#zz", 0, 0, 0 }, HexCase { "hexPrefix", "#0x1D2225", 29, 34, 37 },
        HexCase { "leadingSpaces", "#  1D2225", 29, 34, 37 },
        HexCase { "digitsEndAtTheFirstNonDigit", "#12345G", 0x01, 0x23, 0x45 },
        HexCase { "tooLargeSaturatesToAllOnes", "#FFFFFFFFFFFFFFFFFFFFFF", 255, 255, 255 },
        HexCase { "negativeWrapsModulo2To64", "#-1", 255, 255, 255 }, // as strtoul does
        HexCase { "twoByteFirstCharacterSkippedWhole",
            "\xC3\xA9"
            "1D2225",
            29, 34, 37 },
        HexCase { "truncatedFirstCharacter", "\xC3", 0, 0, 0 }),
    CaseName());

TEST(HexColour, StdStringAndViewAgree)
{
    const std::string text = "#102030";
    CGFloat r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(quilloraColorWithHex(text)->getRed(&r, &g, &b, &a));
    EXPECT_DOUBLE_EQ(g, 0x20 / 255.0);
}

} // namespace
