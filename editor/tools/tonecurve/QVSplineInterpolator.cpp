/*
 * Splits the points into x and y lists, fits a spline to each over the point index, and evaluates
 * both at the same parameter to get a point on the curve.
 */
#include "editor/tools/tonecurve/QVSplineInterpolator.h"

#include "editor/tools/tonecurve/QVSplineCalculator.h"
#include "platform/imaging/CIVector.h"

std::shared_ptr<QVSplineInterpolator> QVSplineInterpolator::initWithPoints(
    const std::vector<std::shared_ptr<CIVector>>& points)
{
    auto interpolator = std::make_shared<QVSplineInterpolator>();
    interpolator->m_pointNum = int64_t(points.size());
    std::vector<double> xs, ys;
    xs.reserve(points.size());
    ys.reserve(points.size());
    for (const auto& point : points) {
        xs.push_back(point ? double(point->X()) : 0.0);
        ys.push_back(point ? double(point->Y()) : 0.0);
    }
    // With no points both calls return nullptr, which interpolatedPoint reads as 0.
    interpolator->m_splineX = QVSplineCalculator::initWithData(xs.data(), int64_t(xs.size()));
    interpolator->m_splineY = QVSplineCalculator::initWithData(ys.data(), int64_t(ys.size()));
    return interpolator;
}

std::shared_ptr<CIVector> QVSplineInterpolator::interpolatedPoint(CGFloat t) const
{
    // Written as a negation so that NaN, which fails every comparison, also ends up as 1.
    if (!(t < 1))
        t = 1;
    if (t < 0)
        t = 0;
    // Stretches 0..1 over the sample indices: with five points, t = 0.5 gives s = 2, exactly the
    // third point.
    const double s = double(t) * double(m_pointNum - 1);
    const double x = m_splineX ? m_splineX->getValue(s) : 0.0;
    const double y = m_splineY ? m_splineY->getValue(s) : 0.0;
    return CIVector::vectorWithX(CGFloat(x), CGFloat(y));
}
