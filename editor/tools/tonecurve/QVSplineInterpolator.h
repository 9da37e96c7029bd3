#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class CIVector;
class QVSplineCalculator;

// A parametric curve through ordered 2-D points: one natural spline for x and one for y, both over the point
// index, so the curve may bend back on itself. Immutable once built.
class QVSplineInterpolator : public NSObject {
    QV_OBJECT(QVSplineInterpolator, NSObject)
public:
    QVSplineInterpolator() = default;

    // Null entries count as (0, 0).
    static std::shared_ptr<QVSplineInterpolator> initWithPoints(const std::vector<std::shared_ptr<CIVector>>& points);

    // t = 0 gives the first point, t = 1 the last; t is clamped to 0..1 and NaN reads as 1. With no points, (0, 0).
    std::shared_ptr<CIVector> interpolatedPoint(CGFloat t) const;

    int64_t pointNum() const { return m_pointNum; }
    const std::shared_ptr<QVSplineCalculator>& splineX() const { return m_splineX; }
    const std::shared_ptr<QVSplineCalculator>& splineY() const { return m_splineY; }

private:
    int64_t m_pointNum { 0 };
    std::shared_ptr<QVSplineCalculator> m_splineX;
    std::shared_ptr<QVSplineCalculator> m_splineY;
};
