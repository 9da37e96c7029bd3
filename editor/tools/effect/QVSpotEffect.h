#pragma once

#include "editor/tools/effect/EffectRender.h"
#include "editor/tools/effect/QVEffectBase.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIGestureRecognizer.h"

#include <atomic>
#include <memory>

class QVSpotCircle;
class UIView;

// A spot of light on a darkened image, moved by a tap or a one-finger drag and sized by a pinch on the image. A
// circle shows where it is and fades out when it rests. The preview is asked for when a gesture ends.
class QVSpotEffect : public QVEffectBase, public UIGestureRecognizerDelegate {
    QV_OBJECT(QVSpotEffect, QVEffectBase)
public:
    // The controls cover exactly the image view's frame.
    void initWithSuperView(const std::shared_ptr<UIView>& superView, CGRect imageViewFrame,
        std::weak_ptr<QVImageToolInfo> toolInfo) override;
    void cleanup() override;
    std::shared_ptr<UIImage> applyEffect(const std::shared_ptr<UIImage>& image) const override;

    void setUserInterface();
    // Sizes the circle to 1.2 times the spot's diameter on screen and centres it on the spot.
    void drawCircleView();
    void tapContainerView(UIGestureRecognizer* sender);
    void panContainerView(UIGestureRecognizer* sender);
    void pinchContainerView(UIGestureRecognizer* sender);

    // "inputCenter" = (w s X, h s (1 - Y)), the engine counting upwards; "inputRadius" = min(w, h) s 0.5 (R + 0.1).
    static qv::EffectInputs inputsFor(CGSize imageSize, CGFloat imageScale, double x, double y, double r);

    const std::shared_ptr<UIView>& containerView() const { return m_containerView; }
    const std::shared_ptr<QVSpotCircle>& circleView() const { return m_circleView; }
    // The spot's centre as fractions of the container from its top-left corner, and its size, all 0 to 1.
    double X() const { return m_X.load(); }
    double Y() const { return m_Y.load(); }
    double R() const { return m_R.load(); }

    static constexpr const char* kFilterName = "CIVignetteEffect";

private:
    void moveSpotTo(UIGestureRecognizer& recognizer);

    std::shared_ptr<UIView> m_containerView;
    std::shared_ptr<QVSpotCircle> m_circleView;
    std::atomic<double> m_X { 0.5 };
    std::atomic<double> m_Y { 0.5 };
    std::atomic<double> m_R { 0.5 };
};

class QVSpotEffectClass : public QVEffectBaseClass {
public:
    std::string defaultTitle() const override;
    bool isAvailable() const override;
};
