/*
 * Turns the OVT_MORE_COLORS table into one function per colour and a list of name and function
 * pairs, and makes opaque random colours. Both expansions read the same table, so a colour added
 * there appears in each.
 */
#include "settings/UIColor+MoreColors.h"

#include "platform/graphics/UIColor.h"

#include <cstdlib>

namespace MoreColors {

namespace {
std::shared_ptr<UIColor> make(int red, int green, int blue)
{
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1.0);
}
} // namespace

// The function-local static builds the colour on the first call and hands out the same shared
// object afterwards.
#define OVT_DEFINE_MORE_COLOR(name, red, green, blue)                                                                  \
    std::shared_ptr<UIColor> name()                                                                                    \
    {                                                                                                                  \
        static const std::shared_ptr<UIColor> color = make(red, green, blue);                                          \
        return color;                                                                                                  \
    }
OVT_MORE_COLORS(OVT_DEFINE_MORE_COLOR)
#undef OVT_DEFINE_MORE_COLOR

std::shared_ptr<UIColor> randomColor()
{
    // This is the top of the range of random(), so each quotient lies between 0 and 1 inclusive.
    constexpr double kMaximum = 2147483647.0;
    const double red = static_cast<double>(::random()) / kMaximum;
    const double green = static_cast<double>(::random()) / kMaximum;
    const double blue = static_cast<double>(::random()) / kMaximum;
    return UIColor::colorWithRed(red, green, blue, 1.0);
}

const std::vector<NamedColor>& namedColors()
{
// The name is used twice, as the text of the entry and as the address of the function defined
// above.
#define OVT_LIST_MORE_COLOR(name, red, green, blue) NamedColor { #name, &name },
    static const std::vector<NamedColor> list { OVT_MORE_COLORS(OVT_LIST_MORE_COLOR) };
#undef OVT_LIST_MORE_COLOR
    return list;
}

} // namespace MoreColors
