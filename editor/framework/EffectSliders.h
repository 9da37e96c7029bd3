#pragma once

#include "platform/graphics/UIColor.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIView.h"

#include <memory>

namespace qv {

// The effects' slider on its pill: a 260 x 30 slider inset 10 points into a 280-wide translucent black pill with
// round ends, the pill added to `container`. The slider sends value changes to `effect`'s `action`; set by code it
// sends nothing. Layout moves the pill, the slider's superview.
template<class Effect>
std::shared_ptr<UISlider> makeEffectSlider(const std::shared_ptr<Effect>& effect, UIView& container, float value,
    float minimum, float maximum, bool continuous, void (Effect::*action)(UISlider*))
{
    auto slider = std::make_shared<UISlider>(CGRectMake(10, 0, 260, 30));
    const CGFloat height = slider->frame().size.height;
    auto pill = std::make_shared<UIView>(CGRectMake(0, 0, 280, height));
    pill->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    pill->layer()->setCornerRadius(height / 2);
    slider->setContinuous(continuous);
    if (effect)
        slider->addTarget(effect, action, UIControlEventValueChanged);
    slider->setMaximumValue(maximum);
    slider->setMinimumValue(minimum);
    slider->setValue(value);
    pill->addSubview(slider);
    container.addSubview(pill);
    return slider;
}

// The pill of a bottom slider centred 30 points above the container's bottom edge.
inline void placeBottomSlider(UISlider& slider, const UIView& container)
{
    if (auto pill = slider.superview()) {
        const CGRect bounds = container.bounds();
        pill->setCenter(CGPointMake(bounds.size.width * 0.5, bounds.size.height - 30));
    }
}

} // namespace qv
