/*
 * Builds colour objects and reads them back as RGB, white or hue components. The component
 * factories and named colours all end in a new UIColor around a CGColor; hue input is first turned
 * into RGB by rgbFromHSB, and a pattern image is redrawn upright where needed before it becomes a
 * tile. The getters branch on the colour space model of the stored CGColor, so what a colour
 * answers depends on how it was made. The set methods hand that CGColor to the current context of
 * the calling thread's UIGraphics stack.
 */
#include "platform/graphics/UIColor.h"

#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

UIColor::UIColor()
    : m_color(CGColorCreateGenericGray(0, 1))
{
}

// A null colour falls back to opaque black, so the methods that dereference m_color without a
// check have one to read.
UIColor::UIColor(CGColorRef color, std::shared_ptr<UIImage> patternImage)
    : m_color(color ? std::move(color) : CGColorCreateGenericGray(0, 1))
    , m_patternImage(std::move(patternImage))
{
}

std::shared_ptr<UIColor> UIColor::colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    return std::make_shared<UIColor>(CGColorCreateGenericRGB(red, green, blue, alpha));
}

std::shared_ptr<UIColor> UIColor::colorWithWhite(CGFloat white, CGFloat alpha)
{
    return std::make_shared<UIColor>(CGColorCreateGenericGray(white, alpha));
}

namespace qv {

// Splits the hue circle into six sectors and blends between neighbouring corners within one. Hue
// 0.25 at full saturation and brightness gives sector 1.5, so i = 1 and f = 0.5; then p = 0 and q
// = 0.5, and the result is (0.5, 1, 0).
RGBComponents rgbFromHSB(CGFloat hue, CGFloat saturation, CGFloat brightness)
{
    // Subtracting the floor wraps negative hues as well: -0.25 becomes 0.75.
    CGFloat h = hue - std::floor(hue);
    CGFloat s = std::clamp(saturation, 0.0, 1.0), v = std::clamp(brightness, 0.0, 1.0);
    CGFloat sector = h * 6;
    // For a tiny negative hue the wrap above can round up to exactly 1, making sector 6; the
    // remainder brings it back to 0, which is red.
    int i = int(sector) % 6;
    CGFloat f = sector - std::floor(sector);
    CGFloat p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 1:
        return { q, v, p };
    case 2:
        return { p, v, t };
    case 3:
        return { p, q, v };
    case 4:
        return { t, p, v };
    case 5:
        return { v, p, q };
    default:
        return { v, t, p };
    }
}

} // namespace qv

std::shared_ptr<UIColor> UIColor::colorWithHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha)
{
    const qv::RGBComponents rgb = qv::rgbFromHSB(hue, saturation, brightness);
    return colorWithRed(rgb.red, rgb.green, rgb.blue, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithCGColor(const CGColorRef& color)
{
    // Null gives null here, before the constructor could turn it into black.
    if (!color)
        return nullptr;
    return std::make_shared<UIColor>(color);
}

std::shared_ptr<UIColor> UIColor::colorWithPatternImage(const std::shared_ptr<UIImage>& image)
{
    if (!image || !image->CGImage())
        return nullptr;
    CGImageRef tile = image->CGImage();
    if (image->imageOrientation() != UIImageOrientation::Up) {
        // The tile is kept upright so filling never has to apply an orientation.
        UIGraphicsBeginImageContextWithOptions(image->size(), false, image->scale());
        // Lands in the context just pushed, as drawAtPoint draws into the current one, and applies
        // the orientation on the way.
        image->drawAtPoint(CGPointZero);
        auto upright = UIGraphicsGetImageFromCurrentImageContext();
        // Popped before the result is checked, so a failed redraw leaves the stack balanced too.
        UIGraphicsEndImageContext();
        if (!upright)
            return nullptr;
        tile = upright->CGImage();
    }
    // The tile may be the redrawn copy, but patternImage() still gives back the caller's image.
    return std::make_shared<UIColor>(std::make_shared<const ::CGColor>(tile, image->scale()), image);
}

std::shared_ptr<UIColor> UIColor::blackColor() { return colorWithWhite(0, 1); }
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3.0, 1); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3.0, 1); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return colorWithWhite(1, 1); }
std::shared_ptr<UIColor> UIColor::grayColor() { return colorWithWhite(0.5, 1); }
std::shared_ptr<UIColor> UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
std::shared_ptr<UIColor> UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::cyanColor() { return colorWithRed(0, 1, 1, 1); }
std::shared_ptr<UIColor> UIColor::yellowColor() { return colorWithRed(1, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::magentaColor() { return colorWithRed(1, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
std::shared_ptr<UIColor> UIColor::purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
std::shared_ptr<UIColor> UIColor::brownColor() { return colorWithRed(0.6, 0.4, 0.2, 1); }
std::shared_ptr<UIColor> UIColor::clearColor() { return colorWithWhite(0, 0); }

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const
{
    // A pattern ignores the alpha: the result is a new object with the same colour and image.
    if (m_color->isPattern())
        return std::make_shared<UIColor>(m_color, m_patternImage);
    return std::make_shared<UIColor>(CGColorCreateCopyWithAlpha(m_color, alpha));
}

bool UIColor::getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const
{
    auto model = CGColorSpaceGetModel(m_color->colorSpace());
    // White colours pass as well, since getRGBA gives four components for them too; patterns stop
    // here before any output is written.
    if (model != CGColorSpaceModel::RGB && model != CGColorSpaceModel::Monochrome)
        return false;
    CGFloat rgba[4];
    m_color->getRGBA(rgba);
    if (red)
        *red = rgba[0];
    if (green)
        *green = rgba[1];
    if (blue)
        *blue = rgba[2];
    if (alpha)
        *alpha = rgba[3];
    return true;
}

bool UIColor::getWhite(CGFloat* white, CGFloat* alpha) const
{
    // An RGB colour is refused even when its three components are equal.
    if (CGColorSpaceGetModel(m_color->colorSpace()) != CGColorSpaceModel::Monochrome)
        return false;
    if (white)
        *white = m_color->components()[0];
    if (alpha)
        *alpha = m_color->alpha();
    return true;
}

// The inverse of rgbFromHSB: the largest component picks a pair of sectors, and the other two give
// the position within it. (1, 0, 0.5) has d = 1 with red largest, so h = -0.5 + 6 = 5.5, and the
// hue is 5.5 / 6, about 0.917.
bool UIColor::getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const
{
    if (CGColorSpaceGetModel(m_color->colorSpace()) != CGColorSpaceModel::RGB)
        return false;
    CGFloat rgba[4];
    m_color->getRGBA(rgba);
    CGFloat r = rgba[0], g = rgba[1], b = rgba[2];
    CGFloat mx = std::max({ r, g, b }), mn = std::min({ r, g, b }), d = mx - mn;
    CGFloat h = 0;
    // Greys have no spread, so their hue stays 0 and the divisions by d are skipped.
    if (d > 0) {
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    if (hue)
        *hue = h;
    // Black has a largest component of 0; the test avoids dividing by it.
    if (saturation)
        *saturation = mx > 0 ? d / mx : 0;
    if (brightness)
        *brightness = mx;
    if (alpha)
        *alpha = rgba[3];
    return true;
}

void UIColor::set() const
{
    setFill();
    setStroke();
}

void UIColor::setFill() const { CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), m_color); }

void UIColor::setStroke() const { CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), m_color); }

bool UIColor::isEqual(const std::shared_ptr<UIColor>& other) const
{
    // Pattern colours are compared by their CGColors alone; m_patternImage plays no part.
    return other && CGColorEqualToColor(m_color, other->m_color);
}

std::string UIColor::description() const
{
    char buffer[160];
    const auto& c = m_color->components();
    // The model decides how many components are read: two for white, four for RGB. Patterns print
    // a fixed name and read none.
    switch (CGColorSpaceGetModel(m_color->colorSpace())) {
    case CGColorSpaceModel::Monochrome:
        std::snprintf(buffer, sizeof buffer, "UIDeviceWhiteColorSpace %g %g", c[0], c[1]);
        break;
    case CGColorSpaceModel::RGB:
        std::snprintf(buffer, sizeof buffer, "UIDeviceRGBColorSpace %g %g %g %g", c[0], c[1], c[2], c[3]);
        break;
    default:
        std::snprintf(buffer, sizeof buffer, "UIPatternColor");
        break;
    }
    return buffer;
}
