#pragma once

#include "platform/graphics/text/TextAttributes.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class UIColor;
class UIFont;

// A view that shows a text: wrapped, aligned, truncated and shrunk as the device's label does, drawn through
// drawTextInRect: so that subclasses can change how the text is painted. Takes no touches unless enabled.
class UILabel : public UIView {
    QV_OBJECT(UILabel, UIView)
public:
    UILabel();
    explicit UILabel(CGRect frame);

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    // Never nil: setting nil restores the system font of 17 points.
    const std::shared_ptr<UIFont>& font() const { return m_font; }
    void setFont(std::shared_ptr<UIFont> font);
    // Never nil: setting nil restores black.
    const std::shared_ptr<UIColor>& textColor() const { return m_textColor; }
    void setTextColor(std::shared_ptr<UIColor> color);
    const std::shared_ptr<UIColor>& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::shared_ptr<UIColor> color);
    NSTextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);
    // 0: as many lines as the text needs. Negative values count as 0.
    long numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(long lines);

    // Shrinks the font until the text fits the bounds, down to minimumScaleFactor x the font size; a factor of 0
    // keeps the font size.
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(CGFloat factor);

    // The text drawn again behind itself, moved by the offset, in this colour; nil draws no shadow.
    const std::shared_ptr<UIColor>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::shared_ptr<UIColor> color);
    CGSize shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(CGSize offset);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // A disabled label draws its text dimmed.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Width at which intrinsicContentSize wraps a multi-line label; 0 for none.
    CGFloat preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(CGFloat width);

    // The font the text is drawn with in a box of this size: the label's font, shrunk when the label adjusts.
    std::shared_ptr<UIFont> fontFittingSize(CGSize size) const;
    // The attributes the text is laid out and drawn with in a box of this size.
    TextAttributes textAttributes(CGSize size) const;

    // The rectangle the text takes in `bounds` with at most `numberOfLines` lines (0: any), at the bounds' origin.
    virtual CGRect textRectForBounds(CGRect bounds, long numberOfLines) const;
    // Draws the text centred vertically in the rectangle, aligned across its width, with the current context's
    // text drawing mode; subclasses override it to change colours or modes and call the base to draw.
    virtual void drawTextInRect(CGRect rect);

    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }
    std::string description() const override;

protected:
    bool defaultUserInteractionEnabled() const override { return false; }

private:
    void changed();
    CGSize measure(CGSize limit, long lines, const std::shared_ptr<UIFont>& font) const;
    bool fits(CGSize size, const std::shared_ptr<UIFont>& font) const;
    std::shared_ptr<UIColor> drawingColor() const;

    std::string m_text;
    std::shared_ptr<UIFont> m_font;
    std::shared_ptr<UIColor> m_textColor;
    std::shared_ptr<UIColor> m_highlightedTextColor;
    std::shared_ptr<UIColor> m_shadowColor;
    CGSize m_shadowOffset { 0, -1 };
    NSTextAlignment m_textAlignment { NSTextAlignment::Left };
    NSLineBreakMode m_lineBreakMode { NSLineBreakMode::ByTruncatingTail };
    long m_numberOfLines { 1 };
    CGFloat m_minimumScaleFactor { 0 };
    CGFloat m_preferredMaxLayoutWidth { 0 };
    bool m_adjustsFontSizeToFitWidth { false };
    bool m_highlighted { false };
    bool m_enabled { true };
};
