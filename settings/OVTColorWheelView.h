#pragma once

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UISlider.h"

#include <memory>

class CGImage;
class OVTColorWheelView;

class OVTColorWheelViewDelegate {
public:
    virtual ~OVTColorWheelViewDelegate() = default;
    virtual void colorWheelSelectionChanged(OVTColorWheelView& wheel) = 0;
};

// A hue-and-saturation field drawn at the current brightness (hue by angle round the centre, saturation by distance
// from it, full at the inscribed circle and beyond) with an opacity, and a knob on the selection. Every change by a
// touch, a slider, a normal colour set or a crop-mode set is reported to the delegate once; a quiet set reports
// nothing. A drag on the wheel is the wheel's, never an ancestor's pan (such as the navigation's swipe back).
//
// A colour set by code is kept exactly as given, so handing the wheel a stored colour and reading it back gives the
// same components; the hue and saturation derived from it only place the knob. Touches and brightness changes make
// the selection from hue, saturation and brightness; opacity changes only the alpha.
class OVTColorWheelView : public UIControl {
    QV_OBJECT(OVTColorWheelView, UIControl)
public:
    enum class AllowCallback { No, Yes };

    OVTColorWheelView() = default;
    explicit OVTColorWheelView(CGRect frame);
    ~OVTColorWheelView() override;

    std::shared_ptr<OVTColorWheelViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OVTColorWheelViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The selection, its alpha being the opacity.
    std::shared_ptr<UIColor> selectionColor() const;
    void setSelectionColor(const std::shared_ptr<UIColor>& color);
    void setSelectionColorQuietly(const std::shared_ptr<UIColor>& color);

    CGFloat hue() const { return m_hue; }
    CGFloat saturation() const { return m_saturation; }
    CGFloat brightness() const { return m_brightness; }
    void setBrightness(CGFloat brightness);
    CGFloat opacity() const { return m_opacity; }
    void setOpacity(CGFloat opacity);

    // In crop mode only the inscribed circle is drawn and selectable; the knob is pulled inside it. The colour
    // itself does not change, since the field is fully saturated from the circle outwards.
    bool cropToCircle() const { return m_cropToCircle; }
    void setCropToCircle(bool crop, AllowCallback allowCallback = AllowCallback::Yes);

    // Where the knob stands, in the view's bounds.
    CGPoint selectionPoint() const;
    // Selects the colour drawn under a point of the view (pulled onto the field when it lies outside).
    void selectAtPoint(CGPoint point);

    bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    bool allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const override;
    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }

private:
    bool takeColor(const std::shared_ptr<UIColor>& color);
    CGFloat radius() const;
    CGPoint clampedKnob(CGPoint knob) const;
    std::shared_ptr<CGImage> fieldImage();
    void changed();

    std::weak_ptr<OVTColorWheelViewDelegate> m_delegate;
    // The opaque selection, exactly as given or as picked.
    std::shared_ptr<UIColor> m_color;
    CGFloat m_hue { 0 };
    CGFloat m_saturation { 0 };
    CGFloat m_brightness { 1 };
    CGFloat m_opacity { 1 };
    // The knob relative to the centre, in radii (x right, y down).
    CGPoint m_knob { 0, 0 };
    bool m_cropToCircle { false };

    // The drawn field, kept while size, scale, brightness and shape stay the same.
    std::shared_ptr<CGImage> m_field;
    size_t m_fieldWidth { 0 };
    size_t m_fieldHeight { 0 };
    CGFloat m_fieldBrightness { -1 };
    bool m_fieldCropped { false };
};

enum class OVTColorWheelSliderKind { Brightness, Opacity };

// A slider that drives one wheel's brightness or opacity once attached. It behaves as the platform's slider does:
// the thumb follows a finger that starts on it, a touch elsewhere on the track moves nothing. Either way a drag that
// starts on the slider stays with it, so one beginning near the screen's left edge does not swipe the screen away.
class OVTColorWheelSlider : public UISlider {
    QV_OBJECT(OVTColorWheelSlider, UISlider)
public:
    OVTColorWheelSlider() = default;
    OVTColorWheelSlider(CGRect frame, OVTColorWheelSliderKind kind);

    static void attach(
        const std::shared_ptr<OVTColorWheelSlider>& slider, const std::shared_ptr<OVTColorWheelView>& wheel);
    std::shared_ptr<OVTColorWheelView> wheel() const { return m_wheel.lock(); }
    OVTColorWheelSliderKind kind() const { return m_kind; }
    // Shows the wheel's current brightness or opacity; sends nothing.
    void followWheel();

    bool allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const override;

private:
    void valueChanged(UIControl* sender);

    std::weak_ptr<OVTColorWheelView> m_wheel;
    OVTColorWheelSliderKind m_kind { OVTColorWheelSliderKind::Brightness };
};
