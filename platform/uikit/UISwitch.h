#pragma once

#include "platform/uikit/UIControl.h"

#include <memory>

class UIColor;

// An on/off control of the device's fixed size (51 x 31 points whatever frame it is given). A tap toggles it; a
// drag leaves it on the side where the finger lifts. Only such user changes send ValueChanged.
class UISwitch : public UIControl {
    QV_OBJECT(UISwitch, UIControl)
public:
    static constexpr CGSize kSize { 51, 31 };

    UISwitch();
    // Only the origin is taken from the frame.
    explicit UISwitch(CGRect frame);

    bool isOn() const { return m_on; }
    // No event.
    void setOn(bool on);
    void setOn(bool on, bool animated);

    // Fill when on (default: the device's green), border when off (default: light grey), knob (default: white).
    std::shared_ptr<UIColor> onTintColor() const { return m_onTintColor; }
    void setOnTintColor(std::shared_ptr<UIColor> color);
    std::shared_ptr<UIColor> thumbTintColor() const { return m_thumbTintColor; }
    void setThumbTintColor(std::shared_ptr<UIColor> color);

    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override { return kSize; }

    bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    bool allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const override;

    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }
    std::string description() const override;

private:
    std::shared_ptr<UIColor> m_onTintColor;
    std::shared_ptr<UIColor> m_thumbTintColor;
    CGFloat m_touchStartX { 0 };
    bool m_on { false };
};
