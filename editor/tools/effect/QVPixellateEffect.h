#pragma once

#include "editor/tools/effect/EffectRender.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <atomic>
#include <memory>

class UISlider;
class UIView;

// Squares of one colour, up to a tenth of the shorter side across, on a grid through the image's centre.
class QVPixellateEffect : public QVEffectBase {
    QV_OBJECT(QVPixellateEffect, QVEffectBase)
public:
    void initWithSuperView(const std::shared_ptr<UIView>& superView, CGRect imageViewFrame,
        std::weak_ptr<QVImageToolInfo> toolInfo) override;
    void cleanup() override;
    // The cells widen the output to whole cells, some of them empty; the result is cropped to its opaque part. A
    // cell below one pixel has nothing to pixellate and gives the image back as it is.
    std::shared_ptr<UIImage> applyEffect(const std::shared_ptr<UIImage>& image) const override;

    std::shared_ptr<UISlider> sliderWithValue(float value, float minimumValue, float maximumValue);
    void setUserInterface();
    void sliderDidChange(UISlider* sender);

    // "inputScale" = the shorter side x 0.1 x radius; "inputCenter" = the image's centre.
    static qv::EffectInputs inputsFor(CGSize imageSize, CGFloat imageScale, float radius);
    // The bounding box, in pixels from the top-left, of the pixels whose alpha is not zero; empty when there is
    // none. Rows are stepped by the image's own row length. An image without alpha is opaque throughout.
    static CGRect clippingRectForTransparentSpace(const CGImageRef& image);

    const std::shared_ptr<UIView>& containerView() const { return m_containerView; }
    const std::shared_ptr<UISlider>& radiusSlider() const { return m_radiusSlider; }
    float radius() const { return m_radius.load(); }

    static constexpr const char* kFilterName = "CIPixellate";

private:
    std::shared_ptr<UIView> m_containerView;
    std::shared_ptr<UISlider> m_radiusSlider;
    std::atomic<float> m_radius { 0.5f };
};

class QVPixellateEffectClass : public QVEffectBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
};
