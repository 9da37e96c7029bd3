#pragma once

#include "editor/framework/QVFinalRender.h"
#include "editor/framework/QVImageToolBase.h"
#include "editor/framework/QVPreviewRenderer.h"
#include "platform/graphics/CGGeometry.h"

#include <atomic>
#include <memory>
#include <string>

class UIActivityIndicatorView;
class UISlider;

// The adjustment tool: saturation along the bottom, brightness upright at the left edge and contrast upright at the
// right edge. Each change renders a reduced copy through saturation, exposure and gamma in the background; OK renders
// the full image once through the same chain.
//
// Previews and the final render follow the editor's shared protocol (QVPreviewRenderer, QVFinalRender).
class QVAdjustmentTool : public QVImageToolBase {
    QV_OBJECT(QVAdjustmentTool, QVImageToolBase)
public:
    void setup() override;
    void cleanup() override;
    // Shows the busy indicator and renders the full image with the sliders' values in the background.
    void executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock) override;

    // Makes the three sliders on their pills and places them over the image.
    void setupSlider();
    // A continuous 240 x 35 slider inset 10 points into a 260-wide translucent pill in the editor's root view,
    // sending value changes to sliderDidChange.
    std::shared_ptr<UISlider> sliderWithValue(float value, float minimumValue, float maximumValue);
    // The thumb for the normal and highlighted states from this tool's folder of the resource bundle.
    void setIconForSlider(UISlider& slider, const std::string& key, const std::string& defaultIconName);
    // Stores the slider's value and previews it.
    void sliderDidChange(UISlider* sender);

    struct Values {
        float saturation { 1 };
        float brightness { 0 };
        float contrast { 1 };
    };
    // The image through the chain with the sliders' current values (any thread).
    std::shared_ptr<UIImage> filteredImage(const std::shared_ptr<UIImage>& image) const;
    // The chain: "CIColorControls" with "inputSaturation" = saturation, then "CIExposureAdjust" with "inputEV" =
    // 2 x brightness, then "CIGammaAdjust" with "inputPower" = contrast squared, in single precision.
    static std::shared_ptr<UIImage> filteredImage(const std::shared_ptr<UIImage>& image, Values values);
    static float exposureValue(float brightness) { return 2.0f * brightness; }
    static float gammaPower(float contrast) { return contrast * contrast; }

    Values values() const { return { m_saturation.load(), m_brightness.load(), m_contrast.load() }; }
    const std::shared_ptr<UIImage>& originalImage() const { return m_originalImage; }
    const std::shared_ptr<UIImage>& thumbnailImage() const { return m_thumbnailImage; }
    const std::shared_ptr<UISlider>& saturationSlider() const { return m_saturationSlider; }
    const std::shared_ptr<UISlider>& brightnessSlider() const { return m_brightnessSlider; }
    const std::shared_ptr<UISlider>& contrastSlider() const { return m_contrastSlider; }
    const std::shared_ptr<UIActivityIndicatorView>& indicatorView() const { return m_finalRender.indicatorView(); }
    // Set while a preview renders.
    bool isBusy() const { return m_preview.isBusy(); }

private:
    QVPreviewRenderer::Render previewRender() const;

    std::shared_ptr<UIImage> m_originalImage;
    std::shared_ptr<UIImage> m_thumbnailImage;
    std::shared_ptr<UISlider> m_saturationSlider;
    std::shared_ptr<UISlider> m_brightnessSlider;
    std::shared_ptr<UISlider> m_contrastSlider;
    // The values the sliders last set, for the renders on worker threads.
    std::atomic<float> m_saturation { 1 };
    std::atomic<float> m_brightness { 0 };
    std::atomic<float> m_contrast { 1 };
    QVPreviewRenderer m_preview { *this, [this] { return previewRender(); } };
    QVFinalRender m_finalRender { *this };
};

class QVAdjustmentToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    Value optionalInfo() const override;
};
