/*
 * Pixellates the image with square cells and trims the transparent border from the result. One
 * slider stores a radius from 0 to 1, inputsFor turns it into a cell size relative to the image,
 * and applyEffect renders, finds the part that is not transparent and crops to it. The radius
 * crosses from the main thread to the worker through an atomic float.
 */
#include "editor/tools/effect/QVPixellateEffect.h"

#include "editor/framework/EffectSliders.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/CIVector.h"
#include "platform/uikit/UISlider.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Describes how to walk the alpha bytes of a row: start at alphaOffset, then step by
// bytesPerPixel.
struct AlphaLayout {
    size_t bytesPerPixel;
    size_t alphaOffset;
};

// Where a pixel's alpha byte sits; nothing for layouts without alpha.
std::optional<AlphaLayout> alphaLayout(qv::PixelFormat format)
{
    switch (format) {
    case qv::PixelFormat::BGRA:
    case qv::PixelFormat::RGBA:
    case qv::PixelFormat::RGBAStraight:
    case qv::PixelFormat::BGRAStraight:
        // Alpha is the last of four bytes, so the pixel at x = 2 has it at byte 2 x 4 + 3 = 11 of
        // the row.
        return AlphaLayout { 4, 3 };
    case qv::PixelFormat::ARGB:
    case qv::PixelFormat::ARGBStraight:
        return AlphaLayout { 4, 0 };
    case qv::PixelFormat::Alpha:
        return AlphaLayout { 1, 0 };
    // The X byte is padding and must not be read as alpha: a zero there would make an opaque pixel
    // count as transparent.
    case qv::PixelFormat::BGRX:
    case qv::PixelFormat::RGBX:
    case qv::PixelFormat::XRGB:
    case qv::PixelFormat::Gray:
        return std::nullopt;
    }
    // Reached only for a value not listed above, which is then treated as having no alpha.
    return std::nullopt;
}

} // namespace

void QVPixellateEffect::initWithSuperView(
    const std::shared_ptr<UIView>& superView, CGRect imageViewFrame, std::weak_ptr<QVImageToolInfo> toolInfo)
{
    QVEffectBase::initWithSuperView(superView, imageViewFrame, std::move(toolInfo));
    m_containerView = qv::makeEffectContainer(superView, superView ? superView->bounds() : CGRectZero);
    setUserInterface();
}

std::shared_ptr<UISlider> QVPixellateEffect::sliderWithValue(float value, float minimumValue, float maximumValue)
{
    return qv::makeEffectSlider(sharedAs<QVPixellateEffect>(), *m_containerView, value, minimumValue, maximumValue,
        false, &QVPixellateEffect::sliderDidChange);
}

void QVPixellateEffect::setUserInterface()
{
    m_radiusSlider = sliderWithValue(0.5f, 0, 1);
    m_radius.store(m_radiusSlider->value());
    qv::placeBottomSlider(*m_radiusSlider, *m_containerView);
}

void QVPixellateEffect::sliderDidChange(UISlider* sender)
{
    if (sender)
        m_radius.store(sender->value());
    notifyParameterChange();
}

void QVPixellateEffect::cleanup()
{
    if (m_containerView)
        m_containerView->removeFromSuperview();
}

qv::EffectInputs QVPixellateEffect::inputsFor(CGSize imageSize, CGFloat, float radius)
{
    const float shorter = float(std::min(imageSize.width, imageSize.height));
    // A 1000 x 800 image at radius 0.5 gets cells of 800 x 0.1 x 0.5 = 40. The scale must stay the
    // first entry and hold a double, because applyEffect reads it back through inputs.front().
    return { { kCIInputScaleKey, qv::floatNumber(shorter * 0.1f * radius) },
        { kCIInputCenterKey, CIVector::initWithX(imageSize.width * 0.5, imageSize.height * 0.5) } };
}

CGRect QVPixellateEffect::clippingRectForTransparentSpace(const CGImageRef& image)
{
    if (!image || !image->data())
        return CGRectZero;
    const size_t width = image->width(), height = image->height();
    auto layout = alphaLayout(image->pixelFormat());
    if (!layout)
        return CGRectMake(0, 0, CGFloat(width), CGFloat(height));
    // The edges start at the opposite extremes, so the first pixel with alpha sets all four. They
    // form no valid box until then, which is why found is tracked as well.
    size_t left = width, right = 0, top = height, bottom = 0;
    bool found = false;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* alpha = image->row(y) + layout->alphaOffset;
        for (size_t x = 0; x < width; ++x, alpha += layout->bytesPerPixel) {
            // Only an alpha of exactly zero is skipped, so faint, partly transparent edge pixels
            // stay inside the box.
            if (!*alpha)
                continue;
            found = true;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (!found)
        return CGRectZero;
    // Both edges are inclusive, hence the + 1: left 3 and right 7 give a width of 5.
    return CGRectMake(CGFloat(left), CGFloat(top), CGFloat(right - left + 1), CGFloat(bottom - top + 1));
}

std::shared_ptr<UIImage> QVPixellateEffect::applyEffect(const std::shared_ptr<UIImage>& image) const
{
    if (!image)
        return nullptr;
    auto inputs = inputsFor(image->size(), image->scale(), radius());
    // Below one pixel a cell is the pixel itself: nothing to pixellate, and no empty preview either.
    const double scale = std::get<double>(inputs.front().second);
    // The negated test also sends a NaN down this path. A 100 x 60 image at radius 0.1 gives 60 x
    // 0.1 x 0.1 = 0.6 and is returned without rendering.
    if (!(scale >= 1))
        return image;
    auto rendered = qv::renderEffect(kFilterName, image, inputs);
    if (!rendered)
        return nullptr;
    const CGRect opaque = clippingRectForTransparentSpace(rendered);
    // An image wrapped this way has scale 1, so the box measured in pixels can serve directly as
    // the crop rectangle.
    auto wrapped = UIImage::imageWithCGImage(rendered);
    // Nothing opaque to keep: show the render as it is rather than no image.
    if (CGRectIsEmpty(opaque))
        return wrapped;
    return cropQuillora(wrapped, opaque);
}

std::string QVPixellateEffectClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVPixellateEffect_DefaultTitle", "Pixelate");
}

bool QVPixellateEffectClass::isAvailable() const { return systemVersion() >= 6.0; }
