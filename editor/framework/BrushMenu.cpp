/*
 * Gives a painting tool its canvas, its menu and its bitmap work. A session opens with
 * addDrawingLayer, which covers the image view, reserves one finger through takeOneFinger and
 * slides a menu in; addBrushControls then fills a menu with slider and preview. During a drag,
 * brushSegment turns each touch position into a line from the previous one, in the form
 * drawBrushStroke takes to paint it, and composeOverPhoto merges a finished layer with the photo.
 * removeDrawingLayer closes the session. Nothing is remembered here between calls: the caller
 * keeps the layer, the menu, the controls and the last touch point.
 */
#include "editor/framework/BrushMenu.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/UIView+Frame.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

// In seconds, shared by the slide in and the slide out.
constexpr double kSlideDuration = 0.3;

// How far down the menu starts: the editor view's height less the menu's top.
CGFloat slideDistance(const std::shared_ptr<UIView>& menu, QVImageEditorViewController& editor)
{
    // Asked before view() is touched. A distance of 0 still lets slideMenuAway run its animation
    // and remove the menu.
    if (!editor.isViewLoaded())
        return 0;
    // For a view 800 points high and a menu whose top is at 720 this gives 80, which puts the
    // menu's top on the view's bottom edge.
    return height(editor.view()) - top(menu);
}

} // namespace

CGFloat brushWidth(float sliderValue)
{
    // 0.1 gives 6.5 points; 0.01 gives 0.65, which is raised to 1. The finite test is needed
    // because std::max would hand a NaN first argument straight back.
    const CGFloat width = CGFloat(sliderValue) * kBrushPreviewSide;
    return std::isfinite(width) ? std::max<CGFloat>(width, 1) : 1;
}

CGFloat brushPreviewScale(float sliderValue)
{
    // The floor also keeps the scale off zero, since applyBrushPreviewScale divides by it.
    return std::isfinite(sliderValue) ? std::max<CGFloat>(sliderValue, 0.05) : 0.05;
}

void applyBrushPreviewScale(UIView& preview, float sliderValue)
{
    const CGFloat scale = brushPreviewScale(sliderValue);
    preview.setTransform(CGAffineTransformMakeScale(scale, scale));
    // The transform shrinks the border with the disc, so the width is divided by the scale first:
    // at 0.1 the layer's border is 20 and shows as 2.
    preview.layer()->setBorderWidth(2 / scale);
}

std::shared_ptr<UISlider> makeBrushSlider(CGFloat width)
{
    auto slider = std::make_shared<UISlider>(CGRectMake(0, 0, width, kBrushMenuSliderHeight));
    slider->setMaximumTrackImage(std::make_shared<UIImage>(), UIControlStateNormal);
    slider->setMinimumTrackImage(std::make_shared<UIImage>(), UIControlStateNormal);
    slider->setThumbImage(std::make_shared<UIImage>(), UIControlStateNormal);
    slider->setThumbTintColor(UIColor::whiteColor());
    return slider;
}

std::shared_ptr<UIImage> brushWedgeImage(CGSize size, const std::shared_ptr<UIColor>& color)
{
    // Scale 0 picks the screen's scale. This call must be matched by the end call below even when
    // no context came back.
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    auto context = UIGraphicsGetCurrentContext();
    if (context) {
        const auto fill = color ? color->colorWithAlphaComponent(0.5) : UIColor::colorWithWhite(0, 0.5);
        CGContextSetFillColorWithColor(context, fill->CGColor());
        const CGFloat W = size.width;
        // At a height of 34, R is 10.2 and cy is 15, so the right cap runs from 4.8 down to 25.2,
        // a thickness of 20.4. Its centre sits R + 1 from the edge, which leaves 1 point free on
        // the right.
        const CGFloat R = size.height / 2 * 0.6;
        const CGFloat cy = size.height / 2 - 2;
        const CGFloat right = W - R - 1;
        constexpr CGFloat pi = std::numbers::pi;
        // Angles grow towards +y, which is down here: the left cap runs top, leftmost, bottom and the right cap
        // bottom, rightmost, top, both against the angle.
        CGContextBeginPath(context);
        CGContextAddArc(context, 6, cy, 1, 3 * pi / 2, pi / 2, true);
        CGContextAddLineToPoint(context, right, cy + R);
        CGContextAddArc(context, right, cy, R, pi / 2, -pi / 2, true);
        // Back to where the left arc began, one radius above its centre, so the upper edge slopes
        // like the lower one.
        CGContextAddLineToPoint(context, 6, cy - 1);
        CGContextClosePath(context);
        CGContextFillPath(context);
    }
    return UIGraphicsGetImageAndEndImageContext();
}

std::shared_ptr<UIImage> brushWedgeImage(const UIView* slider)
{
    if (!slider)
        return nullptr;
    return brushWedgeImage(slider->bounds().size, brushMenuTextColor());
}

std::shared_ptr<UIColor> brushMenuTextColor()
{
    auto theme = QVImageEditorTheme::theme();
    auto color = theme ? theme->toolbarTextColor() : nullptr;
    // The shared colour also steps in when there is a theme but it has no toolbar text colour.
    return color ? color : QVImageEditorTheme::sharedToolbarTextColor();
}

Value brushToolOptions()
{
    Value options = Value::dictionary();
    options.set("eraserIconAssetsName", "");
    return options;
}

void takeOneFinger(QVImageEditorViewController& editor)
{
    auto scrollView = editor.scrollView();
    if (!scrollView)
        return;
    if (auto pan = scrollView->panGestureRecognizer()) {
        // With two touches required, a one-finger drag no longer starts a scroll and is left to
        // the drawing layer's recogniser.
        pan->setMinimumNumberOfTouches(2);
        pan->setDelaysTouchesBegan(false);
    }
    if (auto pinch = scrollView->pinchGestureRecognizer())
        pinch->setDelaysTouchesBegan(false);
}

void releaseOneFinger(QVImageEditorViewController& editor)
{
    if (auto scrollView = editor.scrollView())
        if (auto pan = scrollView->panGestureRecognizer())
            pan->setMinimumNumberOfTouches(1);
}

std::shared_ptr<UIView> addSlidingMenu(QVImageEditorViewController& editor)
{
    auto editorMenu = editor.menuView();
    if (!editor.isViewLoaded() || !editorMenu)
        return nullptr;
    auto menu = std::make_shared<UIView>(editorMenu->frame());
    menu->setBackgroundColor(editorMenu->backgroundColor());
    editor.view()->addSubview(menu);
    // The distance is measured while the menu still has no transform, and the offset is set
    // outside the animation so that it becomes the starting position.
    menu->setTransform(CGAffineTransformMakeTranslation(0, slideDistance(menu, editor)));
    // Held weakly, so the animation does not keep alive a menu that its owner has dropped.
    std::weak_ptr<UIView> weakMenu = menu;
    UIView::animateWithDuration(kSlideDuration, [weakMenu] {
        if (auto strong = weakMenu.lock())
            strong->setTransform(CGAffineTransformIdentity);
    });
    return menu;
}

void slideMenuAway(const std::shared_ptr<UIView>& menu, QVImageEditorViewController& editor)
{
    if (!menu)
        return;
    // Worked out now and captured as a number, so the animation block needs no reference to the
    // editor.
    const CGFloat distance = slideDistance(menu, editor);
    std::weak_ptr<UIView> weakMenu = menu;
    // The completion block holds the menu strongly, unlike the animation block, so the menu lives
    // until it has left its superview even if the caller lets go at once. It removes the menu
    // whether or not the animation finished.
    UIView::animateWithDuration(
        kSlideDuration,
        [weakMenu, distance] {
            if (auto strong = weakMenu.lock())
                strong->setTransform(CGAffineTransformMakeTranslation(0, distance));
        },
        [menu](bool) { menu->removeFromSuperview(); });
}

std::shared_ptr<UIView> makeBrushDisc(CGSize menuSize)
{
    auto disc = std::make_shared<UIView>(CGRectMake(0, 0, kBrushPreviewSide, kBrushPreviewSide));
    disc->layer()->setCornerRadius(kBrushPreviewSide / 2);
    // The 65-point disc then spans W - 67.5 to W - 2.5.
    disc->setCenter(CGPointMake(menuSize.width - 35, menuSize.height / 2));
    return disc;
}

BrushControls addBrushControls(UIView& menu, CGPoint sliderOrigin, std::shared_ptr<UIImage> eraserImage)
{
    const CGSize menuSize = menu.bounds().size;
    // A menu 320 points wide gets a slider of 230.
    auto slider = makeBrushSlider(menuSize.width - 70 - 20);
    setLeft(slider, sliderOrigin.x);
    setTop(slider, sliderOrigin.y);
    slider->setValue(0.1f);
    // Needs the slider's final size: a pattern colour tiles, and a picture as large as the slider
    // shows exactly once.
    slider->setBackgroundColor(UIColor::colorWithPatternImage(brushWedgeImage(slider.get())));
    menu.addSubview(slider);

    auto disc = makeBrushDisc(menuSize);
    disc->layer()->setBorderWidth(1);
    disc->layer()->setBorderColor(brushMenuTextColor());
    menu.addSubview(disc);

    auto fullDisc = makeBrushDisc(menuSize);
    fullDisc->setAlpha(0.3);
    menu.insertSubviewAboveSubview(fullDisc, disc);

    // The frame is taken before the disc is scaled below, because a transform changes a view's
    // frame; afterwards the icon would come out at the brush's size instead of 65 by 65.
    auto eraserIcon = std::make_shared<UIImageView>(disc->frame());
    eraserIcon->setImage(std::move(eraserImage));
    eraserIcon->setHidden(true);
    menu.addSubview(eraserIcon);

    // Reads the value set above, so the preview starts as a disc 6.5 points across.
    applyBrushPreviewScale(*disc, slider->value());
    menu.setClipsToBounds(false);
    return { slider, disc, fullDisc, eraserIcon };
}

std::shared_ptr<UIImage> editorImage(const QVImageEditorViewController* editor)
{
    auto imageView = editor ? editor->imageView() : nullptr;
    return imageView ? imageView->image() : nullptr;
}

std::pair<std::shared_ptr<UIImageView>, std::shared_ptr<UIView>> addDrawingLayer(
    QVImageEditorViewController* editor, const std::shared_ptr<UIPanGestureRecognizer>& pan)
{
    auto imageView = editor ? editor->imageView() : nullptr;
    if (!imageView)
        return {};
    // Bounds rather than frame, because the layer becomes a subview of the image view.
    auto layer = std::make_shared<UIImageView>(imageView->bounds());
    pan->setMaximumNumberOfTouches(1);
    layer->addGestureRecognizer(pan);
    layer->setUserInteractionEnabled(true);

    imageView->addSubview(layer);
    // Touches reach a subview only through a parent that accepts them, so both views are switched
    // on.
    imageView->setUserInteractionEnabled(true);
    takeOneFinger(*editor);
    // The menu can still be null beside a valid layer, when the editor's view is not loaded or it
    // has no menu.
    return { layer, addSlidingMenu(*editor) };
}

void removeDrawingLayer(
    QVImageEditorViewController* editor, const std::shared_ptr<UIImageView>& layer, const std::shared_ptr<UIView>& menu)
{
    // The layer is taken off even when the editor is gone; the later steps need the editor.
    if (layer)
        layer->removeFromSuperview();
    if (!editor)
        return;
    if (auto imageView = editor->imageView())
        imageView->setUserInteractionEnabled(false);
    releaseOneFinger(*editor);
    slideMenuAway(menu, *editor);
}

std::optional<std::pair<CGPoint, CGPoint>> brushSegment(
    const UIGestureRecognizer& pan, const UIView& layer, CGPoint& last)
{
    const CGPoint point = pan.locationInView(&layer);
    const auto state = pan.state();
    // Began at (10, 10) gives a segment from that point to itself; Changed at (14, 12) then gives
    // (10, 10) to (14, 12); Ended gives none.
    if (state == UIGestureRecognizerState::Began)
        last = point;
    std::optional<std::pair<CGPoint, CGPoint>> segment;
    if (state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Changed)
        segment = std::make_pair(last, point);
    last = point;
    return segment;
}

std::shared_ptr<UIImage> drawBrushStroke(CGSize size, CGFloat width, CGPoint from, CGPoint to,
    const std::function<void(const CGContextRef& context)>& prepare)
{
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    if (auto context = UIGraphicsGetCurrentContext()) {
        // Must not be an empty function. It runs before the width and cap are set, so those two
        // hold for the stroke whatever it changes.
        prepare(context);
        CGContextSetLineWidth(context, width);
        // Round caps turn the zero-length segment of a first touch into a dot as wide as the
        // brush.
        CGContextSetLineCap(context, CGLineCap::Round);
        CGContextMoveToPoint(context, from.x, from.y);
        CGContextAddLineToPoint(context, to.x, to.y);
        CGContextStrokePath(context);
    }
    return UIGraphicsGetImageAndEndImageContext();
}

std::shared_ptr<UIImage> composeOverPhoto(
    const std::shared_ptr<UIImage>& photo, const std::shared_ptr<UIImage>& layer, CGSize size)
{
    if (!photo)
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, photo->scale());
    // The photo is drawn at its own size while the layer is stretched to `size`: a 400 by 300
    // layer over a 4000 by 3000 photo is enlarged ten times.
    photo->drawAtPoint(CGPointZero);
    if (layer)
        layer->drawInRect(CGRectMake(0, 0, size.width, size.height));
    return UIGraphicsGetImageAndEndImageContext();
}

} // namespace qv
