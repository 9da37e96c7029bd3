#pragma once

#include "editor/tools/effect/EffectRender.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "platform/graphics/CGGeometry.h"

#include <atomic>
#include <memory>

class UISlider;
class UIView;

// Reduces every channel to a few levels: the slider runs from 10 levels at its left end to 2 at its right.
class QVPosterizeEffect : public QVEffectBase {
    QV_OBJECT(QVPosterizeEffect, QVEffectBase)
public:
    void initWithSuperView(const std::shared_ptr<UIView>& superView, CGRect imageViewFrame,
        std::weak_ptr<QVImageToolInfo> toolInfo) override;
    void cleanup() override;
    std::shared_ptr<UIImage> applyEffect(const std::shared_ptr<UIImage>& image) const override;

    std::shared_ptr<UISlider> sliderWithValue(float value, float minimumValue, float maximumValue);
    void setUserInterface();
    void sliderDidChange(UISlider* sender);

    // "inputLevels" = the slider value negated.
    static qv::EffectInputs inputsFor(CGSize imageSize, CGFloat imageScale, float level);

    const std::shared_ptr<UIView>& containerView() const { return m_containerView; }
    const std::shared_ptr<UISlider>& levelSlider() const { return m_levelSlider; }
    // The value the slider last set, as the renders read it.
    float level() const { return m_level.load(); }

    static constexpr const char* kFilterName = "CIColorPosterize";

private:
    std::shared_ptr<UIView> m_containerView;
    std::shared_ptr<UISlider> m_levelSlider;
    std::atomic<float> m_level { -4 };
};

class QVPosterizeEffectClass : public QVEffectBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
};
