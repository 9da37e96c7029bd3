/*
 * Turns finger movement into strokes on an overlay image and merges that overlay with the photo at
 * the end. A pan becomes segments, and each segment replaces the overlay with a new image holding
 * the old one plus the stroke. The controls double as state: the preview's background is the
 * stroke colour, and the eraser icon's visibility is the drawing mode. setup must create the
 * drawing view and menu before the rest has an effect, and the handlers return early while the
 * views they need are absent.
 */
#include "editor/tools/draw/QVDrawTool.h"

#include "editor/framework/BrushMenu.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/UIView+Frame.h"
#include "platform/graphics/CGColorSpace.h"
#include "platform/graphics/CGGradient.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UISlider.h"

#include <algorithm>
#include <cmath>
#include <tuple>

void QVDrawTool::setup()
{
    auto editor = this->editor();
    std::tie(m_drawingView, m_menuView) = qv::addDrawingLayer(editor.get(), sharedAs<QVDrawTool>());
    if (!m_drawingView)
        return;
    auto image = editor->imageView()->image();
    // The on-screen image's size is kept for the final composition; without an image it is zero.
    m_originalImageSize = image ? image->size() : CGSizeZero;
    setMenu();
}

void QVDrawTool::cleanup() { qv::removeDrawingLayer(editor().get(), m_drawingView, m_menuView); }

void QVDrawTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    // Photo, overlay and size are captured by value here, so the composing lambda does not reach
    // back into the tool or its views.
    auto image = qv::editorImage(editor().get());
    auto overlay = m_drawingView ? m_drawingView->image() : nullptr;
    m_finalRender.execute(
        std::move(completionBlock),
        [image, overlay, size = m_originalImageSize] { return composedImage(image, overlay, size); },
        QVFinalRender::Indicator::none());
}

void QVDrawTool::setMenu()
{
    if (!m_menuView)
        return;
    // Leaves 90 points free beside the slider: a 320-point menu gives a 230-point slider.
    m_colorSlider = defaultSliderWithWidth(m_menuView->bounds().size.width - 70 - 20);
    setLeft(m_colorSlider, 10);
    setTop(m_colorSlider, 5);
    m_colorSlider->addTarget(sharedAs<QVDrawTool>(), &QVDrawTool::colorSliderDidChange, UIControlEventValueChanged);
    // The slider must already be stored in m_colorSlider and have its width, because
    // colorSliderBackground measures that member and returns null without it.
    m_colorSlider->setBackgroundColor(UIColor::colorWithPatternImage(colorSliderBackground()));
    m_colorSlider->setValue(0);
    m_menuView->addSubview(m_colorSlider);

    // Placed from the colour slider's bottom edge, so that slider has to be positioned first.
    std::tie(m_widthSlider, m_strokePreview, m_strokePreviewBackground, m_eraserIcon)
        = qv::addBrushControls(*m_menuView, CGPointMake(10, bottom(m_colorSlider) + 5), sharedAs<QVDrawTool>(),
            imageForKey("eraserIconAssetsName", "btn_eraser.png"));
    // Called by hand once the preview views exist, so that preview, thumb and first stroke start
    // in the colour of the slider's initial value.
    colorSliderDidChange(m_colorSlider.get());
}

std::shared_ptr<UISlider> QVDrawTool::defaultSliderWithWidth(CGFloat width) const { return qv::makeBrushSlider(width); }

std::shared_ptr<UIImage> QVDrawTool::widthSliderBackground() const { return qv::brushWedgeImage(m_widthSlider.get()); }

std::shared_ptr<UIImage> QVDrawTool::colorSliderBackground() const
{
    if (!m_colorSlider)
        return nullptr;
    const CGSize size = m_colorSlider->bounds().size;
    // A scale of 0 means the screen's own scale, which keeps the track sharp.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    if (auto context = UIGraphicsGetCurrentContext()) {
        auto track = CGPathCreateMutable();
        CGPathAddRoundedRect(track, nullptr, CGRectMake(5, (size.height - 10) / 2, size.width - 10, 5), 5, 5);
        CGContextAddPath(context, track);
        // From here on the gradient shows only inside the rounded track.
        CGContextClip(context);

        static constexpr CGFloat kComponents[] = {
            0, 0, 0, 1, // black
            1, 1, 1, 1, // white
            1, 0, 0, 1, // red
            1, 1, 0, 1, // yellow
            0, 1, 0, 1, // green
            0, 1, 1, 1, // cyan
            0, 0, 1, 1, // blue
        };
        // One location per colour above, four components each. A stop added or removed must change
        // both arrays and the count of 7 passed below.
        static constexpr CGFloat kLocations[] = { 0, 0.3, 1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6, 1 };
        auto gradient = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), kComponents, kLocations, 7);
        CGContextDrawLinearGradient(
            context, gradient, CGPointMake(5, 0), CGPointMake(size.width - 5, 0), kCGGradientDrawsAfterEndLocation);
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Maps a slider position to a colour in two ranges. 0.15 gives mid grey, and from 0.3 up to 1/3
// the minimum holds it at white. Beyond that 0.65 gives a hue of about 0.30, a green, and 1 gives
// about 0.63, a blue. The finite check comes first because clamp would let a NaN through.
std::shared_ptr<UIColor> QVDrawTool::colorForValue(double value)
{
    const double v = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (v < 1.0 / 3)
        return UIColor::colorWithWhite(std::min(v / 0.3, 1.0), 1);
    return UIColor::colorWithHue((v - 1.0 / 3) / 0.7 * 2 / 3, 1, 1, 1);
}

void QVDrawTool::colorSliderDidChange(UISlider* sender)
{
    // Ignored while erasing, so the preview keeps its eraser look; the slider's position is picked
    // up when drawing resumes.
    if (!sender || isErasing() || !m_strokePreview || !m_strokePreviewBackground)
        return;
    auto color = colorForValue(sender->value());
    m_strokePreview->setBackgroundColor(color);
    m_strokePreviewBackground->setBackgroundColor(color);
    sender->setThumbTintColor(color);
}

void QVDrawTool::widthSliderDidChange(UISlider* sender)
{
    if (sender && m_strokePreview)
        qv::applyBrushPreviewScale(*m_strokePreview, sender->value());
}

void QVDrawTool::strokePreviewDidTap(UIGestureRecognizer*)
{
    if (!m_eraserIcon)
        return;
    // Toggled before isErasing is asked, so the branches below see the new mode.
    m_eraserIcon->setHidden(!m_eraserIcon->isHidden());
    if (!isErasing()) {
        // Recomputes the colour from the slider, which may have moved while the eraser was on.
        colorSliderDidChange(m_colorSlider.get());
    } else if (m_strokePreview && m_strokePreviewBackground) {
        const auto textColor = qv::brushMenuTextColor();
        m_strokePreview->setBackgroundColor(textColor);
        m_strokePreviewBackground->setBackgroundColor(textColor);
    }
}

void QVDrawTool::drawingViewDidPan(UIGestureRecognizer* sender)
{
    if (!sender || !m_drawingView)
        return;
    if (auto segment = qv::brushSegment(*sender, *m_drawingView, m_prevDraggingPosition))
        drawLine(segment->first, segment->second);
}

void QVDrawTool::drawLine(CGPoint from, CGPoint to)
{
    if (!m_drawingView)
        return;
    auto overlay
        = qv::drawBrushStroke(m_drawingView->frame().size, brushWidth(), from, to, [this](const CGContextRef& context) {
              // The result replaces the whole overlay, so earlier strokes survive only by being
              // painted into it first.
              if (auto overlay = m_drawingView->image())
                  overlay->drawAtPoint(CGPointZero);
              if (auto color = strokeColor())
                  CGContextSetStrokeColorWithColor(context, color->CGColor());
              // Clear mode makes the stroke remove overlay pixels whatever its colour, leaving the
              // photo beneath untouched.
              if (isErasing())
                  CGContextSetBlendMode(context, CGBlendMode::Clear);
          });
    // When no image comes back, the previous overlay stays.
    if (overlay)
        m_drawingView->setImage(std::move(overlay));
}

// Same composition as the OK path, but done at once on the calling thread.
std::shared_ptr<UIImage> QVDrawTool::buildImage() const
{
    auto overlay = m_drawingView ? m_drawingView->image() : nullptr;
    return composedImage(qv::editorImage(editor().get()), overlay, m_originalImageSize);
}

std::shared_ptr<UIImage> QVDrawTool::composedImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& overlay, CGSize size)
{
    return qv::composeOverPhoto(image, overlay, size);
}

bool QVDrawTool::isErasing() const { return m_eraserIcon && !m_eraserIcon->isHidden(); }

// Uses 0.1 as the slider value until the width slider exists.
CGFloat QVDrawTool::brushWidth() const { return qv::brushWidth(m_widthSlider ? m_widthSlider->value() : 0.1f); }

std::shared_ptr<UIColor> QVDrawTool::strokeColor() const
{
    return m_strokePreview ? m_strokePreview->backgroundColor() : nullptr;
}

std::string QVDrawToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVDrawTool_DefaultTitle", "Draw");
}

bool QVDrawToolClass::isAvailable() const { return true; }

double QVDrawToolClass::defaultDockedNumber() const { return 4.5; }

Value QVDrawToolClass::optionalInfo() const { return qv::brushToolOptions(); }
