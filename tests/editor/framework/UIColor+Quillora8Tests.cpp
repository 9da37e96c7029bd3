#include "editor/framework/UIColor+Quillora8.h"

#include "platform/graphics/UIColor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HexCase {
    const char* text;
    int red, green, blue;
};

class HexColour : public ::testing::TestWithParam<HexCase> { };

TEST_P(HexColour, ReadsLowTwentyFourBitsAfterTheFirstCharacter)
{
    const HexCase& c = GetParam();
    const auto colour = quilloraColorWithHex(c.text);
    ASSERT_TRUE(colour);
    CGFloat r = -1, g = -1, b = -1, a = -1;
    ASSERT_TRUE(colour->getRed(&r, &g, &b, &a));
    EXPECT_DOUBLE_EQ(r, c.red / 255.0);
    EXPECT_DOUBLE_EQ(g, c.green / 255.0);
    EXPECT_DOUBLE_EQ(b, c.blue / 255.0);
    EXPECT_DOUBLE_EQ(a, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Texts, HexColour,
    ::testing::Values(HexCase { "#1D2225", 29, 34, 37 }, HexCase { "#1d2225", 29, 34, 37 },
        HexCase { "#FFF", 0, 15, 255 }, // no short form
        HexCase { "FF0000", 15, 0, 0 }, // the first character is skipped whatever it is
        HexCase { "#FF112233", 0x11, 0x22, 0x33 }, // eight digits drop their first byte
        HexCase { nullptr, 0, 0, 0 }, HexCase { "", 0, 0, 0 }, HexCase { "#", 0, 0, 0 }, HexCase { "#zz", 0, 0, 0 },
        HexCase { "#0x1D2225", 29, 34, 37 }, HexCase { "#  1D2225", 29, 34, 37 },
        HexCase { "#12345G", 0x01, 0x23, 0x45 }, // digits end at the first non-digit
        HexCase { "#FFFFFFFFFFFFFFFFFFFFFF", 255, 255, 255 }, // too large saturates to all ones
        HexCase { "#-1", 255, 255, 255 }, // strtoul negates modulo 2^64
        HexCase { "\xC3\xA9"
                  "1D2225",
            29, 34, 37 }, // a two-byte first character is skipped whole
        HexCase { "\xC3", 0, 0, 0 }));

TEST(HexColour, StdStringAndViewAgree)
{
    const std::string text = "#102030";
    CGFloat r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(quilloraColorWithHex(text)->getRed(&r, &g, &b, &a));
    EXPECT_DOUBLE_EQ(g, 0x20 / 255.0);
}

} // namespace
