/*
 * Maps elapsed time to eased progress along a cubic curve whose two inner control points come from
 * the caller or a preset name, by solving the x curve for time and reading y there.
 */
#include "platform/uikit/CAMediaTimingFunction.h"

#include <algorithm>
#include <cmath>

// Only the x values are clamped; y may leave 0..1, so progress can overshoot between the ends.
CAMediaTimingFunction::CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    : m_c1x(std::clamp(c1x, 0.0, 1.0))
    , m_c1y(c1y)
    , m_c2x(std::clamp(c2x, 0.0, 1.0))
    , m_c2y(c2y)
{
}

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(const std::string& name)
{
    if (name == kCAMediaTimingFunctionEaseIn)
        return std::make_shared<CAMediaTimingFunction>(0.42, 0, 1, 1);
    if (name == kCAMediaTimingFunctionEaseOut)
        return std::make_shared<CAMediaTimingFunction>(0, 0, 0.58, 1);
    if (name == kCAMediaTimingFunctionEaseInEaseOut)
        return std::make_shared<CAMediaTimingFunction>(0.42, 0, 0.58, 1);
    if (name == kCAMediaTimingFunctionDefault)
        return std::make_shared<CAMediaTimingFunction>(0.25, 0.1, 0.25, 1);
    return std::make_shared<CAMediaTimingFunction>(0, 0, 1, 1);
}

double CAMediaTimingFunction::evaluate(double t) const
{
    // Written as a negation so that NaN also gives 0.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    auto bezier = [](double p1, double p2, double s) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    // The x curve is monotonic (control x within 0..1): bisect for the parameter.
    double lo = 0, hi = 1, s = t;
    // Each pass halves the interval, so 40 passes leave s within about 1e-12.
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (bezier(m_c1x, m_c2x, s) < t)
            lo = s;
        else
            hi = s;
    }
    return bezier(m_c1y, m_c2y, s);
}
