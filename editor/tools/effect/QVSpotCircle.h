#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class UIColor;

// The spot's outline: a thin ellipse inside its bounds that shows at every redraw and fades out a second later.
class QVSpotCircle : public UIView {
    QV_OBJECT(QVSpotCircle, UIView)
public:
    QVSpotCircle() = default;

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
