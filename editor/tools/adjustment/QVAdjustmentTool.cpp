/*
 * Adjusts a picture's saturation, brightness and contrast with three sliders. Setup takes the
 * original and a thumbnail from the editor, then builds the sliders; a slider move stores its
 * value and asks the preview to update. The preview's render filters the thumbnail, and the final
 * render puts the original through the same filter chain. Both renders work on an image and slider
 * values captured when they are made.
 */
#include "editor/tools/adjustment/QVAdjustmentTool.h"

#include "editor/framework/CoreImageRender.h"
#include "editor/framework/EffectSliders.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"

#include <cmath>

void QVAdjustmentTool::setup()
{
    auto editor = this->editor();
    if (!editor)
        return;
    auto [original, thumbnail] = QVPreviewRenderer::sourcesOf(*editor);
    // The images are in place before the sliders exist, because a slider change asks for a preview
    // and that reads the thumbnail.
    m_originalImage = std::move(original);
    m_thumbnailImage = std::move(thumbnail);
    editor->fixZoomScaleWithAnimated(true);
    setupSlider();
}

void QVAdjustmentTool::cleanup()
{
    m_finalRender.cleanup();
    // Removing the pill takes its slider along. A slider is null here when setupSlider returned
    // early for lack of a loaded view.
    for (const auto& slider : { m_saturationSlider, m_brightnessSlider, m_contrastSlider }) {
        if (auto pill = slider ? slider->superview() : nullptr)
            pill->removeFromSuperview();
    }
    if (auto editor = this->editor())
        editor->resetZoomScaleWithAnimated(true);
}

std::shared_ptr<UISlider> QVAdjustmentTool::sliderWithValue(float value, float minimumValue, float maximumValue)
{
    auto editor = this->editor();
    return qv::makePillSlider(sharedAs<QVAdjustmentTool>(),
        editor && editor->isViewLoaded() ? editor->view().get() : nullptr, CGSizeMake(240, 35), value, minimumValue,
        maximumValue, true, &QVAdjustmentTool::sliderDidChange);
}

void QVAdjustmentTool::setupSlider()
{
    auto editor = this->editor();
    if (!editor || !editor->isViewLoaded())
        return;
    const CGFloat viewWidth = editor->view()->frame().size.width;
    auto menu = editor->menuView();
    // Without a menu the view's bottom edge stands in for the menu's top, so the sliders are still
    // placed inside the view.
    const CGFloat menuTop = menu ? menu->frame().origin.y : editor->view()->frame().size.height;

    m_saturationSlider = sliderWithValue(1, 0, 2);
    auto saturationPill = m_saturationSlider->superview();
    saturationPill->setCenter(CGPointMake(viewWidth * 0.5, menuTop - 30));
    setIconForSlider(*m_saturationSlider, "saturationIconAssetsName", "saturation.png");

    // Upright, the minimum at the bottom.
    m_brightnessSlider = sliderWithValue(0, -1, 1);
    auto brightnessPill = m_brightnessSlider->superview();
    // Measured from the saturation pill's frame, so that pill must be centred first: with its top
    // at 450, this centre lands at y 300.
    brightnessPill->setCenter(CGPointMake(20, saturationPill->frame().origin.y - 150));
    brightnessPill->setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
    setIconForSlider(*m_brightnessSlider, "brightnessIconAssetsName", "brightness.png");

    m_contrastSlider = sliderWithValue(1, 0.5f, 1.5f);
    auto contrastPill = m_contrastSlider->superview();
    // Level with the brightness pill and mirrored on the right edge. The centre is used because
    // rotation leaves it in place, while the frame of a turned view changes.
    contrastPill->setCenter(CGPointMake(viewWidth - 20, brightnessPill->center().y));
    contrastPill->setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
    setIconForSlider(*m_contrastSlider, "contrastIconAssetsName", "contrast.png");

    // The stored values are read back from the sliders, so a render made before any move uses
    // their starting positions: 1, 0 and 1.
    m_saturation.store(m_saturationSlider->value());
    m_brightness.store(m_brightnessSlider->value());
    m_contrast.store(m_contrastSlider->value());
}

void QVAdjustmentTool::setIconForSlider(UISlider& slider, const std::string& key, const std::string& defaultIconName)
{
    auto image = imageForKey(key, defaultIconName);
    // Both states get the same icon, so the thumb keeps its look while it is held.
    slider.setThumbImage(image, UIControlStateNormal);
    slider.setThumbImage(image, UIControlStateHighlighted);
}

void QVAdjustmentTool::sliderDidChange(UISlider* sender)
{
    if (sender == m_saturationSlider.get())
        m_saturation.store(sender->value());
    else if (sender == m_brightnessSlider.get())
        m_brightness.store(sender->value());
    else if (sender == m_contrastSlider.get())
        m_contrast.store(sender->value());
    // Comes after the store, so a render made from here on captures the new value.
    m_preview.update();
}

QVPreviewRenderer::Render QVAdjustmentTool::previewRender() const
{
    // Captures the image pointer and a copy of the values instead of the tool: the render does not
    // need the tool alive, and later slider moves cannot change its input.
    return [source = m_thumbnailImage, values = values()] { return filteredImage(source, values); };
}

std::shared_ptr<UIImage> QVAdjustmentTool::filteredImage(const std::shared_ptr<UIImage>& image) const
{
    return filteredImage(image, values());
}

// Chains three filters, each fed by the output of the one before, and renders only the last one's
// output. It uses nothing but its arguments, which lets the render lambdas call it without a tool.
// Nullptr when one of the filters cannot be made.
std::shared_ptr<UIImage> QVAdjustmentTool::filteredImage(const std::shared_ptr<UIImage>& image, Values values)
{
    auto colorControls = qv::filterOnImage("CIColorControls", image);
    if (!colorControls)
        return nullptr;
    colorControls->setValue(double(values.saturation), kCIInputSaturationKey);
    auto exposure = qv::filterOnImage("CIExposureAdjust", colorControls->outputImage());
    if (!exposure)
        return nullptr;
    // The brightness slider drives exposure through exposureValue, not the colour controls' own
    // brightness input.
    exposure->setValue(double(exposureValue(values.brightness)), kCIInputEVKey);
    auto gamma = qv::filterOnImage("CIGammaAdjust", exposure->outputImage());
    if (!gamma)
        return nullptr;
    // Contrast likewise acts as a gamma power and not as the colour controls' contrast.
    gamma->setValue(double(gammaPower(values.contrast)), "inputPower");
    return qv::renderOutputImage(*gamma);
}

void QVAdjustmentTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    m_finalRender.execute(
        std::move(completionBlock),
        [original = m_originalImage, values = values()] { return filteredImage(original, values); },
        QVFinalRender::Indicator::overEditor());
}

std::string QVAdjustmentToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVAdjustmentTool_DefaultTitle", "Adjustment");
}

bool QVAdjustmentToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVAdjustmentToolClass::optionalInfo() const
{
    // The keys must match those setupSlider passes to setIconForSlider, letter for letter.
    Value options = Value::dictionary();
    options.set("saturationIconAssetsName", "");
    options.set("brightnessIconAssetsName", "");
    options.set("contrastIconAssetsName", "");
    return options;
}
