/*
 * Turns touches on the image into a spot centre and size, and feeds these to Core Image's
 * CIVignetteEffect. Taps and drags set X and Y through moveSpotTo, a pinch sets R, and both then
 * have drawCircleView place the circle from the stored values. The values are fractions of the
 * container, so inputsFor can apply them to an image of another size. They are atomics, because
 * renders read them while gestures may be writing.
 */
#include "editor/tools/effect/QVSpotEffect.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/UIView+Frame.h"
#include "editor/tools/effect/QVSpotCircle.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/CIVector.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

// The size a pinch started from (R + 0.1), shared by every spot in the process.
double s_pinchStartSize = 0.6;

// Position as a share of length, held to 0 to 1: at length 200, position 250 gives 1 and -20 gives
// 0.
double clampedFraction(double position, double length)
{
    // Written as a negation so that a NaN length is caught along with zero and negative ones; the
    // spot then goes to the middle.
    if (!(length > 0))
        return 0.5;
    const double fraction = position / length;
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.5;
}

} // namespace

void QVSpotEffect::initWithSuperView(
    const std::shared_ptr<UIView>& superView, CGRect imageViewFrame, std::weak_ptr<QVImageToolInfo> toolInfo)
{
    QVEffectBase::initWithSuperView(superView, imageViewFrame, std::move(toolInfo));
    m_containerView = qv::makeEffectContainer(superView, imageViewFrame);
    // Reset before setUserInterface, whose drawCircleView call already reads all three.
    m_X.store(0.5);
    m_Y.store(0.5);
    m_R.store(0.5);
    setUserInterface();
}

void QVSpotEffect::setUserInterface()
{
    auto self = sharedAs<QVSpotEffect>();
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(self, &QVSpotEffect::tapContainerView);
    tap->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self));
    m_containerView->addGestureRecognizer(tap);

    auto pan = std::make_shared<UIPanGestureRecognizer>();
    // With one touch allowed, the two fingers of a pinch do not drag the spot as well.
    pan->setMaximumNumberOfTouches(1);
    pan->addTarget(self, &QVSpotEffect::panContainerView);
    m_containerView->addGestureRecognizer(pan);

    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    pinch->addTarget(self, &QVSpotEffect::pinchContainerView);
    pinch->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self));
    m_containerView->addGestureRecognizer(pinch);

    m_circleView = std::make_shared<QVSpotCircle>();
    m_circleView->setBackgroundColor(UIColor::clearColor());
    m_circleView->setColor(UIColor::whiteColor());
    m_containerView->addSubview(m_circleView);
    drawCircleView();
}

void QVSpotEffect::drawCircleView()
{
    if (!m_containerView || !m_circleView)
        return;
    const CGSize size = m_containerView->bounds().size;
    // The 0.1 keeps a visible spot at R 0. In a 300 x 400 container with R 0.5 the spot is 300 *
    // 0.6 = 180 across and the circle 216.
    const double side = std::min(size.width, size.height) * (R() + 0.1) * 1.2;
    setWidth(m_circleView, side);
    setHeight(m_circleView, side);
    // The centre is set after both sides, so any shift caused by the resizing is overwritten.
    m_circleView->setCenter(CGPointMake(size.width * X(), size.height * Y()));
    m_circleView->setNeedsDisplay();
}

void QVSpotEffect::moveSpotTo(UIGestureRecognizer& recognizer)
{
    if (!m_containerView)
        return;
    const CGPoint location = recognizer.locationInView(m_containerView.get());
    const CGSize size = m_containerView->bounds().size;
    m_X.store(clampedFraction(location.x, size.width));
    m_Y.store(clampedFraction(location.y, size.height));
    drawCircleView();
    // The circle follows the finger; the preview waits until it lifts.
    if (recognizer.state() == UIGestureRecognizerState::Ended)
        notifyParameterChange();
}

// A tap is recognised in one step and reports Ended, so a single call both moves the circle and
// asks for the preview.
void QVSpotEffect::tapContainerView(UIGestureRecognizer* sender)
{
    if (sender)
        moveSpotTo(*sender);
}

void QVSpotEffect::panContainerView(UIGestureRecognizer* sender)
{
    if (sender)
        moveSpotTo(*sender);
}

void QVSpotEffect::pinchContainerView(UIGestureRecognizer* sender)
{
    auto* pinch = dynamic_cast<UIPinchGestureRecognizer*>(sender);
    if (!pinch)
        return;
    // The recognizer's scale is relative to the start of the gesture. Each update therefore
    // multiplies the size saved here; multiplying the current R instead would compound the growth.
    if (pinch->state() == UIGestureRecognizerState::Began)
        s_pinchStartSize = R() + 0.1;
    const double scaled = s_pinchStartSize * pinch->scale();
    // The clamp acts on R + 0.1, which keeps R within 0 to 1. From 0.6, scale 1.5 gives 0.9 and R
    // 0.8; scale 3 gives 1.8, cut to 1.1, and R 1. A result that is not finite falls back to the
    // starting size.
    m_R.store((std::isfinite(scaled) ? std::clamp(scaled, 0.1, 1.1) : s_pinchStartSize) - 0.1);
    drawCircleView();
    if (pinch->state() == UIGestureRecognizerState::Ended)
        notifyParameterChange();
}

void QVSpotEffect::cleanup()
{
    if (m_containerView)
        m_containerView->removeFromSuperview();
}

qv::EffectInputs QVSpotEffect::inputsFor(CGSize imageSize, CGFloat imageScale, double x, double y, double r)
{
    const double w = imageSize.width * imageScale, h = imageSize.height * imageScale;
    // An image of 400 x 300 points at scale 2, with x and y 0.25 and r 0.5, gives the centre (200,
    // 450) and the radius 180, in pixels.
    return { { kCIInputCenterKey, CIVector::initWithX(w * x, h * (1 - y)) },
        { kCIInputRadiusKey,
            qv::floatNumber(std::min(imageSize.width, imageSize.height) * imageScale * 0.5 * (r + 0.1)) } };
}

std::shared_ptr<UIImage> QVSpotEffect::applyEffect(const std::shared_ptr<UIImage>& image) const
{
    if (!image)
        return nullptr;
    return UIImage::imageWithCGImage(
        qv::renderEffect(kFilterName, image, inputsFor(image->size(), image->scale(), X(), Y(), R())));
}

std::string QVSpotEffectClass::defaultTitle() const
{
    return QVImageEditorTheme::localizedString("QVSpotEffect_DefaultTitle", "Spot");
}

bool QVSpotEffectClass::isAvailable() const { return systemVersion() >= 7.0; }
