#pragma once

#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIView.h"

#include <memory>

class OVTColorWheelView;

class OVTColorWheelViewDelegate {
public:
    virtual ~OVTColorWheelViewDelegate() = default;
    virtual void colorWheelSelectionChanged(OVTColorWheelView& wheel) = 0;
};

// A hue-and-saturation field (hue by angle round the centre, saturation by distance from it) with a brightness
// and an opacity. Every change by a touch, a slider, a normal colour set or a crop-mode set is reported to the
// delegate once; a quiet colour set reports nothing.
class OVTColorWheelView : public UIView {
    QV_OBJECT(OVTColorWheelView, UIView)
public:
    OVTColorWheelView() = default;
    explicit OVTColorWheelView(CGRect frame);

    std::shared_ptr<OVTColorWheelViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OVTColorWheelViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The selection, its alpha being the opacity.
    std::shared_ptr<UIColor> selectionColor() const;
    void setSelectionColor(const std::shared_ptr<UIColor>& color);
    void setSelectionColorQuietly(const std::shared_ptr<UIColor>& color);

    CGFloat brightness() const { return m_brightness; }
    void setBrightness(CGFloat brightness);
    CGFloat opacity() const { return m_opacity; }
    void setOpacity(CGFloat opacity);

    // In crop mode only the inscribed circle is selectable; the selection is pulled inside it.
    bool cropToCircle() const { return m_cropToCircle; }
    void setCropToCircle(bool crop);

    // Selects the colour under a point of the view.
    void selectAtPoint(CGPoint point);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;

private:
    bool takeColor(const std::shared_ptr<UIColor>& color);
    void clampToShape();
    void changed();

    std::weak_ptr<OVTColorWheelViewDelegate> m_delegate;
    CGFloat m_hue { 0 };
    CGFloat m_saturation { 0 };
    CGFloat m_brightness { 1 };
    CGFloat m_opacity { 1 };
    bool m_cropToCircle { false };
};

enum class OVTColorWheelSliderKind { Brightness, Opacity };

// A slider that drives one wheel's brightness or opacity once attached.
class OVTColorWheelSlider : public UISlider {
    QV_OBJECT(OVTColorWheelSlider, UISlider)
public:
    OVTColorWheelSlider() = default;
    OVTColorWheelSlider(CGRect frame, OVTColorWheelSliderKind kind);

    static void attach(
        const std::shared_ptr<OVTColorWheelSlider>& slider, const std::shared_ptr<OVTColorWheelView>& wheel);
    std::shared_ptr<OVTColorWheelView> wheel() const { return m_wheel.lock(); }
    OVTColorWheelSliderKind kind() const { return m_kind; }

private:
    void valueChanged(UIControl* sender);

    std::weak_ptr<OVTColorWheelView> m_wheel;
    OVTColorWheelSliderKind m_kind { OVTColorWheelSliderKind::Brightness };
};
