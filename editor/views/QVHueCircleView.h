#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class QVCircleView;
class QVHueCircleView;
class UIColor;
class UIGestureRecognizer;

// Optional: the default does nothing.
class QVHueCircleViewDelegate {
public:
    virtual ~QVHueCircleViewDelegate() = default;
    virtual void hueCircleViewDidChange(QVHueCircleView&) { }
};

// A ring of hues with a draggable knob: the knob's angle about the centre is the hue (clockwise on screen from
// the right), its distance from the centre over the ring radius the brightness. Saturation and alpha are held
// here; hue and brightness are always read back from where the knob stands.
class QVHueCircleView : public UIView {
    QV_OBJECT_NAMED(QVHueCircleView, "_QVHueCircleView", UIView)
public:
    static constexpr CGFloat kKnobSide = 40;
    static constexpr int kRingSegments = 320;

    // Adding the knob and its gestures needs a shared owner, so a working wheel comes from create(); a wheel
    // constructed alone keeps its knob out of the view tree but still answers every call.
    static std::shared_ptr<QVHueCircleView> create(CGRect frame);
    QVHueCircleView();
    explicit QVHueCircleView(CGRect frame);

    void setFrame(CGRect frame) override;

    std::shared_ptr<QVHueCircleViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QVHueCircleViewDelegate>& delegate) { m_delegate = delegate; }

    // In (0, 1]: straight right of the centre, and the centre itself, read 1.0.
    double hue() const;
    // In [0, 1].
    double brightness() const;
    double colorSaturation() const { return m_saturation; }
    double colorAlpha() const { return m_alpha; }
    // The knob's fill: black until a colour is set.
    std::shared_ptr<UIColor> color() const;
    // A colour with neither an HSB nor a white form (a pattern, nil) changes nothing and reports nothing.
    void setColor(const std::shared_ptr<UIColor>& color);
    // Components are brought into 0..1 (a non-finite one reads 0) so the knob always stays on the wheel.
    void setColorWithHue(double hue, double saturation, double brightness, double alpha);
    void setColorSaturation(double saturation);
    void setColorAlpha(double alpha);

    CGFloat circleRadius() const;
    CGPoint circleCenter() const;
    const std::shared_ptr<QVCircleView>& circleView() const { return m_circleView; }

    // Moves the knob to the point, held inside the ring; a non-finite point is ignored.
    void setCircleViewToPoint(CGPoint point);
    void viewDidTap(UIGestureRecognizer* recognizer);
    void circleViewDidPan(UIGestureRecognizer* recognizer);

    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

private:
    void initGestures();
    void colorStateDidChange();

    std::shared_ptr<QVCircleView> m_circleView;
    double m_saturation { 1.0 };
    double m_alpha { 1.0 };
    std::weak_ptr<QVHueCircleViewDelegate> m_delegate;
};
