/*
 * Builds two sliders over the image and renders a glow filter from their last values.
 * sliderDidChange copies a slider's value into an atomic float and applyEffect reads those floats,
 * so rendering needs no access to the views. inputsFor ties the radius to the image size, and
 * applyEffect crops the grown output back to the size of the input.
 */
#include "editor/tools/effect/QVGlowEffect.h"

#include "editor/framework/EffectSliders.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UISlider.h"

#include <algorithm>
#include <cmath>

void QVGlowEffect::initWithSuperView(
    const std::shared_ptr<UIView>& superView, CGRect imageViewFrame, std::weak_ptr<QVImageToolInfo> toolInfo)
{
    QVEffectBase::initWithSuperView(superView, imageViewFrame, std::move(toolInfo));
    // The container must exist before setUserInterface runs, which dereferences it for both
    // sliders.
    m_containerView = qv::makeEffectContainer(superView, superView ? superView->bounds() : CGRectZero);
    setUserInterface();
}

std::shared_ptr<UISlider> QVGlowEffect::sliderWithValue(float value, float minimumValue, float maximumValue)
{
    return qv::makeEffectSlider(sharedAs<QVGlowEffect>(), *m_containerView, value, minimumValue, maximumValue, false,
        &QVGlowEffect::sliderDidChange);
}

void QVGlowEffect::setUserInterface()
{
    m_radiusSlider = sliderWithValue(0.5f, 0, 1);
    m_intensitySlider = sliderWithValue(1, 0, 1);
    // Read back from the sliders, so the first preview matches the controls before any change
    // event has arrived.
    m_radius.store(m_radiusSlider->value());
    m_intensity.store(m_intensitySlider->value());
    qv::placeBottomSlider(*m_radiusSlider, *m_containerView);
    // Upright at the right edge, its minimum at the bottom.
    auto bottomPill = m_radiusSlider->superview();
    if (auto pill = m_intensitySlider->superview(); pill && bottomPill) {
        // The centre lies 150 points above the top edge of the bottom slider's pill, so that
        // slider has to be placed first.
        pill->setCenter(CGPointMake(m_containerView->bounds().size.width - 20, bottomPill->frame().origin.y - 150));
        pill->setTransform(CGAffineTransformMakeRotation(-M_PI / 2));
    }
}

void QVGlowEffect::sliderDidChange(UISlider* sender)
{
    if (sender == m_radiusSlider.get())
        m_radius.store(sender->value());
    else if (sender == m_intensitySlider.get())
        m_intensity.store(sender->value());
    notifyParameterChange();
}

void QVGlowEffect::cleanup()
{
    if (m_containerView)
        m_containerView->removeFromSuperview();
}

qv::EffectInputs QVGlowEffect::inputsFor(CGSize imageSize, CGFloat, float radius, float intensity)
{
    // For a 1000 x 800 image and radius 0.5 the input is 0.5 x 800 x 0.05 = 20; a copy half as
    // large gets 10, the same share of the picture.
    const float shorter = float(std::min(imageSize.width, imageSize.height));
    return { { kCIInputRadiusKey, qv::floatNumber(radius * shorter * 0.05f) },
        { kCIInputIntensityKey, qv::floatNumber(intensity) } };
}

std::shared_ptr<UIImage> QVGlowEffect::applyEffect(const std::shared_ptr<UIImage>& image) const
{
    if (!image)
        return nullptr;
    const CGSize size = image->size();
    auto rendered = UIImage::imageWithCGImage(
        qv::renderEffect(filterName(), image, inputsFor(size, image->scale(), radius(), intensity())));
    if (!rendered)
        return nullptr;
    // Half of the growth is cut from each side: an input 100 wide that renders 120 wide is cropped
    // from x = 10.
    const CGSize grown = rendered->size();
    return cropQuillora(rendered,
        CGRectMake((grown.width - size.width) * 0.5, (grown.height - size.height) * 0.5, size.width, size.height));
}

bool QVGlowEffectClass::isAvailable() const { return systemVersion() >= 6.0; }
