#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class UIColor;

// A corner handle of the crop panel: a dot a third of its size, centred; the rest of the square catches touches.
class QVClippingCircle : public UIView {
    QV_OBJECT(QVClippingCircle, UIView)
public:
    QVClippingCircle() = default;
    explicit QVClippingCircle(CGRect frame)
        : UIView(frame)
    {
    }

    const std::shared_ptr<UIColor>& bgColor() const { return m_bgColor; }
    void setBgColor(std::shared_ptr<UIColor> color);

    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

    static constexpr CGFloat kSide = 75;

private:
    std::shared_ptr<UIColor> m_bgColor;
};
