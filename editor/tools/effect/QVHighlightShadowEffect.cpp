/*
 * Offers one slider from -1 to 1 and renders the shadow filter with its last value.
 * initWithSuperView builds the container and then the slider; after that, a slider event stores
 * the value in an atomic float and reports the change to the delegate. applyEffect reads that
 * float and not the slider.
 */
#include "editor/tools/effect/QVHighlightShadowEffect.h"

#include "editor/framework/EffectSliders.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UISlider.h"

void QVHighlightShadowEffect::initWithSuperView(
    const std::shared_ptr<UIView>& superView, CGRect imageViewFrame, std::weak_ptr<QVImageToolInfo> toolInfo)
{
    QVEffectBase::initWithSuperView(superView, imageViewFrame, std::move(toolInfo));
    m_containerView = qv::makeEffectContainer(superView, superView ? superView->bounds() : CGRectZero);
    setUserInterface();
}

std::shared_ptr<UISlider> QVHighlightShadowEffect::sliderWithValue(float value, float minimumValue, float maximumValue)
{
    return qv::makeEffectSlider(sharedAs<QVHighlightShadowEffect>(), *m_containerView, value, minimumValue,
        maximumValue, true, &QVHighlightShadowEffect::sliderDidChange);
}

void QVHighlightShadowEffect::setUserInterface()
{
    m_shadowSlider = sliderWithValue(0, -1, 1);
    // Taken from the slider rather than written as 0, so the stored amount and the control start
    // out equal.
    m_shadow.store(m_shadowSlider->value());
    qv::placeBottomSlider(*m_shadowSlider, *m_containerView);
}

void QVHighlightShadowEffect::sliderDidChange(UISlider* sender)
{
    // The value is stored before the report, so a preview started by it reads the new amount; a
    // null sender reports without changing the amount.
    if (sender)
        m_shadow.store(sender->value());
    notifyParameterChange();
}

void QVHighlightShadowEffect::cleanup()
{
    if (m_containerView)
        m_containerView->removeFromSuperview();
}

// The amount does not depend on size or scale, so the preview and the full image get the same
// number.
qv::EffectInputs QVHighlightShadowEffect::inputsFor(CGSize, CGFloat, float shadow)
{
    return { { "inputShadowAmount", qv::floatNumber(shadow) } };
}

std::shared_ptr<UIImage> QVHighlightShadowEffect::applyEffect(const std::shared_ptr<UIImage>& image) const
{
    if (!image)
        return nullptr;
    return UIImage::imageWithCGImage(
        qv::renderEffect(kFilterName, image, inputsFor(image->size(), image->scale(), shadow())));
}

std::string QVHighlightShadowEffectClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVHighlightSadowEffect_DefaultTitle", "Highlight");
}

bool QVHighlightShadowEffectClass::isAvailable() const { return systemVersion() >= 5.0; }
