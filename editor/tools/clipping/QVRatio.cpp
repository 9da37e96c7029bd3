/*
 * Orders two numbers into a long and a short side, then derives the ratio and title from them and
 * the orientation flag. Turning the ratio therefore changes only the flag.
 */
#include "editor/tools/clipping/QVRatio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double side(double value) { return std::isfinite(value) ? std::fabs(value) : 0; }

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

QVRatio::QVRatio(double value1, double value2)
    : m_longSide(std::max(side(value1), side(value2)))
    , m_shortSide(std::min(side(value1), side(value2)))
{
}

double QVRatio::ratio() const
{
    if (m_longSide == 0 || m_shortSide == 0)
        return 0;
    // Sides 4 and 3 give 0.75 in landscape and about 1.33 in portrait.
    return m_isLandscape ? m_shortSide / m_longSide : m_longSide / m_shortSide;
}

std::string QVRatio::description() const
{
    const std::string& format = m_titleFormat.empty() ? std::string(kDefaultTitleFormat) : m_titleFormat;
    const double values[2] = { m_isLandscape ? m_longSide : m_shortSide, m_isLandscape ? m_shortSide : m_longSide };
    std::string text;
    size_t used = 0;
    // Expanded by hand rather than passed to printf, so a stray placeholder cannot read a missing
    // argument. A third "%g" is copied as text.
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 'g' && used < 2) {
                text += number(values[used++]);
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}
