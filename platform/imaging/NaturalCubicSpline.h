#pragma once

#include <span>
#include <vector>

namespace qv {

// A natural cubic spline over equally spaced samples: sample k sits at parameter k, the spline passes through every
// sample and its second derivative is zero at both ends. Segment j covers j..j+1 and is
// a[j] + b[j]u + c[j]u^2 + d[j]u^3 with u = t - j. The tone curve filter runs its curve through two of these, so a
// curve drawn with the same spline is the one the photo follows.
class NaturalCubicSpline {
public:
    // No samples give an empty spline.
    explicit NaturalCubicSpline(std::span<const double> samples);

    bool empty() const { return m_a.empty(); }
    size_t size() const { return m_a.size(); }
    // Any t; outside 0..n-1 the first or last segment's cubic carries on. Empty: 0; a t that is not a number: NaN.
    double value(double t) const;

    const std::vector<double>& a() const { return m_a; }
    const std::vector<double>& b() const { return m_b; }
    const std::vector<double>& c() const { return m_c; }
    const std::vector<double>& d() const { return m_d; }

private:
    std::vector<double> m_a;
    std::vector<double> m_b;
    std::vector<double> m_c;
    std::vector<double> m_d;
};

} // namespace qv
