#pragma once

#include "platform/graphics/UIColor.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIView.h"

#include <memory>

namespace qv {

// A slider on its pill: a slider of `sliderSize` inset 10 points into a translucent black pill 20 points wider
// with round ends, the pill added to `container` when there is one. The slider sends value changes to `target`'s
// `action`; set by code it sends nothing. Layout moves the pill, the slider's superview.
template<class Target>
std::shared_ptr<UISlider> makePillSlider(const std::shared_ptr<Target>& target, UIView* container, CGSize sliderSize,
    float value, float minimum, float maximum, bool continuous, void (Target::*action)(UISlider*))
{
    auto slider = std::make_shared<UISlider>(CGRectMake(10, 0, sliderSize.width, sliderSize.height));
    const CGFloat height = slider->frame().size.height;
    auto pill = std::make_shared<UIView>(CGRectMake(0, 0, sliderSize.width + 20, height));
    pill->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    pill->layer()->setCornerRadius(height / 2);
    slider->setContinuous(continuous);
    if (target)
        slider->addTarget(target, action, UIControlEventValueChanged);
    slider->setMaximumValue(maximum);
    slider->setMinimumValue(minimum);
    slider->setValue(value);
    pill->addSubview(slider);
    if (container)
        container->addSubview(pill);
    return slider;
}

// The effects' slider: 260 x 30 on a 280-wide pill.
template<class Effect>
std::shared_ptr<UISlider> makeEffectSlider(const std::shared_ptr<Effect>& effect, UIView& container, float value,
    float minimum, float maximum, bool continuous, void (Effect::*action)(UISlider*))
{
    return makePillSlider(effect, &container, CGSizeMake(260, 30), value, minimum, maximum, continuous, action);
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
