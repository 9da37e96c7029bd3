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
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

std::shared_ptr<UIColor> toolbarTextColor()
{
    auto theme = QVImageEditorTheme::theme();
    auto color = theme ? theme->toolbarTextColor() : nullptr;
    return color ? color : QVImageEditorTheme::sharedToolbarTextColor();
}

bool strokesAt(UIGestureRecognizerState state)
{
    return state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Changed;
}

} // namespace

void QVDrawTool::setup()
{
    auto editor = this->editor();
    auto imageView = editor ? editor->imageView() : nullptr;
    if (!imageView)
        return;
    auto image = imageView->image();
    m_originalImageSize = image ? image->size() : CGSizeZero;

    m_drawingView = std::make_shared<UIImageView>(imageView->bounds());
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    pan->setMaximumNumberOfTouches(1);
    pan->addTarget(sharedAs<QVDrawTool>(), &QVDrawTool::drawingViewDidPan);
    m_drawingView->addGestureRecognizer(pan);
    m_drawingView->setUserInteractionEnabled(true);

    imageView->addSubview(m_drawingView);
    imageView->setUserInteractionEnabled(true);
    qv::takeOneFinger(*editor);

    m_menuView = qv::addSlidingMenu(*editor);
    setMenu();
}

void QVDrawTool::cleanup()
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

void QVDrawTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    auto editor = this->editor();
    auto image = editor && editor->imageView() ? editor->imageView()->image() : nullptr;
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
    const CGSize menuSize = m_menuView->bounds().size;
    const CGFloat sliderWidth = menuSize.width - 70 - 20;

    m_colorSlider = defaultSliderWithWidth(sliderWidth);
    setLeft(m_colorSlider, 10);
    setTop(m_colorSlider, 5);
    m_colorSlider->addTarget(sharedAs<QVDrawTool>(), &QVDrawTool::colorSliderDidChange, UIControlEventValueChanged);
    m_colorSlider->setBackgroundColor(UIColor::colorWithPatternImage(colorSliderBackground()));
    m_colorSlider->setValue(0);
    m_menuView->addSubview(m_colorSlider);

    m_widthSlider = defaultSliderWithWidth(width(m_colorSlider));
    setLeft(m_widthSlider, 10);
    setTop(m_widthSlider, bottom(m_colorSlider) + 5);
    m_widthSlider->addTarget(sharedAs<QVDrawTool>(), &QVDrawTool::widthSliderDidChange, UIControlEventValueChanged);
    m_widthSlider->setValue(0.1f);
    m_widthSlider->setBackgroundColor(UIColor::colorWithPatternImage(widthSliderBackground()));
    m_menuView->addSubview(m_widthSlider);

    const auto textColor = toolbarTextColor();
    m_strokePreview = qv::makeBrushDisc(menuSize);
    m_strokePreview->layer()->setBorderWidth(1);
    m_strokePreview->layer()->setBorderColor(textColor);
    m_menuView->addSubview(m_strokePreview);

    m_strokePreviewBackground = qv::makeBrushDisc(menuSize);
    m_strokePreviewBackground->setAlpha(0.3);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(sharedAs<QVDrawTool>(), &QVDrawTool::strokePreviewDidTap);
    m_strokePreviewBackground->addGestureRecognizer(tap);
    m_menuView->insertSubviewAboveSubview(m_strokePreviewBackground, m_strokePreview);

    m_eraserIcon = std::make_shared<UIImageView>(m_strokePreview->frame());
    m_eraserIcon->setImage(imageForKey("eraserIconAssetsName", "btn_eraser.png"));
    m_eraserIcon->setHidden(true);
    m_menuView->addSubview(m_eraserIcon);

    colorSliderDidChange(m_colorSlider.get());
    widthSliderDidChange(m_widthSlider.get());
    m_menuView->setClipsToBounds(false);
}

std::shared_ptr<UISlider> QVDrawTool::defaultSliderWithWidth(CGFloat width) const { return qv::makeBrushSlider(width); }

std::shared_ptr<UIImage> QVDrawTool::widthSliderBackground() const
{
    if (!m_widthSlider)
        return nullptr;
    return qv::brushWedgeImage(m_widthSlider->bounds().size, toolbarTextColor());
}

std::shared_ptr<UIImage> QVDrawTool::colorSliderBackground() const
{
    if (!m_colorSlider)
        return nullptr;
    const CGSize size = m_colorSlider->bounds().size;
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    if (auto context = UIGraphicsGetCurrentContext()) {
        auto track = CGPathCreateMutable();
        CGPathAddRoundedRect(track, nullptr, CGRectMake(5, (size.height - 10) / 2, size.width - 10, 5), 5, 5);
        CGContextAddPath(context, track);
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
        static constexpr CGFloat kLocations[] = { 0, 0.3, 1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6, 1 };
        auto gradient = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), kComponents, kLocations, 7);
        CGContextDrawLinearGradient(
            context, gradient, CGPointMake(5, 0), CGPointMake(size.width - 5, 0), kCGGradientDrawsAfterEndLocation);
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<UIColor> QVDrawTool::colorForValue(double value)
{
    const double v = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (v < 1.0 / 3)
        return UIColor::colorWithWhite(std::min(v / 0.3, 1.0), 1);
    return UIColor::colorWithHue((v - 1.0 / 3) / 0.7 * 2 / 3, 1, 1, 1);
}

void QVDrawTool::colorSliderDidChange(UISlider* sender)
{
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
    m_eraserIcon->setHidden(!m_eraserIcon->isHidden());
    if (!isErasing()) {
        colorSliderDidChange(m_colorSlider.get());
    } else if (m_strokePreview && m_strokePreviewBackground) {
        const auto textColor = toolbarTextColor();
        m_strokePreview->setBackgroundColor(textColor);
        m_strokePreviewBackground->setBackgroundColor(textColor);
    }
}

void QVDrawTool::drawingViewDidPan(UIGestureRecognizer* sender)
{
    if (!sender || !m_drawingView)
        return;
    const CGPoint point = sender->locationInView(m_drawingView.get());
    if (sender->state() == UIGestureRecognizerState::Began)
        m_prevDraggingPosition = point;
    // A cancelled pan is not the user's stroke: it adds nothing, like the end of one.
    if (strokesAt(sender->state()))
        drawLine(m_prevDraggingPosition, point);
    m_prevDraggingPosition = point;
}

void QVDrawTool::drawLine(CGPoint from, CGPoint to)
{
    if (!m_drawingView)
        return;
    const CGSize size = m_drawingView->frame().size;
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    if (auto context = UIGraphicsGetCurrentContext()) {
        if (auto overlay = m_drawingView->image())
            overlay->drawAtPoint(CGPointZero);
        CGContextSetLineWidth(context, brushWidth());
        CGContextSetLineCap(context, CGLineCap::Round);
        if (auto color = strokeColor())
            CGContextSetStrokeColorWithColor(context, color->CGColor());
        if (isErasing())
            CGContextSetBlendMode(context, CGBlendMode::Clear);
        CGContextMoveToPoint(context, from.x, from.y);
        CGContextAddLineToPoint(context, to.x, to.y);
        CGContextStrokePath(context);
        if (auto overlay = UIGraphicsGetImageFromCurrentImageContext())
            m_drawingView->setImage(std::move(overlay));
    }
    UIGraphicsEndImageContext();
}

std::shared_ptr<UIImage> QVDrawTool::buildImage() const
{
    auto editor = this->editor();
    auto image = editor && editor->imageView() ? editor->imageView()->image() : nullptr;
    return composedImage(image, m_drawingView ? m_drawingView->image() : nullptr, m_originalImageSize);
}

std::shared_ptr<UIImage> QVDrawTool::composedImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& overlay, CGSize size)
{
    if (!image)
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, image->scale());
    image->drawAtPoint(CGPointZero);
    if (overlay)
        overlay->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

bool QVDrawTool::isErasing() const { return m_eraserIcon && !m_eraserIcon->isHidden(); }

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

Value QVDrawToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    options.set("eraserIconAssetsName", "");
    return options;
}
