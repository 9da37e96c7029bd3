#pragma once

#include "platform/uikit/CALayer.h"

#include <memory>

class UIColor;

// Dims everything outside the crop rectangle and draws its frame and thirds grid. The rectangle is animatable
// under the key "clippingRect"; every animation frame redraws.
class QVGridLayar : public CALayer {
    QV_OBJECT(QVGridLayar, CALayer)
public:
    QVGridLayar() = default;

    const std::shared_ptr<UIColor>& bgColor() const { return m_bgColor; }
    void setBgColor(std::shared_ptr<UIColor> color) { m_bgColor = std::move(color); }
    const std::shared_ptr<UIColor>& gridColor() const { return m_gridColor; }
    void setGridColor(std::shared_ptr<UIColor> color) { m_gridColor = std::move(color); }
    CGRect clippingRect() const { return m_clippingRect; }
    void setClippingRect(CGRect rect);

    bool needsDisplayForKey(const std::string& key) const override;
    CAValue valueForKeyPath(const std::string& keyPath) const override;
    bool setValueForKeyPath(const std::string& keyPath, const CAValue& value) override;
    std::shared_ptr<CALayer> makeBlankCopy() const override;
    void initWithLayer(const CALayer& other) override;
    void drawInContext(const CGContextRef& context) override;

    static constexpr const char* kClippingRectKey = "clippingRect";

private:
    std::shared_ptr<UIColor> m_bgColor;
    std::shared_ptr<UIColor> m_gridColor;
    CGRect m_clippingRect {};
};
