#include "platform/imaging/NaturalCubicSpline.h"

#include <algorithm>
#include <cmath>

namespace qv {

NaturalCubicSpline::NaturalCubicSpline(std::span<const double> samples)
    : m_a(samples.begin(), samples.end())
    , m_b(samples.size(), 0)
    , m_c(samples.size(), 0)
    , m_d(samples.size(), 0)
{
    const size_t n = samples.size();
    auto& a = m_a;
    auto& b = m_b;
    auto& c = m_c;
    auto& d = m_d;
    // The tridiagonal system c[i-1] + 4c[i] + c[i+1] = 3(a[i+1] - 2a[i] + a[i-1]) with c at both ends 0.
    for (size_t i = 1; i + 1 < n; ++i)
        c[i] = 3 * (a[i + 1] + (a[i - 1] - 2 * a[i]));
    std::vector<double> w(n, 0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double p = 4 - w[i - 1];
        c[i] = (c[i] - c[i - 1]) / p;
        w[i] = 1 / p;
    }
    for (size_t i = n >= 2 ? n - 2 : 0; i >= 1 && i + 1 < n; --i)
        c[i] = c[i] - c[i + 1] * w[i];
    for (size_t i = 0; i + 1 < n; ++i) {
        d[i] = (c[i + 1] - c[i]) / 3;
        b[i] = a[i + 1] - a[i] - c[i] - d[i];
    }
}

double NaturalCubicSpline::value(double t) const
{
    if (m_a.empty())
        return 0;
    // Pick the segment in floating point first: a huge or NaN t has no integer floor.
    const double last = double(m_a.size() >= 2 ? m_a.size() - 2 : 0);
    const double floored = std::floor(t);
    size_t j = 0;
    if (floored >= 0)
        j = size_t(std::min(floored, last));
    const double u = t - double(j);
    return m_a[j] + u * (m_b[j] + u * (m_c[j] + u * m_d[j]));
}

} // namespace qv
