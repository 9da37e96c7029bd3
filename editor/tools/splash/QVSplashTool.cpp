#include "editor/tools/splash/QVSplashTool.h"

#include "editor/framework/BrushMenu.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/framework/UIView+Frame.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITapGestureRecognizer.h"

namespace {

std::shared_ptr<UIColor> toolbarTextColor()
{
    auto theme = QVImageEditorTheme::theme();
    auto color = theme ? theme->toolbarTextColor() : nullptr;
    return color ? color : QVImageEditorTheme::sharedToolbarTextColor();
}

// The grey through the mask as a plain bitmap with alpha: layer contents show pixels, not a mask attached to them.
std::shared_ptr<UIImage> flattenedPreview(const std::shared_ptr<UIImage>& gray, const std::shared_ptr<UIImage>& mask)
{
    auto masked = maskedImageQuillora(gray, mask);
    if (!masked)
        return nullptr;
    const CGSize size = masked->size();
    UIGraphicsBeginImageContextWithOptions(size, false, masked->scale());
    masked->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto flat = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return flat;
}

bool strokesAt(UIGestureRecognizerState state)
{
    return state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Changed;
}

} // namespace

void QVSplashTool::setup()
{
    auto editor = this->editor();
    auto imageView = editor ? editor->imageView() : nullptr;
    if (!imageView)
        return;
    auto image = imageView->image();
    m_originalImageSize = image ? image->size() : CGSizeZero;

    m_drawingView = std::make_shared<UIImageView>(imageView->bounds());
    m_drawingView->setContentMode(UIViewContentMode::ScaleAspectFit);
    const CGSize viewSize = m_drawingView->frame().size;
    m_grayImage = grayScaleImageQuillora(aspectFitQuillora(image, CGSizeMake(2 * viewSize.width, 2 * viewSize.height)));
    m_drawingView->setImage(m_grayImage);

    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->setMaximumNumberOfTouches(1);
    pan->addTarget(sharedAs<QVSplashTool>(), &QVSplashTool::drawingViewDidPan);
    m_drawingView->addGestureRecognizer(pan);
    m_drawingView->setUserInteractionEnabled(true);

    imageView->addSubview(m_drawingView);
    imageView->setUserInteractionEnabled(true);
    qv::takeOneFinger(*editor);

    m_menuView = qv::addSlidingMenu(*editor);
    setMenu();
}

void QVSplashTool::cleanup()
{
    if (m_drawingView)
        m_drawingView->removeFromSuperview();
    auto editor = this->editor();
    if (!editor)
        return;
    if (auto imageView = editor->imageView())
        imageView->setUserInteractionEnabled(false);
    qv::releaseOneFinger(*editor);
    qv::slideMenuAway(m_menuView, *editor);
}

void QVSplashTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    auto editor = this->editor();
    auto image = editor && editor->imageView() ? editor->imageView()->image() : nullptr;
    m_finalRender.execute(
        std::move(completionBlock),
        [image, mask = m_maskImage, size = m_originalImageSize] { return composedImage(image, mask, size); },
        QVFinalRender::Indicator::none());
}

void QVSplashTool::setMenu()
{
    if (!m_menuView)
        return;
    const CGSize menuSize = m_menuView->bounds().size;

    m_widthSlider = defaultSliderWithWidth(menuSize.width - 70 - 20);
    setLeft(m_widthSlider, 10);
    setTop(m_widthSlider, menuSize.height / 2 - height(m_widthSlider) / 2);
    m_widthSlider->addTarget(sharedAs<QVSplashTool>(), &QVSplashTool::widthSliderDidChange, UIControlEventValueChanged);
    m_widthSlider->setValue(0.1f);
    m_widthSlider->setBackgroundColor(UIColor::colorWithPatternImage(widthSliderBackground()));
    m_menuView->addSubview(m_widthSlider);

    const auto textColor = toolbarTextColor();
    m_strokePreview = qv::makeBrushDisc(menuSize);
    m_strokePreview->layer()->setBorderWidth(1);
    m_strokePreview->layer()->setBorderColor(textColor);
    m_strokePreview->setBackgroundColor(textColor);
    m_menuView->addSubview(m_strokePreview);

    m_strokePreviewBackground = qv::makeBrushDisc(menuSize);
    m_strokePreviewBackground->setAlpha(0.3);
    m_strokePreviewBackground->setBackgroundColor(m_strokePreview->backgroundColor());
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(sharedAs<QVSplashTool>(), &QVSplashTool::strokePreviewDidTap);
    m_strokePreviewBackground->addGestureRecognizer(tap);
    m_menuView->insertSubviewAboveSubview(m_strokePreviewBackground, m_strokePreview);

    m_eraserIcon = std::make_shared<UIImageView>(m_strokePreview->frame());
    m_eraserIcon->setImage(imageForKey("eraserIconAssetsName", "btn_eraser.png"));
    m_eraserIcon->setHidden(true);
    m_menuView->addSubview(m_eraserIcon);

    widthSliderDidChange(m_widthSlider.get());
    m_menuView->setClipsToBounds(false);
}

std::shared_ptr<UISlider> QVSplashTool::defaultSliderWithWidth(CGFloat width) const
{
    return qv::makeBrushSlider(width);
}

std::shared_ptr<UIImage> QVSplashTool::widthSliderBackground() const
{
    if (!m_widthSlider)
        return nullptr;
    return qv::brushWedgeImage(m_widthSlider->bounds().size, toolbarTextColor());
}

void QVSplashTool::widthSliderDidChange(UISlider* sender)
{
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
    const CGPoint point = sender->locationInView(m_drawingView.get());
    if (sender->state() == UIGestureRecognizerState::Began)
        m_prevDraggingPosition = point;
    // A cancelled pan is not the user's stroke: it adds nothing, like the end of one.
    if (strokesAt(sender->state())) {
        drawLine(m_prevDraggingPosition, point);
        if (auto preview = flattenedPreview(m_grayImage, m_maskImage))
            m_drawingView->setImage(std::move(preview));
    }
    m_prevDraggingPosition = point;
}

void QVSplashTool::drawLine(CGPoint from, CGPoint to)
{
    if (!m_drawingView)
        return;
    const CGSize size = m_drawingView->frame().size;
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    if (auto context = UIGraphicsGetCurrentContext()) {
        if (m_maskImage) {
            m_maskImage->drawAtPoint(CGPointZero);
        } else {
            CGContextSetGrayFillColor(context, 0, 1);
            CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
        }
        CGContextSetLineWidth(context, brushWidth());
        CGContextSetLineCap(context, CGLineCap::Round);
        CGContextSetGrayStrokeColor(context, isErasing() ? 0 : 1, 1);
        CGContextMoveToPoint(context, from.x, from.y);
        CGContextAddLineToPoint(context, to.x, to.y);
        CGContextStrokePath(context);
        if (auto mask = UIGraphicsGetImageFromCurrentImageContext())
            m_maskImage = std::move(mask);
    }
    UIGraphicsEndImageContext();
}

std::shared_ptr<UIImage> QVSplashTool::buildImage() const
{
    auto editor = this->editor();
    auto image = editor && editor->imageView() ? editor->imageView()->image() : nullptr;
    return composedImage(image, m_maskImage, m_originalImageSize);
}

std::shared_ptr<UIImage> QVSplashTool::composedImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& mask, CGSize size)
{
    if (!image)
        return nullptr;
    auto gray = grayScaleImageQuillora(image);
    auto layer = mask ? maskedImageQuillora(gray, mask) : gray;
    UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
    image->drawAtPoint(CGPointZero);
    if (layer)
        layer->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

bool QVSplashTool::isErasing() const { return m_eraserIcon && !m_eraserIcon->isHidden(); }

CGFloat QVSplashTool::brushWidth() const { return qv::brushWidth(m_widthSlider ? m_widthSlider->value() : 0.1f); }

std::string QVSplashToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVSplashTool_DefaultTitle", "Splash");
}

bool QVSplashToolClass::isAvailable() const { return true; }

double QVSplashToolClass::defaultDockedNumber() const { return 4.6; }

Value QVSplashToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("eraserIconAssetsName", "");
    return options;
}
