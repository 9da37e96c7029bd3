/*
 * Declares the shadow effect and the class object that describes it. The slider and its container
 * are used on the main thread, while a single stored amount carries the setting to applyEffect on
 * a worker. The class object overrides title and availability; its icon path and order come from
 * QVEffectBaseClass.
 */
#pragma once

#include "editor/tools/effect/EffectRender.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "platform/graphics/CGGeometry.h"

#include <atomic>
#include <memory>

class UISlider;
class UIView;

// Lifts (or deepens) the shadows by the slider's amount.
class QVHighlightShadowEffect : public QVEffectBase {
    QV_OBJECT(QVHighlightShadowEffect, QVEffectBase)
public:
    void initWithSuperView(const std::shared_ptr<UIView>& superView, CGRect imageViewFrame,
        std::weak_ptr<QVImageToolInfo> toolInfo) override;
    void cleanup() override;
    std::shared_ptr<UIImage> applyEffect(const std::shared_ptr<UIImage>& image) const override;

    // Needs the container to exist already, because the slider is created inside it.
    std::shared_ptr<UISlider> sliderWithValue(float value, float minimumValue, float maximumValue);
    void setUserInterface();
    void sliderDidChange(UISlider* sender);

    // "inputShadowAmount" = the shadow amount.
    static qv::EffectInputs inputsFor(CGSize imageSize, CGFloat imageScale, float shadow);

    const std::shared_ptr<UIView>& containerView() const { return m_containerView; }
    const std::shared_ptr<UISlider>& shadowSlider() const { return m_shadowSlider; }
    // The value the slider last set, as the renders read it.
    float shadow() const { return m_shadow.load(); }

    static constexpr const char* kFilterName = "CIHighlightShadowAdjust";

private:
    std::shared_ptr<UIView> m_containerView;
    std::shared_ptr<UISlider> m_shadowSlider;
    // Atomic because the slider's handler may write it while a render reads it; 0 is also the
    // slider's starting value.
    std::atomic<float> m_shadow { 0 };
};

class QVHighlightShadowEffectClass : public QVEffectBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
};
