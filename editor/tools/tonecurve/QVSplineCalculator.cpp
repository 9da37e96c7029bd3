/*
 * Builds the spline from raw samples and evaluates it; the count is checked first because a
 * negative one would become a huge size in the cast.
 */
#include "editor/tools/tonecurve/QVSplineCalculator.h"

std::shared_ptr<QVSplineCalculator> QVSplineCalculator::initWithData(const double* data, int64_t dataNum)
{
    if (dataNum < 1 || !data)
        return nullptr;
    auto spline = std::make_shared<QVSplineCalculator>();
    spline->m_dataNum = dataNum;
    spline->m_spline = qv::NaturalCubicSpline({ data, size_t(dataNum) });
    return spline;
}

double QVSplineCalculator::getValue(double t) const { return m_spline.value(t); }
