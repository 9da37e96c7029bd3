/*
 * Builds immutable colours as shared objects and answers questions about them. A plain colour
 * keeps its components with alpha last, while a pattern colour is drawn from an image and a scale.
 * Reading RGBA, copying with a new alpha and comparing therefore branch on isPattern() before they
 * look at components. The free functions accept a null colour, so callers can chain them without
 * testing in between.
 */
#include "platform/graphics/CGColor.h"

#include "platform/graphics/CGImage.h"

CGColor::CGColor(CGColorSpaceRef space, std::vector<CGFloat> componentsWithAlpha)
    : m_space(std::move(space))
    , m_components(std::move(componentsWithAlpha))
{
}

// The single component 1 makes alpha() report an opaque colour. A zero, negative or NaN scale
// fails the > 0 test and becomes 1, so a zero cannot make the pattern's matrix singular.
CGColor::CGColor(std::shared_ptr<CGImage> patternImage, CGFloat patternScale)
    : m_space(CGColorSpaceCreatePattern(nullptr))
    , m_components { 1 }
    , m_patternImage(std::move(patternImage))
    , m_patternScale(patternScale > 0 ? patternScale : 1)
{
}

void CGColor::getRGBA(CGFloat rgba[4]) const
{
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    if (isPattern() || !m_space)
        return;
    // The size is tested as well as the model because the constructor takes a vector of any
    // length; one that is too short leaves the result transparent black. Grey 0.5 with alpha 0.8
    // becomes 0.5, 0.5, 0.5, 0.8.
    if (m_space->model() == CGColorSpaceModel::Monochrome && m_components.size() >= 2) {
        rgba[0] = rgba[1] = rgba[2] = m_components[0];
        rgba[3] = m_components[1];
    } else if (m_space->model() == CGColorSpaceModel::RGB && m_components.size() >= 4) {
        for (int i = 0; i < 4; ++i)
            rgba[i] = m_components[i];
    }
}

CGColorRef CGColorCreate(const CGColorSpaceRef& space, const CGFloat* components)
{
    if (!space || !components || space->numberOfComponents() == 0)
        return nullptr;
    // One more than the space's count, for alpha: an RGB caller must supply 4 readable values and
    // a grey caller 2.
    size_t n = space->numberOfComponents() + 1;
    return std::make_shared<const CGColor>(space, std::vector<CGFloat>(components, components + n));
}

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    return std::make_shared<const CGColor>(
        CGColorSpaceCreateDeviceRGB(), std::vector<CGFloat> { red, green, blue, alpha });
}

CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha)
{
    return std::make_shared<const CGColor>(CGColorSpaceCreateDeviceGray(), std::vector<CGFloat> { gray, alpha });
}

CGColorRef CGColorCreateCopyWithAlpha(const CGColorRef& color, CGFloat alpha)
{
    if (!color)
        return nullptr;
    if (color->isPattern())
        return color;
    // A copy, since the original colour may be shared and must keep its alpha.
    auto components = color->components();
    if (components.empty())
        return color;
    components.back() = alpha;
    return std::make_shared<const CGColor>(color->colorSpace(), std::move(components));
}

size_t CGColorGetNumberOfComponents(const CGColorRef& color) { return color ? color->components().size() : 0; }

const CGFloat* CGColorGetComponents(const CGColorRef& color) { return color ? color->components().data() : nullptr; }

CGFloat CGColorGetAlpha(const CGColorRef& color) { return color ? color->alpha() : 0; }

CGColorSpaceRef CGColorGetColorSpace(const CGColorRef& color) { return color ? color->colorSpace() : nullptr; }

bool CGColorEqualToColor(const CGColorRef& a, const CGColorRef& b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // Patterns match by image identity, not by pixel content. A pattern and a plain colour differ
    // here because one of the image pointers is null.
    if (a->isPattern() || b->isPattern())
        return a->patternImage() == b->patternImage() && a->patternScale() == b->patternScale();
    // Spaces are compared by model, so two separate RGB space objects count as the same.
    // Components, alpha included, must match exactly.
    return CGColorSpaceGetModel(a->colorSpace()) == CGColorSpaceGetModel(b->colorSpace())
        && a->components() == b->components();
}
