/*
 * Paints colour back into a grey photo by cutting a grey copy with a mask. Each pan step becomes a
 * line segment, the segment is drawn into a new mask that replaces the old one, and the preview is
 * built again from the grey copy. The final render applies the same masking to the editor's image
 * away from the live views. setup has to come first, because it makes the views, the grey copy and
 * the photo size that the later steps read.
 */
#include "editor/tools/splash/QVSplashTool.h"

#include "editor/framework/BrushMenu.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/UIImage+Utility.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UISlider.h"

#include <tuple>

namespace {

// The grey through the mask as a plain bitmap with alpha: layer contents show pixels, not a mask attached to them.
std::shared_ptr<UIImage> flattenedPreview(const std::shared_ptr<UIImage>& gray, const std::shared_ptr<UIImage>& mask)
{
    auto masked = maskedImageQuillora(gray, mask);
    // With nothing to flatten, the pan handler keeps the picture already on screen.
    if (!masked)
        return nullptr;
    const CGSize size = masked->size();
    // The context is not opaque, so the parts cut away stay clear. Using the masked image's own
    // scale keeps its pixel density.
    UIGraphicsBeginImageContextWithOptions(size, false, masked->scale());
    masked->drawInRect(CGRectMake(0, 0, size.width, size.height));
    return UIGraphicsGetImageAndEndImageContext();
}

} // namespace

void QVSplashTool::setup()
{
    auto editor = this->editor();
    std::tie(m_drawingView, m_menuView) = qv::addDrawingLayer(editor.get(), sharedAs<QVSplashTool>());
    // Without a drawing view no grey copy or menu is made, and the stroke handlers return early.
    if (!m_drawingView)
        return;
    // The whole photo shows grey until colour is painted back.
    m_drawingView->setContentMode(UIViewContentMode::ScaleAspectFit);
    auto image = editor->imageView()->image();
    m_originalImageSize = image ? image->size() : CGSizeZero;
    const CGSize viewSize = m_drawingView->frame().size;
    // The grey copy is fitted into twice the view's width and height, so a 320 x 400 view gives a
    // 640 x 800 box. Every pan step masks this copy, not the full photo.
    m_grayImage = grayScaleImageQuillora(aspectFitQuillora(image, CGSizeMake(2 * viewSize.width, 2 * viewSize.height)));
    m_drawingView->setImage(m_grayImage);
    setMenu();
}

void QVSplashTool::cleanup() { qv::removeDrawingLayer(editor().get(), m_drawingView, m_menuView); }

void QVSplashTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    auto image = qv::editorImage(editor().get());
    // The lambda holds its own references and no `this`. A later stroke replaces m_maskImage
    // instead of drawing into it, so the render keeps the mask it started with.
    m_finalRender.execute(
        std::move(completionBlock),
        [image, mask = m_maskImage, size = m_originalImageSize] { return composedImage(image, mask, size); },
        QVFinalRender::Indicator::none());
}

void QVSplashTool::setMenu()
{
    if (!m_menuView)
        return;
    // Centres the slider: in a menu 80 high its top is 40 less half the slider's height.
    const CGFloat sliderTop = m_menuView->bounds().size.height / 2 - qv::kBrushMenuSliderHeight / 2;
    std::tie(m_widthSlider, m_strokePreview, m_strokePreviewBackground, m_eraserIcon)
        = qv::addBrushControls(*m_menuView, CGPointMake(10, sliderTop), sharedAs<QVSplashTool>(),
            imageForKey("eraserIconAssetsName", "btn_eraser.png"));
    const auto textColor = qv::brushMenuTextColor();
    m_strokePreview->setBackgroundColor(textColor);
    m_strokePreviewBackground->setBackgroundColor(textColor);
}

std::shared_ptr<UISlider> QVSplashTool::defaultSliderWithWidth(CGFloat width) const
{
    return qv::makeBrushSlider(width);
}

std::shared_ptr<UIImage> QVSplashTool::widthSliderBackground() const
{
    return qv::brushWedgeImage(m_widthSlider.get());
}

void QVSplashTool::widthSliderDidChange(UISlider* sender)
{
    // Only the preview is scaled here; drawLine reads the slider itself through brushWidth.
    if (sender && m_strokePreview)
        qv::applyBrushPreviewScale(*m_strokePreview, sender->value());
}

void QVSplashTool::strokePreviewDidTap(UIGestureRecognizer*)
{
    if (m_eraserIcon)
        m_eraserIcon->setHidden(!m_eraserIcon->isHidden());
}

void QVSplashTool::drawingViewDidPan(UIGestureRecognizer* sender)
{
    if (!sender || !m_drawingView)
        return;
    auto segment = qv::brushSegment(*sender, *m_drawingView, m_prevDraggingPosition);
    if (!segment)
        return;
    drawLine(segment->first, segment->second);
    // Starts from the untouched grey copy, not from the shown preview, so an erased stroke can
    // bring grey back.
    if (auto preview = flattenedPreview(m_grayImage, m_maskImage))
        m_drawingView->setImage(std::move(preview));
}

void QVSplashTool::drawLine(CGPoint from, CGPoint to)
{
    if (!m_drawingView)
        return;
    const CGSize size = m_drawingView->frame().size;
    // The mask has the view's size, in the same coordinates as the pan points. The old mask goes
    // in first and the new segment on top, so earlier strokes carry over.
    auto mask = qv::drawBrushStroke(size, brushWidth(), from, to, [this, size](const CGContextRef& context) {
        // The first stroke starts from an all-black mask: grey everywhere.
        if (m_maskImage) {
            m_maskImage->drawAtPoint(CGPointZero);
        } else {
            CGContextSetGrayFillColor(context, 0, 1);
            CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
        }
        // Erasing strokes with 0, the same level as the first fill; painting strokes with 1.
        CGContextSetGrayStrokeColor(context, isErasing() ? 0 : 1, 1);
    });
    // If the stroke yields no image, the strokes made so far are kept.
    if (mask)
        m_maskImage = std::move(mask);
}

std::shared_ptr<UIImage> QVSplashTool::buildImage() const
{
    // Composes at once on the calling thread, from the current mask.
    return composedImage(qv::editorImage(editor().get()), m_maskImage, m_originalImageSize);
}

std::shared_ptr<UIImage> QVSplashTool::composedImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& mask, CGSize size)
{
    if (!image)
        return nullptr;
    // Grey is made again from the image passed in, because the preview's copy is sized for the
    // screen.
    auto gray = grayScaleImageQuillora(image);
    return qv::composeOverPhoto(image, mask ? maskedImageQuillora(gray, mask) : gray, size);
}

bool QVSplashTool::isErasing() const { return m_eraserIcon && !m_eraserIcon->isHidden(); }

// A slider value of 0.1 is assumed until the slider exists.
CGFloat QVSplashTool::brushWidth() const { return qv::brushWidth(m_widthSlider ? m_widthSlider->value() : 0.1f); }

std::string QVSplashToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVSplashTool_DefaultTitle", "Splash");
}

bool QVSplashToolClass::isAvailable() const { return true; }

double QVSplashToolClass::defaultDockedNumber() const { return 4.6; }

Value QVSplashToolClass::optionalInfo() const { return qv::brushToolOptions(); }
