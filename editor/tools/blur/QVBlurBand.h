#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class UIColor;

// The band guide of the blur tool: the outline of the middle 40% of its height, where the band mask keeps the
// photo sharp. Its transform follows rotation, scale (thickness) and offset (shift along the band's normal).
class QVBlurBand : public UIView {
    QV_OBJECT(QVBlurBand, UIView)
public:
    QVBlurBand() = default;
    explicit QVBlurBand(CGRect frame)
        : UIView(frame)
    {
    }

    const std::shared_ptr<UIColor>& color() const { return m_color; }
    void setColor(std::shared_ptr<UIColor> color) { m_color = std::move(color); }

    double rotation() const { return m_rotation; }
    void setRotation(double rotation);
    double scale() const { return m_scale; }
    void setScale(double scale);
    double offset() const { return m_offset; }
    void setOffset(double offset);

    // Stretch across the band, then turn, then move along the band's normal by the offset.
    void calcTransform();
    static CGAffineTransform transformFor(double rotation, double scale, double offset);

    void setFrame(CGRect frame) override;
    void setCenter(CGPoint center) override;
    void setTransform(const CGAffineTransform& transform) override;
    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

    static constexpr double kFadeDelay = 1.0;
    static constexpr double kFadeDuration = 0.2;

private:
    std::shared_ptr<UIColor> m_color;
    double m_rotation { 0 };
    double m_scale { 1 };
    double m_offset { 0 };
};
