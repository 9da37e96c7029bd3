// The natural spline behind the on-screen tone curve, and the parametric curve through the curve's points.

#include "editor/tools/tonecurve/QVSplineCalculator.h"
#include "editor/tools/tonecurve/QVSplineInterpolator.h"
#include "platform/imaging/CIVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sample k sits at parameter k. An empty list passes a count of 0 and so gives null.
std::shared_ptr<QVSplineCalculator> spline(const std::vector<double>& samples)
{
    return QVSplineCalculator::initWithData(samples.data(), int64_t(samples.size()));
}

TEST(ToneCurveSpline, HumpHasTheNaturalSplineCoefficients)
{
    // On segment i, with u = t - i, the value is a + b*u + c*u^2 + d*u^3. A natural spline has no
    // curvature at its ends, so c0 = c2 = 0, and the middle follows from 4*c1 = 3*(0 - 2*1 + 0) =
    // -6, so c1 = -1.5. Then b0 = 1 - c1/3 = 1.5 and d0 = c1/3 = -0.5.
    auto hump = spline({ 0, 1, 0 });
    ASSERT_TRUE(hump);
    EXPECT_EQ(hump->a(), (std::vector<double> { 0, 1, 0 }));
    // Three samples make two segments, so the last entry of b, c and d belongs to no segment and
    // stays 0.
    EXPECT_EQ(hump->b(), (std::vector<double> { 1.5, 0, 0 }));
    EXPECT_EQ(hump->c(), (std::vector<double> { 0, -1.5, 0 }));
    EXPECT_EQ(hump->d(), (std::vector<double> { -0.5, 0.5, 0 }));
}

TEST(ToneCurveSpline, Values)
{
    struct Case {
        std::vector<double> samples;
        double t;
        double expected;
    };
    // Traced for the first two rows: 1.5*0.5 - 0.5*0.125 = 0.6875 on segment 0, and 1 - 1.5*0.25 +
    // 0.5*0.125 = 0.6875 on segment 1. Two samples give a straight line that runs on past both
    // ends, while one sample gives a constant.
    const Case cases[] = {
        { { 0, 1, 0 }, 0.5, 0.6875 },
        { { 0, 1, 0 }, 1.5, 0.6875 },
        { { 0, 1, 0 }, 1, 1 },
        { { 0, 1, 0 }, 2, 0 },
        // Outside the samples the end segments' cubics carry on: 1.5u - 0.5u^3 at u = -1, and the last segment
        // (1 - 1.5u^2 + 0.5u^3) at u = 2.
        { { 0, 1, 0 }, -1, -1 },
        { { 0, 1, 0 }, 3, -1 },
        { { 0, 0.25, 0.5, 0.75, 1 }, 2.6, 0.65 },
        { { 0, 1 }, 0.3, 0.3 },
        { { 0, 1 }, 2, 2 },
        { { 0, 1 }, -1, -1 },
        { { 0.4 }, -5, 0.4 },
        { { 0.4 }, 0, 0.4 },
        { { 0.4 }, 7.5, 0.4 },
        { { 3, -2, 5, 1 }, 3, 1 },
    };
    for (const auto& c : cases) {
        auto s = spline(c.samples);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->getValue(c.t), c.expected, 1e-12) << "t = " << c.t << " over " << c.samples.size();
    }
}

TEST(ToneCurveSpline, StraightSamplesGiveAStraightLine)
{
    auto line = spline({ 0, 0.25, 0.5, 0.75, 1 });
    ASSERT_TRUE(line);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(line->c()[i], 0, 1e-15);
        EXPECT_NEAR(line->d()[i], 0, 1e-15);
        // The slope is the step between samples, 0.25, on the four segments; the fifth entry
        // starts none.
        EXPECT_NEAR(line->b()[i], i < 4 ? 0.25 : 0, 1e-15);
    }
}

TEST(ToneCurveSpline, PassesThroughEverySampleOfAnIrregularSet)
{
    const std::vector<double> samples { 0.1, 0.9, -0.3, 0.4, 0.4, 2 };
    auto s = spline(samples);
    for (size_t k = 0; k < samples.size(); ++k)
        EXPECT_NEAR(s->getValue(double(k)), samples[k], 1e-12) << k;
}

TEST(ToneCurveSpline, NoSamplesNoCalculator)
{
    // A valid address, so the first two nulls come from the count alone; the third call has a good
    // count but no data.
    const double one = 1;
    EXPECT_FALSE(QVSplineCalculator::initWithData(&one, 0));
    EXPECT_FALSE(QVSplineCalculator::initWithData(&one, -3));
    EXPECT_FALSE(QVSplineCalculator::initWithData(nullptr, 4));
}

TEST(ToneCurveSpline, ParametersWithoutAnIntegerFloorDoNotBreakIt)
{
    // Not a number, infinite or beyond any integer: the segment is picked in floating point, so no undefined
    // conversion happens (the sanitiser build checks that).
    auto s = spline({ 0, 1, 0 });
    EXPECT_TRUE(std::isnan(s->getValue(kNaN)));
    EXPECT_FALSE(std::isnan(s->getValue(-1e300)));
    // Cubing 1e300 overflows to infinity, which passes. Adding -1.5u^2 and 0.5u^3 after each had
    // overflowed would give not a number, so the order of evaluation matters.
    EXPECT_FALSE(std::isnan(s->getValue(1e300)));
}

std::vector<std::shared_ptr<CIVector>> diagonal()
{
    std::vector<std::shared_ptr<CIVector>> points;
    for (double v : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        points.push_back(CIVector::vectorWithX(v, v));
    return points;
}

TEST(ToneCurveSpline, DiagonalPointsGiveTheDiagonal)
{
    auto curve = QVSplineInterpolator::initWithPoints(diagonal());
    for (double t : { 0.0, 0.1, 0.37, 0.5, 0.92, 1.0 }) {
        auto p = curve->interpolatedPoint(t);
        EXPECT_NEAR(p->X(), t, 1e-12);
        EXPECT_NEAR(p->Y(), t, 1e-12);
    }
}

TEST(ToneCurveSpline, ParametersOutsideTheCurveStopAtItsEnds)
{
    std::vector<std::shared_ptr<CIVector>> points { CIVector::vectorWithX(0.1, 0.2), CIVector::vectorWithX(0.5, 0.9),
        CIVector::vectorWithX(0.8, 0.3) };
    // Three points put t = 0.5 exactly on the middle one, although its x is 0.5 only by choice: t
    // is spread over the points' indices, not over x. Not a number ends at the last point, like
    // any t past 1.
    auto curve = QVSplineInterpolator::initWithPoints(points);
    struct Case {
        double t;
        CGPoint expected;
    };
    const Case cases[] = {
        { -0.5, { 0.1, 0.2 } },
        { 0, { 0.1, 0.2 } },
        { 0.5, { 0.5, 0.9 } },
        { 1, { 0.8, 0.3 } },
        { 4, { 0.8, 0.3 } },
        { kNaN, { 0.8, 0.3 } },
        { std::numeric_limits<double>::infinity(), { 0.8, 0.3 } },
        { -std::numeric_limits<double>::infinity(), { 0.1, 0.2 } },
    };
    for (const auto& c : cases) {
        auto p = curve->interpolatedPoint(c.t);
        EXPECT_NEAR(p->X(), c.expected.x, 1e-12) << c.t;
        EXPECT_NEAR(p->Y(), c.expected.y, 1e-12) << c.t;
    }
}

TEST(ToneCurveSpline, CurveMayBendBackOnItself)
{
    // x goes right then back left: the parametric curve follows, as a function y(x) could not.
    std::vector<std::shared_ptr<CIVector>> points { CIVector::vectorWithX(0, 0), CIVector::vectorWithX(1, 0.5),
        CIVector::vectorWithX(0, 1) };
    auto curve = QVSplineInterpolator::initWithPoints(points);
    EXPECT_NEAR(curve->interpolatedPoint(0.5)->X(), 1, 1e-12);
    // With t scaled to 0..2 the x values are the hump spline's: about 0.296 at 0.9 against 0.944
    // at 0.6.
    EXPECT_LT(curve->interpolatedPoint(0.9)->X(), curve->interpolatedPoint(0.6)->X());
}

TEST(ToneCurveSpline, FewPoints)
{
    auto none = QVSplineInterpolator::initWithPoints({});
    // Without points there is no spline to ask, and the curve answers (0, 0) for any of these
    // parameters.
    EXPECT_FALSE(none->splineX());
    for (double t : { 0.0, 0.5, 1.0 }) {
        auto p = none->interpolatedPoint(t);
        EXPECT_EQ(p->X(), 0);
        EXPECT_EQ(p->Y(), 0);
    }
    auto single = QVSplineInterpolator::initWithPoints({ CIVector::vectorWithX(0.3, 0.7) });
    auto p = single->interpolatedPoint(0.6);
    EXPECT_DOUBLE_EQ(p->X(), 0.3);
    EXPECT_DOUBLE_EQ(p->Y(), 0.7);
    // A null entry keeps its place and counts as (0, 0), so halfway to (1, 1) is 0.5; dropping it
    // would leave a single point and give 1.
    auto withNull = QVSplineInterpolator::initWithPoints({ nullptr, CIVector::vectorWithX(1, 1) });
    EXPECT_DOUBLE_EQ(withNull->interpolatedPoint(0.5)->X(), 0.5);
}

} // namespace
