#pragma once

#include "editor/tools/tonecurve/QVToneCurveGridDelegate.h"
#include "platform/uikit/UIView.h"

#include <array>
#include <memory>
#include <vector>

class CIVector;
class QVControlPoint;
class UIColor;
class UIGestureRecognizer;

// The curve editor: a 4 x 4 grid with the spline through five draggable points. The points live in the curve
// view's superview, above it, so they can be grabbed half outside the grid.
class QVToneCurveView : public UIView {
    QV_OBJECT(QVToneCurveView, UIView)
public:
    static constexpr size_t kPointCount = 5;
    // The least gap between neighbouring x values, which keeps them in order.
    static constexpr CGFloat kMinimumGap = 0.05;
    static constexpr CGFloat kPointSize = 30;
    static constexpr int kCurveSamples = 100;

    QVToneCurveView() = default;

    // Adds itself to `superview`, makes the five points and puts them on the diagonal.
    static std::shared_ptr<QVToneCurveView> initWithSuperview(const std::shared_ptr<UIView>& superview, CGRect frame);

    // One new point over this view's current frame, dragged through panControlPoint, above this view.
    std::shared_ptr<QVControlPoint> controlPoint();
    // Back to the diagonal; redraws and reports.
    void resetPoints();
    // (px, py) normalised with y downwards. Keeps x within 0..1 and kMinimumGap from each neighbour, y within 0..1.
    // An index outside the points, or a value that is not a finite number, is ignored.
    void setControlPoint(CGPoint point, long index);
    // Clamps the value to 0..1 and places it in this view's frame size, y downwards.
    CGPoint convertControlPointToViewPoint(const std::shared_ptr<CIVector>& point) const;
    void panControlPoint(UIGestureRecognizer* recognizer);

    const std::vector<std::shared_ptr<QVControlPoint>>& controlPoints() const { return m_controlPoints; }
    std::shared_ptr<CIVector> point(size_t index) const;
    std::shared_ptr<CIVector> point0() const { return point(0); }
    std::shared_ptr<CIVector> point1() const { return point(1); }
    std::shared_ptr<CIVector> point2() const { return point(2); }
    std::shared_ptr<CIVector> point3() const { return point(3); }
    std::shared_ptr<CIVector> point4() const { return point(4); }
    std::array<CGPoint, kPointCount> pointValues() const;
    // The on-screen polyline in this view's coordinates: the left edge at point 0's height, 100 spline samples,
    // the right edge at point 4's height.
    std::vector<CGPoint> curvePolyline() const;

    void setUserInteractionEnabled(bool enabled);

    QVToneCurveGridDelegate* delegate() const;
    void setDelegate(std::weak_ptr<QVToneCurveGridDelegate> delegate) { m_delegate = std::move(delegate); }
    bool continuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    const std::shared_ptr<UIColor>& gridColor() const { return m_gridColor; }
    void setGridColor(std::shared_ptr<UIColor> color) { m_gridColor = std::move(color); }
    const std::shared_ptr<UIColor>& pointColor() const { return m_pointColor; }
    void setPointColor(std::shared_ptr<UIColor> color);
    const std::shared_ptr<UIColor>& lineColor() const { return m_lineColor; }
    void setLineColor(std::shared_ptr<UIColor> color) { m_lineColor = std::move(color); }

    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

private:
    void notifyDelegate();

    std::vector<std::shared_ptr<QVControlPoint>> m_controlPoints;
    // Where each point's drag began, in this view: one per point, so two fingers on two points do not mix.
    std::array<CGPoint, kPointCount> m_dragOrigins {};
    bool m_continuous { false };
    std::weak_ptr<QVToneCurveGridDelegate> m_delegate;
    std::shared_ptr<UIColor> m_gridColor;
    std::shared_ptr<UIColor> m_pointColor;
    std::shared_ptr<UIColor> m_lineColor;
};
