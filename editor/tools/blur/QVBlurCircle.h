#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class UIColor;

// The circle guide of the blur tool: a thin ellipse in the middle 30% of its bounds, where the circle mask keeps
// the photo sharp. Every move or resize shows it again; it fades a second later.
class QVBlurCircle : public UIView {
    QV_OBJECT(QVBlurCircle, UIView)
public:
    QVBlurCircle() = default;
    explicit QVBlurCircle(CGRect frame)
        : UIView(frame)
    {
    }

    const std::shared_ptr<UIColor>& color() const { return m_color; }
    void setColor(std::shared_ptr<UIColor> color) { m_color = std::move(color); }

    void setFrame(CGRect frame) override;
    void setCenter(CGPoint center) override;
    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

    static constexpr double kFadeDelay = 1.0;
    static constexpr double kFadeDuration = 0.2;

private:
    std::shared_ptr<UIColor> m_color;
};
