/*
 * Renders a hue rotation whose angle comes from one slider. The slider sits in a container over
 * the image, its events store the angle in an atomic float and notify the delegate, and
 * applyEffect hands the stored angle to the filter. cleanup takes the container off the screen,
 * and a render that still holds the effect can go on, as it needs no view.
 */
#include "editor/tools/effect/QVHueEffect.h"

#include "editor/framework/EffectSliders.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UISlider.h"

#include <cmath>

void QVHueEffect::initWithSuperView(
    const std::shared_ptr<UIView>& superView, CGRect imageViewFrame, std::weak_ptr<QVImageToolInfo> toolInfo)
{
    QVEffectBase::initWithSuperView(superView, imageViewFrame, std::move(toolInfo));
    m_containerView = qv::makeEffectContainer(superView, superView ? superView->bounds() : CGRectZero);
    // Only the hue effect keeps its controls inside its layer.
    m_containerView->setClipsToBounds(true);
    setUserInterface();
}

std::shared_ptr<UISlider> QVHueEffect::sliderWithValue(float value, float minimumValue, float maximumValue)
{
    return qv::makeEffectSlider(sharedAs<QVHueEffect>(), *m_containerView, value, minimumValue, maximumValue, true,
        &QVHueEffect::sliderDidChange);
}

void QVHueEffect::setUserInterface()
{
    // The range is one full turn with the neutral 0 in the middle; the two ends, -pi and pi, give
    // the same hues.
    m_hueSlider = sliderWithValue(0, float(-M_PI), float(M_PI));
    m_hue.store(m_hueSlider->value());
    qv::placeBottomSlider(*m_hueSlider, *m_containerView);
}

void QVHueEffect::sliderDidChange(UISlider* sender)
{
    // Stored before notifying, so a preview started from the callback reads the new angle.
    if (sender)
        m_hue.store(sender->value());
    notifyParameterChange();
}

void QVHueEffect::cleanup()
{
    if (m_containerView)
        m_containerView->removeFromSuperview();
}

qv::EffectInputs QVHueEffect::inputsFor(CGSize, CGFloat, float hue)
{
    return { { kCIInputAngleKey, qv::floatNumber(hue) } };
}

std::shared_ptr<UIImage> QVHueEffect::applyEffect(const std::shared_ptr<UIImage>& image) const
{
    if (!image)
        return nullptr;
    return UIImage::imageWithCGImage(
        qv::renderEffect(kFilterName, image, inputsFor(image->size(), image->scale(), hue())));
}

std::string QVHueEffectClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVHueEffect_DefaultTitle", "Hue");
}

bool QVHueEffectClass::isAvailable() const { return systemVersion() >= 5.0; }
