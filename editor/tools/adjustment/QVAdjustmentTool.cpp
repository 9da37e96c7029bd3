#include "editor/tools/adjustment/QVAdjustmentTool.h"

#include "editor/framework/CoreImageRender.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"

#include <cmath>

namespace {

dispatch_queue_t globalQueue() { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }

std::shared_ptr<CIFilter> chained(const std::string& name, const std::shared_ptr<CIImage>& input)
{
    if (!input)
        return nullptr;
    auto filter = CIFilter::filterWithName(name, { { kCIInputImageKey, input } });
    if (filter)
        filter->setDefaults();
    return filter;
}

} // namespace

void QVAdjustmentTool::setup()
{
    auto editor = this->editor();
    if (!editor)
        return;
    auto imageView = editor->imageView();
    m_originalImage = imageView ? imageView->image() : nullptr;
    if (imageView)
        m_thumbnailImage = resizeQuillora(m_originalImage, imageView->frame().size);
    if (!m_thumbnailImage)
        m_thumbnailImage = m_originalImage;
    editor->fixZoomScaleWithAnimated(true);
    setupSlider();
}

void QVAdjustmentTool::cleanup()
{
    if (m_indicatorView)
        m_indicatorView->removeFromSuperview();
    for (const auto& slider : { m_saturationSlider, m_brightnessSlider, m_contrastSlider }) {
        if (auto pill = slider ? slider->superview() : nullptr)
            pill->removeFromSuperview();
    }
    if (auto editor = this->editor())
        editor->resetZoomScaleWithAnimated(true);
}

std::shared_ptr<UISlider> QVAdjustmentTool::sliderWithValue(float value, float minimumValue, float maximumValue)
{
    auto slider = std::make_shared<UISlider>(CGRectMake(10, 0, 240, 35));
    const CGFloat height = slider->frame().size.height;
    auto pill = std::make_shared<UIView>(CGRectMake(0, 0, 260, height));
    pill->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    pill->layer()->setCornerRadius(height / 2);
    slider->setContinuous(true);
    slider->addTarget(sharedAs<QVAdjustmentTool>(), &QVAdjustmentTool::sliderDidChange, UIControlEventValueChanged);
    slider->setMaximumValue(maximumValue);
    slider->setMinimumValue(minimumValue);
    slider->setValue(value);
    pill->addSubview(slider);
    if (auto editor = this->editor(); editor && editor->isViewLoaded())
        editor->view()->addSubview(pill);
    return slider;
}

void QVAdjustmentTool::setupSlider()
{
    auto editor = this->editor();
    if (!editor || !editor->isViewLoaded())
        return;
    const CGFloat viewWidth = editor->view()->frame().size.width;
    auto menu = editor->menuView();
    const CGFloat menuTop = menu ? menu->frame().origin.y : editor->view()->frame().size.height;

    m_saturationSlider = sliderWithValue(1, 0, 2);
    auto saturationPill = m_saturationSlider->superview();
    saturationPill->setCenter(CGPointMake(viewWidth * 0.5, menuTop - 30));
    setIconForSlider(*m_saturationSlider, "saturationIconAssetsName", "saturation.png");

    // Upright, the minimum at the bottom.
    m_brightnessSlider = sliderWithValue(0, -1, 1);
    auto brightnessPill = m_brightnessSlider->superview();
    brightnessPill->setCenter(CGPointMake(20, saturationPill->frame().origin.y - 150));
    brightnessPill->setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
    setIconForSlider(*m_brightnessSlider, "brightnessIconAssetsName", "brightness.png");

    m_contrastSlider = sliderWithValue(1, 0.5f, 1.5f);
    auto contrastPill = m_contrastSlider->superview();
    contrastPill->setCenter(CGPointMake(viewWidth - 20, brightnessPill->center().y));
    contrastPill->setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
    setIconForSlider(*m_contrastSlider, "contrastIconAssetsName", "contrast.png");

    m_saturation.store(m_saturationSlider->value());
    m_brightness.store(m_brightnessSlider->value());
    m_contrast.store(m_contrastSlider->value());
}

void QVAdjustmentTool::setIconForSlider(UISlider& slider, const std::string& key, const std::string& defaultIconName)
{
    auto image = imageForKey(key, defaultIconName);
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
    if (sender)
        ++m_revision;
    if (m_executing)
        return;
    // Dropped, not queued: the render in flight looks at the sliders again when it ends.
    if (s_busy.load())
        return;
    s_busy.store(true);

    const uint64_t revision = m_revision;
    auto ticket = beginRenderTicket();
    std::weak_ptr<QVAdjustmentTool> weakSelf = sharedAs<QVAdjustmentTool>();
    dispatch_async(globalQueue(), [ticket, weakSelf, revision, source = m_thumbnailImage, values = values()] {
        auto result = filteredImage(source, values);
        if (result) {
            ticket.deliver([editor = ticket.editor, result] {
                if (auto strong = editor.lock(); strong && strong->imageView())
                    strong->imageView()->setImage(result);
            });
        }
        s_busy.store(false);
        dispatch_async(dispatch_get_main_queue(), [weakSelf, revision] {
            if (auto self = weakSelf.lock())
                self->previewEnded(revision);
        });
    });
}

void QVAdjustmentTool::previewEnded(uint64_t revision)
{
    if (m_revision != revision && !m_executing && isCurrentGeneration(generation()))
        sliderDidChange(nullptr);
}

std::shared_ptr<UIImage> QVAdjustmentTool::filteredImage(const std::shared_ptr<UIImage>& image) const
{
    return filteredImage(image, values());
}

std::shared_ptr<UIImage> QVAdjustmentTool::filteredImage(const std::shared_ptr<UIImage>& image, Values values)
{
    auto colorControls = chained("CIColorControls", CIImage::initWithImage(image));
    if (!colorControls)
        return nullptr;
    colorControls->setValue(double(values.saturation), kCIInputSaturationKey);
    auto exposure = chained("CIExposureAdjust", colorControls->outputImage());
    if (!exposure)
        return nullptr;
    exposure->setValue(double(exposureValue(values.brightness)), kCIInputEVKey);
    auto gamma = chained("CIGammaAdjust", exposure->outputImage());
    if (!gamma)
        return nullptr;
    gamma->setValue(double(gammaPower(values.contrast)), "inputPower");
    return qv::renderOutputImage(*gamma);
}

void QVAdjustmentTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    if (!completionBlock)
        return;
    m_executing = true;
    std::weak_ptr<QVAdjustmentTool> weakSelf = sharedAs<QVAdjustmentTool>();
    dispatch_async(dispatch_get_main_queue(), [weakSelf] {
        auto self = weakSelf.lock();
        auto editor = self ? self->editor() : nullptr;
        if (!editor || !editor->isViewLoaded())
            return;
        self->m_indicatorView = QVImageEditorTheme::indicatorView();
        auto root = editor->view();
        self->m_indicatorView->setCenter(root->center());
        root->addSubview(self->m_indicatorView);
        self->m_indicatorView->startAnimating();
    });
    dispatch_async(globalQueue(), [original = m_originalImage, values = values(), completionBlock] {
        auto result = filteredImage(original, values);
        dispatch_async(
            dispatch_get_main_queue(), [completionBlock, result] { completionBlock(result, nullptr, Value()); });
    });
}

std::string QVAdjustmentToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVAdjustmentTool_DefaultTitle", "Adjustment");
}

bool QVAdjustmentToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVAdjustmentToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("saturationIconAssetsName", "");
    options.set("brightnessIconAssetsName", "");
    options.set("contrastIconAssetsName", "");
    return options;
}
