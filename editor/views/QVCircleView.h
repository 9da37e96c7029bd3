#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class UIColor;

// A filled, outlined ellipse centred in a transparent view: the round knob and handle of the editor's views. It
// takes no touches of its own; its owners attach their recognisers to it.
class QVCircleView : public UIView {
    QV_OBJECT(QVCircleView, UIView)
public:
    QVCircleView();
    explicit QVCircleView(CGRect frame);

    const std::shared_ptr<UIColor>& color() const { return m_color; }
    // Redraws only for a different object: the same colour object again does nothing.
    void setColor(std::shared_ptr<UIColor> color);
    CGFloat radius() const { return m_radius; }
    // Asks for no redraw; the new size shows at the next redraw that something else requests.
    void setRadius(CGFloat radius) { m_radius = radius; }
    const std::shared_ptr<UIColor>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::shared_ptr<UIColor> color);
    CGFloat borderWidth() const { return m_borderWidth; }
    void setBorderWidth(CGFloat width);

    // The ellipse's rectangle for the current bounds and radius, centred in the bounds.
    CGRect ellipseRect() const;

    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

private:
    void initCircle();

    std::shared_ptr<UIColor> m_color;
    CGFloat m_radius { 1.0 };
    std::shared_ptr<UIColor> m_borderColor;
    CGFloat m_borderWidth { 0 };
};
