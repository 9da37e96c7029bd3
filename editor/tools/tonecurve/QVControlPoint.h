#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class CIVector;
class UIColor;

// One draggable point of the tone curve: a 30-point view with a 10-point dot, centred where its value falls in the
// curve view's frame (layoutFrame, in the coordinates of the view holding both).
class QVControlPoint : public UIView {
    QV_OBJECT(QVControlPoint, UIView)
public:
    QVControlPoint() = default;

    const std::shared_ptr<CIVector>& controlPoint() const { return m_controlPoint; }
    // x from 0 (left) to 1 (right), y from 0 (bottom) to 1 (top); moves the view. The same object again does nothing.
    void setControlPoint(std::shared_ptr<CIVector> controlPoint);

    const std::shared_ptr<UIColor>& bgColor() const { return m_bgColor; }
    void setBgColor(std::shared_ptr<UIColor> color);

    CGRect layoutFrame() const { return m_layoutFrame; }
    void setLayoutFrame(CGRect frame) { m_layoutFrame = frame; }

    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

private:
    std::shared_ptr<CIVector> m_controlPoint;
    std::shared_ptr<UIColor> m_bgColor;
    CGRect m_layoutFrame { CGRectZero };
};
