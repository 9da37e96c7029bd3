#include "editor/tools/tonecurve/QVSplineCalculator.h"

#include <cmath>

std::shared_ptr<QVSplineCalculator> QVSplineCalculator::initWithData(const double* data, int64_t dataNum)
{
    if (dataNum < 1 || !data)
        return nullptr;
    auto spline = std::make_shared<QVSplineCalculator>();
    const size_t n = size_t(dataNum);
    spline->m_dataNum = dataNum;
    auto& a = spline->m_a;
    auto& b = spline->m_b;
    auto& c = spline->m_c;
    auto& d = spline->m_d;
    a.assign(data, data + n);
    b.assign(n, 0);
    c.assign(n, 0);
    d.assign(n, 0);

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
    return spline;
}

double QVSplineCalculator::getValue(double t) const
{
    if (m_dataNum < 1)
        return 0;
    // Pick the segment in floating point first: a huge or NaN t has no integer floor.
    const double last = double(m_dataNum >= 2 ? m_dataNum - 2 : 0);
    const double floored = std::floor(t);
    size_t j = 0;
    if (floored >= 0)
        j = size_t(std::min(floored, last));
    const double u = t - double(j);
    return m_a[j] + u * (m_b[j] + u * (m_c[j] + u * m_d[j]));
}
