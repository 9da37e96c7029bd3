#pragma once

#include "editor/views/QVHueCircleView.h"
#include "platform/uikit/UIView.h"

#include <memory>

class QVColorPickerView;
class UIColor;
class UIImage;
class UISlider;

// Optional: the default does nothing.
class QVColorPickerViewDelegate {
public:
    virtual ~QVColorPickerViewDelegate() = default;
    virtual void colorPickerViewColorDidChange(QVColorPickerView&, const std::shared_ptr<UIColor>& color)
    {
        (void)color;
    }
};

// A compact colour chooser: a hue-and-brightness wheel with upright saturation and alpha sliders beside it, laid
// out once from the height it is created with (H x H wheel, H + 90 wide overall). Every change, made by a person
// or by a call, reaches the delegate with the resulting colour.
class QVColorPickerView : public UIView, public QVHueCircleViewDelegate {
    QV_OBJECT(QVColorPickerView, UIView)
public:
    static constexpr CGFloat kDefaultHeight = 180;
    static constexpr CGFloat kSliderThickness = 34;

    // Laid out and wired: the sliders and the wheel need a shared owner to target. create() is 180 high.
    static std::shared_ptr<QVColorPickerView> create();
    static std::shared_ptr<QVColorPickerView> create(CGRect frame);
    // Bare, as the runtime makes it; awakeFromNib lays it out.
    QVColorPickerView();
    explicit QVColorPickerView(CGRect frame);
    void awakeFromNib();
    // Lays the picker out from its current height. Runs once; a picker without a shared owner is left bare.
    void customeInit();

    std::shared_ptr<QVColorPickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QVColorPickerViewDelegate>& delegate) { m_delegate = delegate; }

    // nullptr before layout.
    std::shared_ptr<UIColor> color() const;
    void setColor(const std::shared_ptr<UIColor>& color);
    void setColorWithHue(double hue, double saturation, double brightness, double alpha);
    double hueComponent() const;
    double saturationComponent() const;
    double brightnessComponent() const;
    double alphaComponent() const;

    std::shared_ptr<UISlider> defaultSliderWithWidth(double width) const;
    void saturationSliderDidChange(UISlider* slider);
    void alphaSliderDidChange(UISlider* slider);
    void setSaturationSliderColor();
    void setAlphaSliderColor();
    // The slider tracks, drawn at the slider's upright size (w x 34); nullptr for a track with no pixels.
    std::shared_ptr<UIImage> saturationSliderBackground() const;
    std::shared_ptr<UIImage> alphaSliderBackground() const;

    void hueCircleViewDidChange(QVHueCircleView& view) override;

    const std::shared_ptr<QVHueCircleView>& hueCircle() const { return m_hueCircle; }
    const std::shared_ptr<UISlider>& saturationSlider() const { return m_saturationSlider; }
    const std::shared_ptr<UISlider>& alphaSlider() const { return m_alphaSlider; }

private:
    std::shared_ptr<QVHueCircleView> m_hueCircle;
    std::shared_ptr<UISlider> m_saturationSlider;
    std::shared_ptr<UISlider> m_alphaSlider;
    std::weak_ptr<QVColorPickerViewDelegate> m_delegate;
};

// Registers the picker and its wheel with the runtime.
void qvRegisterColorPickerViewClasses();
