#pragma once

#include "platform/graphics/CGPath.h"
#include "platform/uikit/CALayer.h"

#include <memory>
#include <string>
#include <vector>

class UIColor;

// Line cap, line join and fill rule names, as the device spelled them.
inline const std::string kCALineCapButt = "butt";
inline const std::string kCALineCapRound = "round";
inline const std::string kCALineCapSquare = "square";
inline const std::string kCALineJoinMiter = "miter";
inline const std::string kCALineJoinRound = "round";
inline const std::string kCALineJoinBevel = "bevel";
inline const std::string kCAFillRuleNonZero = "non-zero";
inline const std::string kCAFillRuleEvenOdd = "even-odd";

// A layer that fills and strokes a path in its bounds coordinates, over its background and under its sublayers.
// strokeStart and strokeEnd trim the stroke to a fraction of the path's length (the fill is never trimmed).
// Animatable keys: "fillColor", "strokeColor", "lineWidth", "strokeStart", "strokeEnd", "lineDashPhase",
// "miterLimit".
class CAShapeLayer : public CALayer {
    QV_OBJECT(CAShapeLayer, CALayer)
public:
    CAShapeLayer() = default;

    // [CAShapeLayer layer]
    static std::shared_ptr<CAShapeLayer> layer() { return std::make_shared<CAShapeLayer>(); }

    const CGPathRef& path() const { return m_path; }
    void setPath(CGPathRef path);
    // Black by default; nil fills nothing.
    const std::shared_ptr<UIColor>& fillColor() const { return m_fillColor; }
    void setFillColor(std::shared_ptr<UIColor> color);
    // None by default.
    const std::shared_ptr<UIColor>& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(std::shared_ptr<UIColor> color);
    // Negative or non-finite widths are ignored.
    CGFloat lineWidth() const { return m_lineWidth; }
    void setLineWidth(CGFloat width);
    CGFloat miterLimit() const { return m_miterLimit; }
    void setMiterLimit(CGFloat limit);
    // Unknown names draw as the defaults (butt, miter, non-zero).
    const std::string& lineCap() const { return m_lineCap; }
    void setLineCap(std::string cap) { m_lineCap = std::move(cap); }
    const std::string& lineJoin() const { return m_lineJoin; }
    void setLineJoin(std::string join) { m_lineJoin = std::move(join); }
    const std::string& fillRule() const { return m_fillRule; }
    void setFillRule(std::string rule) { m_fillRule = std::move(rule); }
    // Lengths of alternating painted and unpainted parts; an empty pattern (or one with no positive length) draws
    // a solid line.
    const std::vector<CGFloat>& lineDashPattern() const { return m_lineDashPattern; }
    void setLineDashPattern(std::vector<CGFloat> pattern) { m_lineDashPattern = std::move(pattern); }
    CGFloat lineDashPhase() const { return m_lineDashPhase; }
    void setLineDashPhase(CGFloat phase);
    // Fractions of the path's length, each clamped to 0..1 when drawn; nothing is stroked when start >= end.
    CGFloat strokeStart() const { return m_strokeStart; }
    void setStrokeStart(CGFloat value);
    CGFloat strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(CGFloat value);

    CAValue valueForKeyPath(const std::string& keyPath) const override;
    bool setValueForKeyPath(const std::string& keyPath, const CAValue& value) override;
    std::shared_ptr<CALayer> makeBlankCopy() const override;
    void initWithLayer(const CALayer& other) override;
    void renderOwnContent(const qv::LayerCanvas& canvas) const override;

private:
    CGPathRef m_path;
    std::shared_ptr<UIColor> m_fillColor { defaultFillColor() };
    std::shared_ptr<UIColor> m_strokeColor;
    CGFloat m_lineWidth { 1 };
    CGFloat m_miterLimit { 10 };
    std::string m_lineCap { kCALineCapButt };
    std::string m_lineJoin { kCALineJoinMiter };
    std::string m_fillRule { kCAFillRuleNonZero };
    std::vector<CGFloat> m_lineDashPattern;
    CGFloat m_lineDashPhase { 0 };
    CGFloat m_strokeStart { 0 };
    CGFloat m_strokeEnd { 1 };

    static std::shared_ptr<UIColor> defaultFillColor();
};
