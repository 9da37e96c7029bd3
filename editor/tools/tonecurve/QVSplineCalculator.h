#pragma once

#include "platform/imaging/NaturalCubicSpline.h"
#include "platform/runtime/NSObject.h"

#include <cstdint>
#include <memory>
#include <vector>

// A natural cubic spline over equally spaced samples: sample k sits at parameter k, and the second derivative is
// zero at both ends. Segment j is a[j] + b[j]u + c[j]u^2 + d[j]u^3 with u = t - j. Immutable once built.
class QVSplineCalculator : public NSObject {
    QV_OBJECT(QVSplineCalculator, NSObject)
public:
    QVSplineCalculator() = default;

    // nullptr for fewer than one sample (or no data). The samples are only read here.
    static std::shared_ptr<QVSplineCalculator> initWithData(const double* data, int64_t dataNum);

    // Any t; outside 0..n-1 the first or last segment's cubic carries on. A t that is not a number answers NaN.
    double getValue(double t) const;

    int64_t dataNum() const { return m_dataNum; }
    const std::vector<double>& a() const { return m_spline.a(); }
    const std::vector<double>& b() const { return m_spline.b(); }
    const std::vector<double>& c() const { return m_spline.c(); }
    const std::vector<double>& d() const { return m_spline.d(); }

private:
    int64_t m_dataNum { 0 };
    // The platform's tone curve filter uses the same spline, so the photo follows the curve drawn on screen.
    qv::NaturalCubicSpline m_spline { {} };
};
