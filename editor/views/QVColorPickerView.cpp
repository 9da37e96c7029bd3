/*
 * Lays out a hue wheel and two rotated sliders and keeps them in step. The wheel holds the current
 * colour: slider moves are pushed into it, and its change callback repaints both slider tracks and
 * then tells the delegate. Hue and brightness are read back from the wheel, saturation and alpha
 * from the sliders. customeInit has to run first, on a picker owned by a shared_ptr; until then
 * the component getters answer 0 and the colour setters change nothing.
 */
#include "editor/views/QVColorPickerView.h"

#include "editor/framework/UIView+Frame.h"
#include "editor/views/QVHueCircleView.h"
#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGColorSpace.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGradient.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UISlider.h"

#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>

namespace {

constexpr CGFloat kTrackInset = 5;
constexpr CGFloat kTrackThickness = 10;
constexpr CGFloat kCheckerSide = 5;

using RGB = std::array<CGFloat, 3>;

// A grey answers one level for all three; a colour with no RGB or white form reads as black.
RGB rgbOf(const std::shared_ptr<UIColor>& color)
{
    RGB rgb { 0, 0, 0 };
    CGFloat alpha = 0;
    CGFloat white = 0;
    if (!color)
        return rgb;
    if (color->getRed(&rgb[0], &rgb[1], &rgb[2], &alpha))
        return rgb;
    if (color->getWhite(&white, &alpha))
        return { white, white, white };
    // A fresh black rather than rgb, so the answer does not depend on whether a failed getRed
    // wrote to it.
    return { 0, 0, 0 };
}

// The slider's upright track size: its bounds do not turn with its transform.
CGSize trackSize(const std::shared_ptr<UISlider>& slider) { return slider ? slider->bounds().size : CGSizeMake(0, 0); }

// A track image of the given size, clipped to the rounded bar along its centre line.
std::shared_ptr<UIImage> drawTrack(CGSize size, const std::function<void(const CGContextRef&)>& draw)
{
    // Not opaque, so the area around the bar stays transparent; a scale of 0 means the screen's
    // own scale.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    auto context = UIGraphicsGetCurrentContext();
    // The insets take 5 points from each end, so a track 10 wide or less has no bar and draw is
    // not called. A 162 x 34 track gets a 152 x 10 bar from x 5 to 157 and y 12 to 22.
    if (context && size.width > 2 * kTrackInset) {
        auto clip = CGPathCreateMutable();
        CGPathAddRoundedRect(clip, nullptr,
            CGRectMake(kTrackInset, (size.height - kTrackThickness) / 2, size.width - 2 * kTrackInset, kTrackThickness),
            kTrackInset, kTrackInset);
        CGContextAddPath(context, clip);
        CGContextClip(context);
        draw(context);
    }
    // The image has to be read while its context is still current. Ending the context then
    // balances the begin above, whether or not a bar was drawn.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The components are two RGBA stops, start then end. The gradient line stops at width - 10 while
// the bar runs on to width - 5, so drawing past the end location fills the last 5 points with the
// end colour. For a width of 162 the blend spans x 5 to 152 and the bar ends at 157.
void drawHorizontalGradient(const CGContextRef& context, CGFloat width, const std::array<CGFloat, 8>& components)
{
    const std::array<CGFloat, 2> locations { 0, 1 };
    auto gradient
        = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components.data(), locations.data(), 2);
    if (gradient)
        CGContextDrawLinearGradient(context, gradient, CGPointMake(kTrackInset, 0),
            CGPointMake(width - 2 * kTrackInset, 0), kCGGradientDrawsAfterEndLocation);
}

std::shared_ptr<UIColor> patternOrNil(const std::shared_ptr<UIImage>& image)
{
    return image ? UIColor::colorWithPatternImage(image) : nullptr;
}

} // namespace

std::shared_ptr<QVColorPickerView> QVColorPickerView::create() { return create(CGRectMake(0, 0, 0, kDefaultHeight)); }

std::shared_ptr<QVColorPickerView> QVColorPickerView::create(CGRect frame)
{
    // Layout waits until make_shared has returned, because weak_from_this() yields nothing inside
    // a constructor.
    auto picker = std::make_shared<QVColorPickerView>(frame);
    picker->customeInit();
    return picker;
}

QVColorPickerView::QVColorPickerView()
    : UIView(CGRectZero)
{
}

QVColorPickerView::QVColorPickerView(CGRect frame)
    : UIView(frame)
{
}

void QVColorPickerView::awakeFromNib() { customeInit(); }

void QVColorPickerView::customeInit()
{
    // A second layout would stack a second wheel and pair of sliders over the first.
    if (m_hueCircle)
        return;
    // Without a shared owner the lock gives null and the method leaves before building anything,
    // so a later call can still do the layout.
    auto self = std::dynamic_pointer_cast<QVColorPickerView>(weak_from_this().lock());
    if (!self)
        return;
    // The height drives the whole layout. At 180 the wheel covers x 0 to 180, the sliders are 162
    // long and centred at x 200 and 240, and the view becomes 270 wide.
    const CGFloat height = frame().size.height;
    setBackgroundColor(UIColor::clearColor());

    // Built first because both track images take their colours from the wheel. Each slider must
    // likewise be stored in its member before its image is drawn, since the image size is read
    // from that member.
    m_hueCircle = QVHueCircleView::create(CGRectMake(0, 0, height, height));
    m_hueCircle->setDelegate(self);
    addSubview(m_hueCircle);

    m_saturationSlider = defaultSliderWithWidth(0.9 * height);
    m_saturationSlider->setCenter(CGPointMake(height + 20, height / 2));
    m_saturationSlider->addTarget(self, &QVColorPickerView::saturationSliderDidChange, UIControlEventValueChanged);
    m_saturationSlider->setBackgroundColor(patternOrNil(saturationSliderBackground()));
    addSubview(m_saturationSlider);

    m_alphaSlider = defaultSliderWithWidth(0.9 * height);
    m_alphaSlider->setCenter(CGPointMake(m_saturationSlider->center().x + 40, height / 2));
    m_alphaSlider->addTarget(self, &QVColorPickerView::alphaSliderDidChange, UIControlEventValueChanged);
    m_alphaSlider->setBackgroundColor(patternOrNil(alphaSliderBackground()));
    addSubview(m_alphaSlider);

    setWidth(self, m_alphaSlider->center().x + 30);
}

std::shared_ptr<UISlider> QVColorPickerView::defaultSliderWithWidth(double width) const
{
    // A NaN, infinite or negative length becomes 0, so no invalid frame reaches the slider.
    const CGFloat w = std::isfinite(width) && width > 0 ? width : 0;
    auto slider = std::make_shared<UISlider>(CGRectMake(0, 0, w, kSliderThickness));
    slider->setValue(1.0f);
    slider->setMinimumTrackTintColor(UIColor::clearColor());
    slider->setMaximumTrackTintColor(UIColor::clearColor());
    // Empty track images leave the background pattern as the whole visible track.
    slider->setMinimumTrackImage(std::make_shared<UIImage>(), UIControlStateNormal);
    slider->setMaximumTrackImage(std::make_shared<UIImage>(), UIControlStateNormal);
    slider->setThumbTintColor(UIColor::whiteColor());
    // A quarter turn anticlockwise puts the minimum at the bottom and the maximum at the top. The
    // bounds stay w x 34, which is why the track images are drawn horizontally.
    slider->setTransform(CGAffineTransformMakeRotation(-std::numbers::pi / 2));
    return slider;
}

std::shared_ptr<UIColor> QVColorPickerView::color() const { return m_hueCircle ? m_hueCircle->color() : nullptr; }

void QVColorPickerView::setColor(const std::shared_ptr<UIColor>& color)
{
    CGFloat h = 0, s = 0, b = 0, a = 0, white = 0;
    // A null colour, or one with neither an HSB nor a white form, leaves the sliders where they
    // are but is still handed to the wheel. The sliders are set before the wheel, so a delegate
    // told of the change reads the new saturation and alpha.
    if (m_saturationSlider && m_alphaSlider && color) {
        if (color->getHue(&h, &s, &b, &a)) {
            // Black looks the same at any saturation, so its slider goes to full instead of to s:
            // b = 0 gives 1, while s = 0.4 with b = 0.5 gives 0.4.
            m_saturationSlider->setValue(b == 0 ? 1.0f : float(s));
            m_alphaSlider->setValue(float(a));
        } else if (color->getWhite(&white, &a)) {
            // Greys follow the same rule: white 0.5 has saturation 0, but white 0 is black and
            // gives 1.
            m_saturationSlider->setValue(white == 0 ? 1.0f : 0.0f);
            m_alphaSlider->setValue(float(a));
        }
    }
    if (m_hueCircle)
        m_hueCircle->setColor(color);
}

void QVColorPickerView::setColorWithHue(double hue, double saturation, double brightness, double alpha)
{
    if (m_saturationSlider && m_alphaSlider) {
        // The slider ignores a NaN; the wheel reads a non-finite component as 0, and so must the slider.
        const bool black = !std::isfinite(brightness) || brightness <= 0;
        // Zero, negative and non-finite brightness all count as black and give 1. With brightness
        // 0.5, a NaN saturation gives 0 and a saturation of 0.7 gives 0.7.
        m_saturationSlider->setValue(black ? 1.0f : std::isfinite(saturation) ? float(saturation) : 0.0f);
        m_alphaSlider->setValue(std::isfinite(alpha) ? float(alpha) : 0.0f);
    }
    if (m_hueCircle)
        m_hueCircle->setColorWithHue(hue, saturation, brightness, alpha);
}

double QVColorPickerView::hueComponent() const { return m_hueCircle ? m_hueCircle->hue() : 0; }

// Answered by the slider, so after setColor with black this is 1, whatever saturation the colour
// itself carried.
double QVColorPickerView::saturationComponent() const { return m_saturationSlider ? m_saturationSlider->value() : 0; }

double QVColorPickerView::brightnessComponent() const { return m_hueCircle ? m_hueCircle->brightness() : 0; }

double QVColorPickerView::alphaComponent() const { return m_alphaSlider ? m_alphaSlider->value() : 0; }

// Changes only the saturation held by the wheel. The delegate is not called from here; it hears of
// the change through hueCircleViewDidChange.
void QVColorPickerView::saturationSliderDidChange(UISlider* slider)
{
    if (slider && m_hueCircle)
        m_hueCircle->setColorSaturation(slider->value());
}

void QVColorPickerView::alphaSliderDidChange(UISlider* slider)
{
    if (slider && m_hueCircle)
        m_hueCircle->setColorAlpha(slider->value());
}

// The pattern is a finished image, so it has to be drawn again whenever the wheel's hue or
// brightness changes.
void QVColorPickerView::setSaturationSliderColor()
{
    if (m_saturationSlider)
        m_saturationSlider->setBackgroundColor(patternOrNil(saturationSliderBackground()));
}

void QVColorPickerView::setAlphaSliderColor()
{
    if (m_alphaSlider)
        m_alphaSlider->setBackgroundColor(patternOrNil(alphaSliderBackground()));
}

std::shared_ptr<UIImage> QVColorPickerView::saturationSliderBackground() const
{
    const CGSize size = trackSize(m_saturationSlider);
    const double hue = m_hueCircle ? m_hueCircle->hue() : 0;
    const double brightness = m_hueCircle ? m_hueCircle->brightness() : 0;
    // The track runs from white to the wheel's hue at full saturation and current brightness. Hue
    // 0 with brightness 1 ends in (1, 0, 0); with brightness 0.5 it ends in (0.5, 0, 0).
    const RGB target = rgbOf(UIColor::colorWithHue(hue, 1, brightness, 1));
    return drawTrack(size, [&](const CGContextRef& context) {
        drawHorizontalGradient(context, size.width, { 1, 1, 1, 1, target[0], target[1], target[2], 1 });
    });
}

std::shared_ptr<UIImage> QVColorPickerView::alphaSliderBackground() const
{
    const CGSize size = trackSize(m_alphaSlider);
    const RGB current = rgbOf(color());
    return drawTrack(size, [&](const CGContextRef& context) {
        // On a 162 x 34 track the loop adds 33 squares. Even ones cover y 17 to 22 and odd ones y
        // 12 to 17, which together span the height of the clipped bar.
        CGContextSetFillColorWithColor(context, UIColor::colorWithWhite(0.9, 1)->CGColor());
        // Two staggered rows of squares along the centre line: a light checkerboard behind the colour.
        for (int i = 0; i < size.width / kCheckerSide; ++i)
            CGContextAddRect(context,
                CGRectMake(kCheckerSide * i, size.height / 2 - kCheckerSide * (i % 2), kCheckerSide, kCheckerSide));
        CGContextFillPath(context);
        // Painted over the squares, so they show through at the transparent end. Both stops share
        // one RGB, so only the opacity changes along the track; the current alpha plays no part,
        // since rgbOf drops it.
        drawHorizontalGradient(
            context, size.width, { current[0], current[1], current[2], 0, current[0], current[1], current[2], 1 });
    });
}

// Both tracks are repainted before the delegate is called, so it finds the picker already showing
// the new colour. The delegate is held weakly; locking it keeps it alive for the length of the
// call.
void QVColorPickerView::hueCircleViewDidChange(QVHueCircleView& view)
{
    setSaturationSliderColor();
    setAlphaSliderColor();
    if (auto delegate = m_delegate.lock())
        delegate->colorPickerViewColorDidChange(*this, view.color());
}

void qvRegisterColorPickerViewClasses()
{
    // Later calls return without touching the runtime, and concurrent ones wait for the first to
    // finish.
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        runtime.registerClass<QVHueCircleView>();
        runtime.registerClass<QVColorPickerView>({ "_QVHueCircleViewDelegate" });
    });
}
