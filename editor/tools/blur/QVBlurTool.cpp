/*
 * Lays a masked sharp photo over a blurred copy, on a thumbnail while the user adjusts and on the
 * full image at the end. A slider change blurs the thumbnail on a global queue and returns to the
 * main queue to store the result. Gestures and mode taps change only the guides or the mode and
 * reuse that stored blur. Both routes end in buildThumbnailImage, and the render works from a
 * Geometry snapshot instead of reading the views.
 */
#include "editor/tools/blur/QVBlurTool.h"

#include "editor/framework/EffectSliders.h"
#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/ToolMenuStrip.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/tools/blur/QVBlurBand.h"
#include "editor/tools/blur/QVBlurCircle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UIRotationGestureRecognizer.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

dispatch_queue_t globalQueue() { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }

struct ModeTile {
    const char* titleKey;
    const char* title;
    const char* imageKey;
    const char* imageName;
};

// A row's index becomes its tile's tag, which tappedBlurMenu converts to the blur type, so the
// rows must keep the order of the mode constants.
constexpr ModeTile kModeTiles[] = {
    { "QVBlurEffect_MenuItemNormal", "Normal", "nonrmalIconAssetsName", "btn_normal.png" },
    { "QVBlurEffect_MenuItemCircle", "Cirlcle", "circleIconAssetsName", "btn_circle.png" },
    { "QVBlurEffect_MenuItemBand", "Band", "bandIconAssetsName", "btn_band.png" },
};

bool finite(CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Scales about the coordinate origin, not the rectangle's centre, so a rectangle keeps its
// relative place on a resized image: (10, 20, 30, 40) by 2 gives (20, 40, 60, 80).
CGRect scaled(CGRect rect, CGFloat factor)
{
    return CGRectMake(
        rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor, rect.size.height * factor);
}

// A white bitmap of `size` at scale 1 with `draw` run over it; nullptr when the size leaves no pixels.
template<class Draw> std::shared_ptr<UIImage> whiteMask(CGSize size, Draw draw)
{
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    auto context = UIGraphicsGetCurrentContext();
    std::shared_ptr<UIImage> mask;
    if (context) {
        // White stands for "blurred" and black for "sharp", so whatever `draw` leaves untouched
        // ends up blurred.
        CGContextSetFillColorWithColor(context, UIColor::whiteColor()->CGColor());
        CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
        draw(context);
        mask = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return mask;
}

} // namespace

void QVBlurTool::setup()
{
    auto editor = this->editor();
    if (!editor || !editor->isViewLoaded())
        return;
    // Must be set before the first blur is requested below, because sliderDidChange and
    // previewRender do nothing while it is false.
    m_active = true;
    m_blurType = kNormal;
    auto imageView = editor->imageView();
    auto [original, thumbnail] = QVPreviewRenderer::sourcesOf(*editor);
    m_originalImage = std::move(original);
    m_thumbnailImage = std::move(thumbnail);
    m_circleMaskImage = QVImageEditorTheme::imageNamed(staticClass(), "circle.png");
    m_bandMaskImage = QVImageEditorTheme::imageNamed(staticClass(), "band.png");

    editor->fixZoomScaleWithAnimated(true);

    m_blurSlider = sliderWithValue(kDefaultStrength, 0, 1);
    // The slider sits inside its pill, so the pill is what moves: a menu top at 500 puts its
    // centre at 470.
    if (auto pill = m_blurSlider->superview()) {
        auto menu = editor->menuView();
        const CGFloat menuTop = menu ? menu->frame().origin.y : editor->view()->frame().size.height;
        pill->setCenter(CGPointMake(editor->view()->frame().size.width / 2, menuTop - 30));
    }

    // Shares the image view's frame and superview, so touch points and guide positions convert to
    // image positions by a plain width ratio.
    m_handlerView = std::make_shared<UIView>(imageView ? imageView->frame() : CGRectZero);
    if (auto superview = imageView ? imageView->superview() : nullptr)
        superview->addSubview(m_handlerView);
    setHandlerView();

    m_menuScroll = qv::makeToolMenuStrip(*editor);
    if (m_menuScroll) {
        setBlurMenu();
        qv::slideToolMenuStripIn(*m_menuScroll, *editor);
    }

    // Sizes the guides from the handler view, so it has to follow that view's creation. The slider
    // call after it starts the first blur, as no user change has happened yet.
    setDefaultParams();
    sliderDidChange(nullptr);
}

void QVBlurTool::cleanup()
{
    // Cleared first: a blur that finishes later may still be stored, but previewRender then
    // returns nothing to render.
    m_active = false;
    m_finalRender.cleanup();
    auto editor = this->editor();
    if (editor)
        editor->resetZoomScaleWithAnimated(true);
    if (auto pill = m_blurSlider ? m_blurSlider->superview() : nullptr)
        pill->removeFromSuperview();
    if (m_handlerView)
        m_handlerView->removeFromSuperview();
    qv::slideToolMenuStripOutAndRemove(m_menuScroll, editor);
}

std::shared_ptr<UISlider> QVBlurTool::sliderWithValue(double value, double minimumValue, double maximumValue)
{
    auto editor = this->editor();
    return qv::makePillSlider(sharedAs<QVBlurTool>(), editor && editor->isViewLoaded() ? editor->view().get() : nullptr,
        CGSizeMake(260, 30), float(value), float(minimumValue), float(maximumValue), false,
        &QVBlurTool::sliderDidChange);
}

void QVBlurTool::setBlurMenu()
{
    if (!m_menuScroll)
        return;
    auto self = sharedAs<QVBlurTool>();
    const CGFloat height = m_menuScroll->frame().size.height;
    CGFloat x = 0;
    long tag = 0;
    for (const auto& row : kModeTiles) {
        auto tile = QVImageEditorTheme::menuItemWithFrame(
            CGRectMake(x, 0, kTileWidth, height), self, &QVBlurTool::tappedBlurMenu, nullptr);
        tile->setTag(tag++);
        tile->setTitle(QVImageEditorTheme::localizedString(row.titleKey, row.title));
        tile->setIconImage(imageForKey(row.imageKey, row.imageName));
        // With nothing selected yet, the first tile, Normal, is picked, matching the mode set in
        // setup.
        if (!m_selectedMenu)
            setSelectedMenu(tile);
        m_menuScroll->addSubview(tile);
        x += kTileWidth;
    }
    qv::setToolMenuStripContentWidth(*m_menuScroll, x);
}

void QVBlurTool::setSelectedMenu(const std::shared_ptr<UIView>& menu) { qv::selectToolMenuTile(m_selectedMenu, menu); }

void QVBlurTool::tappedBlurMenu(UIGestureRecognizer& sender)
{
    auto tile = sender.view();
    if (!tile)
        return;
    setSelectedMenu(tile);
    tile->setAlpha(0.2);
    UIView::animateWithDuration(0.3, [tile] { tile->setAlpha(1.0); });

    const long tag = tile->tag();
    // A tap on the current mode gets the highlight and the flash but no new render.
    if (tag < kNormal || tag > kBand || unsigned(tag) == m_blurType)
        return;
    m_blurType = unsigned(tag);
    // Both guides come off and at most one goes back. The members keep them alive, so each guide's
    // position, size and angle survive a change of mode.
    if (m_circleView)
        m_circleView->removeFromSuperview();
    if (m_bandView)
        m_bandView->removeFromSuperview();
    std::shared_ptr<UIView> guide;
    if (m_blurType == kBand)
        guide = m_bandView;
    else if (m_blurType == kCircle)
        guide = m_circleView;
    if (guide && m_handlerView) {
        m_handlerView->addSubview(guide);
        // The guide may have faded to alpha 0 earlier; a redraw shows it again and restarts its
        // fade.
        guide->setNeedsDisplay();
    }
    buildThumbnailImage();
}

void QVBlurTool::setHandlerView()
{
    if (!m_handlerView)
        return;
    auto self = sharedAs<QVBlurTool>();
    auto delegate = std::static_pointer_cast<UIGestureRecognizerDelegate>(self);

    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(self, &QVBlurTool::tapHandlerView);
    tap->setDelegate(delegate);
    m_handlerView->addGestureRecognizer(tap);

    auto pan = std::make_shared<UIPanGestureRecognizer>();
    // One finger only, so that a two-finger pinch or turn is not also taken as a drag that moves
    // the guide.
    pan->setMaximumNumberOfTouches(1);
    pan->addTarget(self, &QVBlurTool::panHandlerView);
    m_handlerView->addGestureRecognizer(pan);

    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    pinch->addTarget(self, &QVBlurTool::pinchHandlerView);
    pinch->setDelegate(delegate);
    m_handlerView->addGestureRecognizer(pinch);

    auto rotation = std::make_shared<UIRotationGestureRecognizer>();
    rotation->addTarget(self, &QVBlurTool::rotateHandlerView);
    rotation->setDelegate(delegate);
    m_handlerView->addGestureRecognizer(rotation);
}

void QVBlurTool::setDefaultParams()
{
    const CGSize size = m_handlerView ? m_handlerView->frame().size : CGSizeZero;
    const CGFloat W = size.width, H = size.height;

    // The visible ellipse is 30% of this square. A 320 x 240 view gives R = 360, a frame of (-20,
    // -60, 360, 360) and an ellipse 108 across.
    const CGFloat R = 1.5 * std::min(W, H);
    m_circleView = std::make_shared<QVBlurCircle>(CGRectMake(W / 2 - R / 2, H / 2 - R / 2, R, R));
    m_circleView->setBackgroundColor(UIColor::clearColor());
    m_circleView->setColor(UIColor::whiteColor());

    // As long as the diagonal, the band spans the photo at any angle.
    const CGFloat D = std::sqrt(W * W + H * H);
    m_bandView = std::make_shared<QVBlurBand>(CGRectMake(0, 0, D, H));
    m_bandView->setCenter(CGPointMake(W / 2, H / 2));
    m_bandView->setBackgroundColor(UIColor::clearColor());
    m_bandView->setColor(UIColor::whiteColor());

    auto editor = this->editor();
    auto imageView = editor ? editor->imageView() : nullptr;
    const CGFloat viewWidth = imageView ? imageView->frame().size.width : 0;
    const CGFloat f = viewWidth > 0 && m_originalImage ? m_originalImage->size().width / viewWidth : 0;
    // Kept in the original image's units and taken before any rotation or scale, because the frame
    // of a transformed view is only its bounding box. With a 3200-wide image shown 320 x 240, f is
    // 10 and the frame (-40, 0, 400, 240) becomes (-400, 0, 4000, 2400).
    m_bandImageRect = scaled(m_bandView->frame(), f);
}

void QVBlurTool::sliderDidChange(UISlider*)
{
    if (!m_active || isExecuting() || !m_thumbnailImage || !m_blurSlider)
        return;
    // Numbers the requests in starting order so that blurDidFinish can recognise a late result.
    // The slider's value and the thumbnail are captured here, before the work leaves this thread,
    // and the weak reference lets the tool go away while a blur is running.
    const uint64_t serial = ++m_blurSerial;
    std::weak_ptr<QVBlurTool> weakSelf = sharedAs<QVBlurTool>();
    dispatch_async(globalQueue(), [weakSelf, serial, source = m_thumbnailImage, level = m_blurSlider->value()] {
        auto blurred = gaussBlurQuillora(source, level);
        dispatch_async(dispatch_get_main_queue(), [weakSelf, serial, blurred = std::move(blurred)]() mutable {
            if (auto self = weakSelf.lock())
                self->blurDidFinish(serial, std::move(blurred));
        });
    });
}

void QVBlurTool::blurDidFinish(uint64_t serial, std::shared_ptr<UIImage> blurred)
{
    // Accepts any result newer than the one shown, not just the latest, so the preview keeps up
    // during a drag. If request 2 finishes before 1, then 2 is shown, 1 is dropped and 3 still
    // replaces 2. A failed blur leaves the old image in place.
    if (!blurred || serial <= m_shownBlurSerial)
        return;
    m_shownBlurSerial = serial;
    m_blurImage = std::move(blurred);
    buildThumbnailImage();
}

void QVBlurTool::buildThumbnailImage() { m_preview.update(); }

// Returns an empty function until the first blur has arrived. Otherwise the images and geometry
// are captured by value, so later gestures or a newer blur do not change a render already under
// way.
QVPreviewRenderer::Render QVBlurTool::previewRender() const
{
    if (!m_active || !m_thumbnailImage || !m_blurImage)
        return {};
    return [sharp = m_thumbnailImage, blurred = m_blurImage, geometry = geometry()] {
        return buildResultImage(sharp, blurred, geometry);
    };
}

// Reads views, so it belongs on the main thread, before the work is handed over. The units are
// mixed: handlerSize, circleFrame and bandOffset are in view points, while bandImageRect and
// originalWidth are in the original image's units. Each mask function converts them with the
// matching ratio.
QVBlurTool::Geometry QVBlurTool::geometry() const
{
    Geometry geometry;
    geometry.blurType = m_blurType;
    geometry.handlerSize = m_handlerView ? m_handlerView->bounds().size : CGSizeZero;
    geometry.circleFrame = m_circleView ? m_circleView->frame() : CGRectZero;
    geometry.bandImageRect = m_bandImageRect;
    geometry.originalWidth = m_originalImage ? m_originalImage->size().width : 0;
    if (m_bandView) {
        geometry.bandRotation = m_bandView->rotation();
        geometry.bandScale = m_bandView->scale();
        geometry.bandOffset = m_bandView->offset();
    }
    geometry.circleMask = m_circleMaskImage;
    geometry.bandMask = m_bandMaskImage;
    return geometry;
}

std::shared_ptr<UIImage> QVBlurTool::buildResultImage(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& blurred, const Geometry& geometry)
{
    // Also covers a failed blur in the final render, which passes its blur result straight in.
    if (!image || !blurred)
        return nullptr;
    switch (geometry.blurType) {
    case kBand:
        return blurImage(image, blurred, bandMask(image->size(), geometry));
    case kCircle:
        return blurImage(image, blurred, circleMask(image->size(), geometry));
    default:
        return blurred;
    }
}

std::shared_ptr<UIImage> QVBlurTool::blurImage(const std::shared_ptr<UIImage>& image,
    const std::shared_ptr<UIImage>& blurred, const std::shared_ptr<UIImage>& mask)
{
    // The mask is null when the handler view has no width, and then there is no result rather than
    // an unmasked one.
    if (!image || !blurred || !mask)
        return nullptr;
    auto masked = maskedImageQuillora(image, mask);
    if (!masked)
        return nullptr;
    const CGSize size = blurred->size();
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    blurred->drawAtPoint(CGPointZero);
    // The blurred copy sets the output size, and the sharp part is stretched to it so that the two
    // layers line up even if their sizes differ.
    masked->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

std::shared_ptr<UIImage> QVBlurTool::circleMask(CGSize size, const Geometry& geometry)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative widths.
    if (!(geometry.handlerSize.width > 0))
        return nullptr;
    // One ratio serves both axes, which relies on the handler view having the image's proportions.
    // A 320-wide view and a 640-wide image turn (-20, -60, 360, 360) into (-40, -120, 720, 720).
    const CGRect rect = scaled(geometry.circleFrame, size.width / geometry.handlerSize.width);
    return whiteMask(size, [&](const CGContextRef& context) {
        if (geometry.circleMask) {
            geometry.circleMask->drawInRect(rect);
            return;
        }
        // Without a mask image, a hard-edged black ellipse fills exactly the area that
        // QVBlurCircle outlines.
        CGContextSetFillColorWithColor(context, UIColor::blackColor()->CGColor());
        CGContextFillEllipseInRect(context,
            CGRectMake(rect.origin.x + rect.size.width * 0.35, rect.origin.y + rect.size.height * 0.35,
                rect.size.width * 0.3, rect.size.height * 0.3));
    });
}

std::shared_ptr<UIImage> QVBlurTool::bandMask(CGSize size, const Geometry& geometry)
{
    if (!(geometry.handlerSize.width > 0) || !(geometry.originalWidth > 0))
        return nullptr;
    // Takes the band from the original's units to the mask's: a 3200-wide original and a 640-wide
    // mask give k = 0.2, so the centre (1600, 1200) lands on (320, 240).
    const CGFloat k = size.width / geometry.originalWidth;
    const CGFloat cx = geometry.bandImageRect.origin.x + geometry.bandImageRect.size.width / 2;
    const CGFloat cy = geometry.bandImageRect.origin.y + geometry.bandImageRect.size.height / 2;
    const CGRect rect = scaled(geometry.bandImageRect, k);
    return whiteMask(size, [&](const CGContextRef& context) {
        CGContextSaveGState(context);
        // The last call acts on the drawing first: centre to the origin, stretch, shift, turn,
        // then back into place. This matches QVBlurBand::transformFor, since a shift along y
        // before the turn equals a move along the turned normal. Swapping the shift and the
        // stretch would multiply the offset by the band's scale.
        CGContextTranslateCTM(context, k * cx, k * cy);
        CGContextRotateCTM(context, geometry.bandRotation);
        // The offset is in view points, so it is scaled by the handler's width rather than by k:
        // 10 in a 320-wide view is 20 in a 640-wide mask.
        CGContextTranslateCTM(context, 0, geometry.bandOffset * size.width / geometry.handlerSize.width);
        CGContextScaleCTM(context, 1, geometry.bandScale);
        CGContextTranslateCTM(context, -k * cx, -k * cy);
        if (geometry.bandMask) {
            geometry.bandMask->drawInRect(rect);
        } else {
            CGContextSetFillColorWithColor(context, UIColor::blackColor()->CGColor());
            CGContextFillRect(context,
                CGRectMake(
                    rect.origin.x, rect.origin.y + rect.size.height * 0.3, rect.size.width, rect.size.height * 0.4));
        }
        CGContextRestoreGState(context);
    });
}

double QVBlurTool::bandOffsetThrough(CGPoint point, CGSize handlerSize, double rotation)
{
    // Projects the point's distance from the centre onto the band's normal, which gives the offset
    // that makes the band's middle line pass through the point. In a 320 x 240 view, (200, 150)
    // gives 30 at rotation 0 and -40 at a quarter turn.
    return (point.y - handlerSize.height / 2) * std::cos(rotation)
        - (point.x - handlerSize.width / 2) * std::sin(rotation);
}

double QVBlurTool::circleSide(double startSide, double scale, CGSize handlerSize)
{
    const double lowest = 0.3 * std::min(handlerSize.width, handlerSize.height);
    // std::clamp needs its bounds in order, which the outer max guarantees. A 320 x 240 view
    // allows 72 to 960, so a side of 360 pinched to 0.1 stops at 72 instead of 36.
    const double highest = std::max(lowest, 3 * std::max(handlerSize.width, handlerSize.height));
    const double side = scale * startSide;
    return std::isfinite(side) ? std::clamp(side, lowest, highest) : std::clamp(startSide, lowest, highest);
}

double QVBlurTool::bandScale(double startScale, double scale)
{
    const double value = startScale * scale;
    // A start of 1.5 pinched by 2 stops at 2. The lower bound stays above zero, which also keeps
    // the 1 / scale line width in QVBlurBand::drawRect finite, at most 5.
    return std::clamp(std::isfinite(value) ? value : startScale, 0.2, 2.0);
}

double QVBlurTool::bandRotation(double startRotation, double rotation)
{
    const double value = startRotation + rotation;
    // A band looks the same after half a turn, so a quarter turn each way covers every angle. The
    // value stops at the limit and does not wrap: 1.2 + 0.6 gives about 1.571, not 1.8.
    return std::clamp(std::isfinite(value) ? value : startRotation, -M_PI / 2, M_PI / 2);
}

// Shared by tap and pan, and absolute: the guide jumps to the finger instead of following the
// distance dragged. The band uses only the part of the position along its normal, so sliding a
// finger along the band leaves it still.
void QVBlurTool::moveGuideTo(UIGestureRecognizer& recognizer)
{
    if (!m_handlerView || m_blurType == kNormal)
        return;
    const CGPoint p = recognizer.locationInView(m_handlerView.get());
    if (!finite(p))
        return;
    if (m_blurType == kBand && m_bandView)
        m_bandView->setOffset(bandOffsetThrough(p, m_handlerView->bounds().size, m_bandView->rotation()));
    else if (m_blurType == kCircle && m_circleView)
        m_circleView->setCenter(p);
    buildThumbnailImage();
}

void QVBlurTool::tapHandlerView(UIGestureRecognizer* sender)
{
    if (sender)
        moveGuideTo(*sender);
}

void QVBlurTool::panHandlerView(UIGestureRecognizer* sender)
{
    if (sender)
        moveGuideTo(*sender);
}

void QVBlurTool::pinchHandlerView(UIGestureRecognizer* sender)
{
    auto* pinch = dynamic_cast<UIPinchGestureRecognizer*>(sender);
    if (!pinch || !m_handlerView)
        return;
    // The recognizer's scale counts from the start of the pinch, so it is applied to the size
    // remembered at that moment. Applying it to the current size would compound with each event.
    const bool began = pinch->state() == UIGestureRecognizerState::Began;
    if (m_blurType == kBand && m_bandView) {
        if (began)
            m_pinchStartBandScale = m_bandView->scale();
        m_bandView->setScale(bandScale(m_pinchStartBandScale, pinch->scale()));
    } else if (m_blurType == kCircle && m_circleView) {
        if (began)
            m_pinchStartCircleFrame = m_circleView->frame();
        const CGRect start = m_pinchStartCircleFrame;
        const double side = circleSide(start.size.width, pinch->scale(), m_handlerView->bounds().size);
        // Half of the size change goes to each side, so the centre stays put: (-20, -60, 360, 360)
        // shrunk to 200 starts at (60, 20), still centred on (160, 120).
        m_circleView->setFrame(CGRectMake(start.origin.x + (start.size.width - side) / 2,
            start.origin.y + (start.size.height - side) / 2, side, side));
    } else {
        return;
    }
    buildThumbnailImage();
}

void QVBlurTool::rotateHandlerView(UIGestureRecognizer* sender)
{
    auto* rotation = dynamic_cast<UIRotationGestureRecognizer*>(sender);
    if (!rotation || m_blurType != kBand || !m_bandView)
        return;
    // The gesture's angle is also cumulative, so it is added to the angle the band had when the
    // turn began.
    if (rotation->state() == UIGestureRecognizerState::Began)
        m_rotationStartBandRotation = m_bandView->rotation();
    m_bandView->setRotation(bandRotation(m_rotationStartBandRotation, rotation->rotation()));
    buildThumbnailImage();
}

void QVBlurTool::executeWithCompletionBlock(QVImageToolCompletionBlock completionBlock)
{
    const double level = m_blurSlider ? m_blurSlider->value() : kDefaultStrength;
    // The full image is blurred afresh at the slider's level instead of enlarging the preview.
    // Level, image and geometry are read now, so the render does not depend on the views
    // afterwards.
    m_finalRender.execute(
        std::move(completionBlock),
        [original = m_originalImage, level, geometry = geometry()] {
            return buildResultImage(original, gaussBlurQuillora(original, level), geometry);
        },
        QVFinalRender::Indicator::centredIn(m_handlerView));
}

std::string QVBlurToolClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVBlurEffect_DefaultTitle", "Blur & Focus");
}

bool QVBlurToolClass::isAvailable() const { return systemVersion() >= 5.0; }

Value QVBlurToolClass::optionalInfo() const
{
    Value options = Value::dictionary();
    // These keys must match the imageKey entries in kModeTiles, which setBlurMenu uses to look up
    // the icons.
    options.set("nonrmalIconAssetsName", "");
    options.set("circleIconAssetsName", "");
    options.set("bandIconAssetsName", "");
    return options;
}

void qvRegisterBlurToolClasses()
{
    // Repeated calls, even from several threads, register the two guide classes just once.
    static std::once_flag once;
    std::call_once(once, [] {
        auto& runtime = ObjCRuntime::shared();
        runtime.registerClass<QVBlurCircle>();
        runtime.registerClass<QVBlurBand>();
    });
}
