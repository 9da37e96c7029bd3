#pragma once

#include "editor/tools/effect/EffectRender.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "platform/graphics/CGGeometry.h"

#include <atomic>
#include <memory>

class UISlider;
class UIView;

// An effect that combines the image with a soft glow of itself (bloom screens it over, gloom darkens with it): the
// bottom slider sets the glow's radius, the upright one its intensity. Subclasses name the filter. Shared code only,
// not a runtime class: bloom and gloom are direct subclasses of QVEffectBase in the class list.
class QVGlowEffect : public QVEffectBase {
public:
    void initWithSuperView(const std::shared_ptr<UIView>& superView, CGRect imageViewFrame,
        std::weak_ptr<QVImageToolInfo> toolInfo) override;
    void cleanup() override;
    // The glow widens the output; the result is its centre part, exactly as large as the input.
    std::shared_ptr<UIImage> applyEffect(const std::shared_ptr<UIImage>& image) const override;

    std::shared_ptr<UISlider> sliderWithValue(float value, float minimumValue, float maximumValue);
    void setUserInterface();
    void sliderDidChange(UISlider* sender);

    // "inputRadius" = radius x the shorter side x 0.05; "inputIntensity" = intensity.
    static qv::EffectInputs inputsFor(CGSize imageSize, CGFloat imageScale, float radius, float intensity);

    const std::shared_ptr<UIView>& containerView() const { return m_containerView; }
    const std::shared_ptr<UISlider>& radiusSlider() const { return m_radiusSlider; }
    const std::shared_ptr<UISlider>& intensitySlider() const { return m_intensitySlider; }
    float radius() const { return m_radius.load(); }
    float intensity() const { return m_intensity.load(); }

protected:
    virtual const char* filterName() const = 0;

private:
    std::shared_ptr<UIView> m_containerView;
    std::shared_ptr<UISlider> m_radiusSlider;
    std::shared_ptr<UISlider> m_intensitySlider;
    std::atomic<float> m_radius { 0.5f };
    std::atomic<float> m_intensity { 1 };
};

class QVGlowEffectClass : public QVEffectBaseClass {
public:
    bool isAvailable() const override;
};
