#pragma once

#include "platform/uikit/UILabel.h"

#include <memory>

class UIColor;

// A label that paints its text twice, stroked in the outline colour and then filled in the text colour, so the
// glyphs get a rim of half the stroke width.
class QVTextLabel : public UILabel {
    QV_OBJECT(QVTextLabel, UILabel)
public:
    QVTextLabel() = default;
    explicit QVTextLabel(CGRect frame)
        : UILabel(frame)
    {
    }

    const std::shared_ptr<UIColor>& outlineColor() const { return m_outlineColor; }
    // Redraws only for a different object.
    void setOutlineColor(std::shared_ptr<UIColor> color);
    // Relative to the font's point size.
    double outlineWidth() const { return m_outlineWidth; }
    void setOutlineWidth(double width);

    // The stroke width in points for the current font.
    CGFloat strokeWidth() const;
    // Where both passes draw: the rectangle inset by a quarter of the stroke on every side.
    CGRect outlinedTextRect(CGRect rect) const;

    void drawTextInRect(CGRect rect) override;
    // The colour swaps of a draw ask for no redraw; otherwise the label would repaint on every frame.
    void setNeedsDisplay() override;

    static constexpr double kStrokeFactor = 0.3;

private:
    std::shared_ptr<UIColor> m_outlineColor;
    double m_outlineWidth { 0 };
    bool m_drawingPasses { false };
};
