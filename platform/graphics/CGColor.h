#pragma once

#include "platform/graphics/CGColorSpace.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <vector>

class CGImage;

// A colour: components in its colour space followed by alpha (grey: white, alpha; RGB: red, green, blue, alpha), or
// a pattern that tiles an image. Immutable.
class CGColor {
public:
    CGColor(CGColorSpaceRef space, std::vector<CGFloat> componentsWithAlpha);
    // A pattern colour: the image tiles user space, `scale` image pixels per point, upright in a UIKit context.
    CGColor(std::shared_ptr<CGImage> patternImage, CGFloat patternScale);

    const CGColorSpaceRef& colorSpace() const { return m_space; }
    const std::vector<CGFloat>& components() const { return m_components; }
    CGFloat alpha() const { return m_components.empty() ? 1 : m_components.back(); }
    bool isPattern() const { return m_patternImage != nullptr; }
    const std::shared_ptr<CGImage>& patternImage() const { return m_patternImage; }
    CGFloat patternScale() const { return m_patternScale; }

    // Straight (not premultiplied) RGBA in 0..1, grey expanded; a pattern answers transparent black.
    void getRGBA(CGFloat rgba[4]) const;

private:
    CGColorSpaceRef m_space;
    std::vector<CGFloat> m_components;
    std::shared_ptr<CGImage> m_patternImage;
    CGFloat m_patternScale { 1 };
};

using CGColorRef = std::shared_ptr<const CGColor>;

// `components` holds the space's components and alpha. Nullptr for a null space or a pattern space.
CGColorRef CGColorCreate(const CGColorSpaceRef& space, const CGFloat* components);
CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha);
CGColorRef CGColorCreateCopyWithAlpha(const CGColorRef& color, CGFloat alpha);
size_t CGColorGetNumberOfComponents(const CGColorRef& color);
// Pointer into the colour's own storage, valid as long as the colour; nullptr for nil.
const CGFloat* CGColorGetComponents(const CGColorRef& color);
CGFloat CGColorGetAlpha(const CGColorRef& color);
CGColorSpaceRef CGColorGetColorSpace(const CGColorRef& color);
bool CGColorEqualToColor(const CGColorRef& a, const CGColorRef& b);
