#pragma once

#include "editor/framework/QVImageToolBase.h"
#include "platform/graphics/CGGeometry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class UIActivityIndicatorView;
class UISlider;

// The adjustment tool: saturation along the bottom, brightness upright at the left edge and contrast upright at the
// right edge. Each change renders a reduced copy through saturation, exposure and gamma in the background; OK renders
// the full image once through the same chain.
//
// Previews land only while they are the editor's latest for this tool (never after Back, OK or a newer preview). A
// change that arrives while a preview renders is dropped, but when that render ends and the sliders have moved since
// it began, one more preview renders with the latest values.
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
    // Dropped while a preview renders; else renders one.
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
    const std::shared_ptr<UIActivityIndicatorView>& indicatorView() const { return m_indicatorView; }
    // Set while a preview renders; one flag for the whole process.
    static bool isBusy() { return s_busy.load(); }

private:
    void previewEnded(uint64_t revision);

    static inline std::atomic<bool> s_busy { false };

    std::shared_ptr<UIImage> m_originalImage;
    std::shared_ptr<UIImage> m_thumbnailImage;
    std::shared_ptr<UISlider> m_saturationSlider;
    std::shared_ptr<UISlider> m_brightnessSlider;
    std::shared_ptr<UISlider> m_contrastSlider;
    std::shared_ptr<UIActivityIndicatorView> m_indicatorView;
    // The values the sliders last set, for the renders on worker threads.
    std::atomic<float> m_saturation { 1 };
    std::atomic<float> m_brightness { 0 };
    std::atomic<float> m_contrast { 1 };
    // Counts slider changes, so a finished preview can tell whether the sliders moved meanwhile.
    uint64_t m_revision { 0 };
    // From OK on, no further preview may start: it would make the final render stale.
    bool m_executing { false };
};

class QVAdjustmentToolClass : public QVImageToolBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
    Value optionalInfo() const override;
};
