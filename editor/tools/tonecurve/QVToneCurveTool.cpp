/*
 * Builds the tone curve panel and turns its five points into a filtered image. A change in the
 * curve view arrives at toneCurveDidChange, which asks the preview renderer to update; that
 * renderer takes its work from previewRender, while executeWithCompletionBlock hands similar work
 * to the final renderer. Both kinds of work end in filteredImage with their own copies of the
 * points, so they do not read the views while rendering. setup creates the panel and curve view
 * that the button handlers and cleanup rely on.
 */
#include "editor/tools/tonecurve/QVToneCurveTool.h"

#include "editor/framework/CoreImageRender.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/tools/tonecurve/QVControlPoint.h"
#include "editor/tools/tonecurve/QVSplineCalculator.h"
#include "editor/tools/tonecurve/QVSplineInterpolator.h"
#include "editor/tools/tonecurve/QVToneCurveView.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/CIFilter.h"
#include "platform/imaging/CIVector.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAMediaTimingFunction.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScrollView.h"

#include <cmath>
#include <mutex>
#include <string>

namespace {

// Stand-in artwork for a bundle without the button images, so the buttons can still be seen and hit.
std::shared_ptr<UIImage> drawnGlyph(bool arrow)
{
    const CGSize size = CGSizeMake(30, 30);
    // A scale of 0 means the screen's own scale, so the glyph stays sharp on dense displays.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    auto context = UIGraphicsGetCurrentContext();
    if (context) {
        CGContextSetStrokeColorWithColor(context, UIColor::colorWithWhite(0.25, 1)->CGColor());
        CGContextSetLineWidth(context, 2.5);
        CGContextSetLineCap(context, CGLineCap::Round);
        CGContextBeginPath(context);
        if (arrow) {
            CGContextMoveToPoint(context, 8, 11);
            CGContextAddLineToPoint(context, 15, 19);
            CGContextAddLineToPoint(context, 22, 11);
        } else {
            // The arc starts at the top, (15, 6), and sweeps 306 degrees, leaving a gap before the
            // start. The arrowhead is centred on that starting point, with its tip at (19, 6).
            CGContextAddArc(context, 15, 15, 9, -M_PI / 2, M_PI * 1.2, 0);
            CGContextMoveToPoint(context, 15, 2);
            CGContextAddLineToPoint(context, 19, 6);
            CGContextAddLineToPoint(context, 15, 10);
        }
        CGContextStrokePath(context);
    }
    // The image has to be taken before the context ends, as it is read from the current context.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

} // namespace

void QVToneCurveTool::setup()
{
    auto editor = this->editor();
    if (!editor || !editor->isViewLoaded())
        return;
    auto [original, thumbnail] = QVPreviewRenderer::sourcesOf(*editor);
    m_originalImage = std::move(original);
    m_thumbnailImage = std::move(thumbnail);
    if (auto imageView = editor->imageView(); imageView && m_thumbnailImage)
        imageView->setImage(m_thumbnailImage);

    auto root = editor->view();
    const CGSize rootSize = root->frame().size;
    m_menuContainer
        = std::make_shared<UIView>(CGRectMake(0, rootSize.height - kPanelHeight, rootSize.width, kPanelHeight));
    m_menuContainer->setBackgroundColor(UIColor::colorWithWhite(1, 0.6));
    root->addSubview(m_menuContainer);

    // The width leaves room for the button column: in a 320-point panel the curve spans x = 10 to
    // 250 and the buttons x = 270 to 300.
    m_tonecurveView = QVToneCurveView::initWithSuperview(
        m_menuContainer, CGRectMake(10, 20, m_menuContainer->frame().size.width - 80, 240));
    // Set after initWithSuperview, whose first resetPoints therefore finds no delegate and does
    // not ask for a preview of the untouched curve. The view holds the tool weakly, so the two do
    // not keep each other alive.
    m_tonecurveView->setDelegate(std::static_pointer_cast<QVToneCurveGridDelegate>(sharedAs<QVToneCurveTool>()));
    m_tonecurveView->setBackgroundColor(UIColor::clearColor());
    m_tonecurveView->setGridColor(UIColor::colorWithWhite(0, 0.2));
    // The points already exist here, which matters because the colour is passed on only to points
    // present at the time of the call.
    m_tonecurveView->setPointColor(UIColor::colorWithWhite(0.5, 1));
    m_tonecurveView->setLineColor(UIColor::colorWithWhite(0.5, 1));
    m_tonecurveView->setContinuous(false);

    const CGRect curve = m_tonecurveView->frame();
    const CGFloat right = curve.origin.x + curve.size.width;
    const CGFloat bottom = curve.origin.y + curve.size.height;
    m_hideButton = panelButton(CGRectMake(right + 20, 15, 30, 30), "arrowIconAssetsName", "btn_arrow.png", true);
    m_hideButton->addTarget(sharedAs<QVToneCurveTool>(), &QVToneCurveTool::pushedHideBtn, UIControlEventTouchUpInside);
    m_resetButton
        = panelButton(CGRectMake(right + 20, bottom - 30, 30, 30), "resetIconAssetsName", "btn_reset.png", false);
    m_resetButton->addTarget(
        sharedAs<QVToneCurveTool>(), &QVToneCurveTool::pushedResetBtn, UIControlEventTouchUpInside);

    // Starts the panel just below the bottom edge, shifted by its own 280 points, so that
    // animating back to the identity slides it up. The identity also serves later as the mark of a
    // raised panel.
    m_menuContainer->setTransform(
        CGAffineTransformMakeTranslation(0, rootSize.height - m_menuContainer->frame().origin.y));
    std::weak_ptr<UIView> container = m_menuContainer;
    UIView::animateWithDuration(kSlideDuration, [container] {
        if (auto view = container.lock())
            view->setTransform(CGAffineTransformIdentity);
    });
}

// Needs m_menuContainer, to which it adds the button. An image found through the option key or
// file name wins; otherwise the drawn glyph is used.
std::shared_ptr<UIButton> QVToneCurveTool::panelButton(CGRect frame, const char* key, const char* imageName, bool arrow)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    auto image = imageForKey(key, imageName);
    button->setImage(image ? image : drawnGlyph(arrow), UIControlStateNormal);
    m_menuContainer->addSubview(button);
    return button;
}

void QVToneCurveTool::cleanup()
{
    // Runs before the early return, so the final renderer is cleaned up even when setup built no
    // panel.
    m_finalRender.cleanup();
    auto editor = this->editor();
    if (!m_menuContainer)
        return;
    const CGFloat height = editor && editor->isViewLoaded() ? editor->view()->frame().size.height : 0;
    std::weak_ptr<UIView> container = m_menuContainer;
    UIView::animateWithDuration(
        kSlideDuration,
        [container, height] {
            // The move is added to the current transform because the panel may already be lowered.
            // In a 568-point view, a panel lowered by 200 has its frame at y = 488; another 80
            // takes it fully off screen.
            if (auto view = container.lock())
                view->setTransform(CGAffineTransformConcat(
                    view->transform(), CGAffineTransformMakeTranslation(0, height - view->frame().origin.y)));
        },
        [container](bool) {
            // The panel leaves the view tree only after the slide, or it would vanish at once. The
            // weak reference lets the block outlive the panel.
            if (auto view = container.lock())
                view->removeFromSuperview();
        });
}

QVToneCurveTool::Points QVToneCurveTool::currentPoints() const
{
    // Without a curve view the answer is the straight diagonal, the same values that a reset
    // gives.
    if (!m_tonecurveView)
        return { CGPointMake(0, 0), CGPointMake(0.25, 0.25), CGPointMake(0.5, 0.5), CGPointMake(0.75, 0.75),
            CGPointMake(1, 1) };
    return m_tonecurveView->pointValues();
}

void QVToneCurveTool::toneCurveDidChange(QVToneCurveView*) { m_preview.update(); }

QVPreviewRenderer::Render QVToneCurveTool::previewRender() const
{
    // An empty function stands for nothing to render, as when setup found no reduced image.
    if (!m_thumbnailImage)
        return {};
    // The image pointer and points are captured by value now, on the caller's side, so a later
    // drag cannot change a render under way and the closure needs neither the tool nor its views.
    return [source = m_thumbnailImage, points = currentPoints()] { return filteredImage(source, points); };
}

std::shared_ptr<UIImage> QVToneCurveTool::filteredImage(const std::shared_ptr<UIImage>& image, const Points& points)
{
    auto filter = qv::filterOnImage("CIToneCurve", image);
    if (!filter)
        return nullptr;
    // The keys run from inputPoint0 to inputPoint4 in array order, which is also left to right
    // because the curve view keeps its x values ordered.
    for (size_t i = 0; i < points.size(); ++i)
        filter->setValue(CIVector::vectorWithX(points[i].x, points[i].y), "inputPoint" + std::to_string(i));
    return qv::renderOutputImage(*filter);
}

void QVToneCurveTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    // The points are fixed at the moment of the call, and the full image goes through the same
    // filter as the preview, so both follow the same curve.
    m_finalRender.execute(
        std::move(completionBlock),
        [original = m_originalImage, points = currentPoints()] { return filteredImage(original, points); },
        QVFinalRender::Indicator::overEditor());
}

void QVToneCurveTool::pushedHideBtn(UIButton* sender)
{
    auto editor = this->editor();
    if (!m_menuContainer || !editor || !editor->isViewLoaded())
        return;
    std::weak_ptr<UIView> container = m_menuContainer;
    std::weak_ptr<UIView> button = sender ? sender->sharedAs<UIView>() : nullptr;
    // The panel's transform is the only record of whether it is raised: identity means raised,
    // anything else lowered. Other code that transforms the panel would upset this toggle.
    if (CGAffineTransformIsIdentity(m_menuContainer->transform())) {
        auto menu = editor->menuView();
        const CGFloat menuHeight = menu ? menu->frame().size.height : 0;
        // The frame is still untransformed here. With a 568-point view, the panel at y = 288 and
        // an 80-point menu, the shift is 200, leaving an 80-point strip visible.
        const CGFloat shift = editor->view()->frame().size.height - m_menuContainer->frame().origin.y - menuHeight;
        UIView::animateWithDuration(kSlideDuration, [container, button, shift] {
            if (auto view = container.lock())
                view->setTransform(CGAffineTransformMakeTranslation(0, shift));
            if (auto view = button.lock())
                view->setTransform(CGAffineTransformMakeRotation(M_PI));
        });
        // Blocks drags on the lowered curve; the curve view passes the setting on to its points,
        // which are not its subviews.
        m_tonecurveView->setUserInteractionEnabled(false);
    } else {
        UIView::animateWithDuration(kSlideDuration, [container, button] {
            if (auto view = container.lock())
                view->setTransform(CGAffineTransformIdentity);
            if (auto view = button.lock())
                view->setTransform(CGAffineTransformIdentity);
        });
        m_tonecurveView->setUserInteractionEnabled(true);
    }
}

void QVToneCurveTool::pushedResetBtn(UIButton* sender)
{
    // The reset reports to the delegate, so the preview is updated from here without a separate
    // call. A null sender skips just the spin below.
    if (m_tonecurveView)
        m_tonecurveView->resetPoints();
    if (!sender)
        return;
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    // One full turn ends where it began, so the button does not jump when the animation is
    // removed; the layer's own transform is left alone.
    spin->setToValue(double(float(-2 * M_PI)));
    spin->setDuration(kSlideDuration);
    spin->setCumulative(true);
    spin->setRepeatCount(1);
    spin->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
    sender->layer()->addAnimation(spin, "rotationAnimation");
}

std::string QVToneCurveToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVToneCurveTool_DefaultTitle", "ToneCurve");
}

// The tool depends on the CIToneCurve filter, which iOS has offered since 5.0.
bool QVToneCurveToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVToneCurveToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    // These keys must match the ones setup passes to panelButton, or the option would not reach
    // its button.
    options.set("arrowIconAssetsName", "");
    options.set("resetIconAssetsName", "");
    return options;
}

// The flag lets this be called repeatedly while registering each class once.
void qvRegisterToneCurveToolClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        runtime.registerClass<QVToneCurveView>();
        runtime.registerClass<QVControlPoint>();
        runtime.registerClass<QVSplineCalculator>();
        runtime.registerClass<QVSplineInterpolator>();
    });
}
