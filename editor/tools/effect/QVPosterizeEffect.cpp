/*
 * Runs Core Image's CIColorPosterize over an image, with a level count taken from one slider.
 * Set-up builds the container, then the slider inside it, and copies the slider's value into an
 * atomic. A later slider change stores its value there, and renders take the level from that
 * atomic rather than from the slider, so applyEffect need not touch the views.
 */
#include "editor/tools/effect/QVPosterizeEffect.h"

#include "editor/framework/EffectSliders.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UISlider.h"

void QVPosterizeEffect::initWithSuperView(
    const std::shared_ptr<UIView>& superView, CGRect imageViewFrame, std::weak_ptr<QVImageToolInfo> toolInfo)
{
    QVEffectBase::initWithSuperView(superView, imageViewFrame, std::move(toolInfo));
    m_containerView = qv::makeEffectContainer(superView, superView ? superView->bounds() : CGRectZero);
    setUserInterface();
}

std::shared_ptr<UISlider> QVPosterizeEffect::sliderWithValue(float value, float minimumValue, float maximumValue)
{
    return qv::makeEffectSlider(sharedAs<QVPosterizeEffect>(), *m_containerView, value, minimumValue, maximumValue,
        false, &QVPosterizeEffect::sliderDidChange);
}

void QVPosterizeEffect::setUserInterface()
{
    // The slider counts in negated levels, so that dragging right means fewer: it starts at -4,
    // which inputsFor turns into 4 levels.
    m_levelSlider = sliderWithValue(-4, -10, -2);
    m_level.store(m_levelSlider->value());
    qv::placeBottomSlider(*m_levelSlider, *m_containerView);
}

void QVPosterizeEffect::sliderDidChange(UISlider* sender)
{
    // The store comes before the notification, so a render that it starts already reads the new
    // level.
    if (sender)
        m_level.store(sender->value());
    notifyParameterChange();
}

void QVPosterizeEffect::cleanup()
{
    if (m_containerView)
        m_containerView->removeFromSuperview();
}

qv::EffectInputs QVPosterizeEffect::inputsFor(CGSize, CGFloat, float level)
{
    return { { "inputLevels", qv::floatNumber(-level) } };
}

std::shared_ptr<UIImage> QVPosterizeEffect::applyEffect(const std::shared_ptr<UIImage>& image) const
{
    if (!image)
        return nullptr;
    return UIImage::imageWithCGImage(
        qv::renderEffect(kFilterName, image, inputsFor(image->size(), image->scale(), level())));
}

std::string QVPosterizeEffectClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVPosterizeEffect_DefaultTitle", "Posterize");
}

bool QVPosterizeEffectClass::isAvailable() const { return systemVersion() >= 6.0; }
