#pragma once

#include "editor/tools/effect/EffectRender.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "platform/graphics/CGGeometry.h"

#include <atomic>
#include <memory>

class UISlider;
class UIView;

// Turns the hues about the grey axis by the slider's angle, in radians.
class QVHueEffect : public QVEffectBase {
    QV_OBJECT(QVHueEffect, QVEffectBase)
public:
    void initWithSuperView(const std::shared_ptr<UIView>& superView, CGRect imageViewFrame,
        std::weak_ptr<QVImageToolInfo> toolInfo) override;
    void cleanup() override;
    std::shared_ptr<UIImage> applyEffect(const std::shared_ptr<UIImage>& image) const override;

    std::shared_ptr<UISlider> sliderWithValue(float value, float minimumValue, float maximumValue);
    void setUserInterface();
    void sliderDidChange(UISlider* sender);

    // "inputAngle" = the hue angle.
    static qv::EffectInputs inputsFor(CGSize imageSize, CGFloat imageScale, float hue);

    const std::shared_ptr<UIView>& containerView() const { return m_containerView; }
    const std::shared_ptr<UISlider>& hueSlider() const { return m_hueSlider; }
    // The value the slider last set, as the renders read it.
    float hue() const { return m_hue.load(); }

    static constexpr const char* kFilterName = "CIHueAdjust";

private:
    std::shared_ptr<UIView> m_containerView;
    std::shared_ptr<UISlider> m_hueSlider;
    std::atomic<float> m_hue { 0 };
};

class QVHueEffectClass : public QVEffectBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
};
