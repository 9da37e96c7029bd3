#pragma once

#include "platform/graphics/CGColor.h"
#include "platform/runtime/NSObject.h"

#include <memory>

class UIImage;

namespace qv {

struct RGBComponents {
    CGFloat red { 0 };
    CGFloat green { 0 };
    CGFloat blue { 0 };
};

// Hue (wrapped into [0, 1)), saturation and brightness (clamped into [0, 1]) to red, green and blue, as
// colorWithHue converts them; for pixel loops that cannot afford a colour object per pixel.
RGBComponents rgbFromHSB(CGFloat hue, CGFloat saturation, CGFloat brightness);

} // namespace qv

// A UIKit colour over a CGColor: RGB, white (grey) or a pattern image. Immutable; safe on any thread.
class UIColor : public NSObject {
    QV_OBJECT(UIColor, NSObject)
public:
    UIColor();
    explicit UIColor(CGColorRef color, std::shared_ptr<UIImage> patternImage = nullptr);

    // Components are taken as given (the device does not clamp them either).
    static std::shared_ptr<UIColor> colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static std::shared_ptr<UIColor> colorWithWhite(CGFloat white, CGFloat alpha);
    static std::shared_ptr<UIColor> colorWithHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha);
    static std::shared_ptr<UIColor> colorWithCGColor(const CGColorRef& color);
    // Nullptr for a nil image or an image without pixels.
    static std::shared_ptr<UIColor> colorWithPatternImage(const std::shared_ptr<UIImage>& image);

    static std::shared_ptr<UIColor> blackColor();
    static std::shared_ptr<UIColor> darkGrayColor();
    static std::shared_ptr<UIColor> lightGrayColor();
    static std::shared_ptr<UIColor> whiteColor();
    static std::shared_ptr<UIColor> grayColor();
    static std::shared_ptr<UIColor> redColor();
    static std::shared_ptr<UIColor> greenColor();
    static std::shared_ptr<UIColor> blueColor();
    static std::shared_ptr<UIColor> cyanColor();
    static std::shared_ptr<UIColor> yellowColor();
    static std::shared_ptr<UIColor> magentaColor();
    static std::shared_ptr<UIColor> orangeColor();
    static std::shared_ptr<UIColor> purpleColor();
    static std::shared_ptr<UIColor> brownColor();
    static std::shared_ptr<UIColor> clearColor();

    std::shared_ptr<UIColor> colorWithAlphaComponent(CGFloat alpha) const;

    // As on the device, each answers false (and leaves the outputs alone) when the colour's space does not
    // convert: RGB colours answer getRed and getHue, white colours getWhite and getRed, patterns none.
    // Null output pointers are skipped.
    bool getRed(CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) const;
    bool getWhite(CGFloat* white, CGFloat* alpha) const;
    bool getHue(CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) const;

    CGColorRef CGColor() const { return m_color; }
    // The image of a pattern colour, else nullptr.
    const std::shared_ptr<UIImage>& patternImage() const { return m_patternImage; }
    CGFloat alpha() const { return m_color ? m_color->alpha() : 0; }

    // Fill and stroke colour of the current UIGraphics context.
    void set() const;
    void setFill() const;
    void setStroke() const;

    bool isEqual(const std::shared_ptr<UIColor>& other) const;
    std::string description() const override;

private:
    CGColorRef m_color;
    std::shared_ptr<UIImage> m_patternImage;
};
