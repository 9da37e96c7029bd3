#pragma once

#include "platform/uikit/UIControl.h"

#include <map>
#include <memory>

class UIColor;
class UIImage;

// A control that picks a float between a minimum and a maximum by dragging a thumb along a track. The thumb
// moves only when the finger starts on it: a touch elsewhere on the track does nothing. Touches are read in the
// slider's own coordinates, so the slider works when it or a superview is turned. A continuous slider sends
// ValueChanged on every move that changes the value, another one once when the finger lifts (or the touch is
// cancelled) after the value changed.
class UISlider : public UIControl {
    QV_OBJECT(UISlider, UIControl)
public:
    // Default look.
    static constexpr CGFloat kTrackHeight = 2;
    static constexpr CGFloat kThumbDiameter = 28;
    // The thumb takes touches in at least this square around its centre (and 10 points around its image).
    static constexpr CGFloat kMinimumThumbTouchSize = 44;

    UISlider();
    explicit UISlider(CGRect frame);

    float value() const { return m_value; }
    // Clamped into [minimum, maximum]; NaN is ignored. A value set by code sends no event, as on the device.
    void setValue(float value);
    void setValue(float value, bool animated);
    float minimumValue() const { return m_minimumValue; }
    // A minimum above the maximum raises the maximum to it; the value follows into the range. NaN is ignored.
    void setMinimumValue(float minimum);
    float maximumValue() const { return m_maximumValue; }
    // A maximum below the minimum lowers the minimum to it; the value follows into the range. NaN is ignored.
    void setMaximumValue(float maximum);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    // Images. Track images stretch over their part of the track; an empty image hides that part. A state without
    // its own thumb image uses the normal one.
    void setMinimumTrackImage(std::shared_ptr<UIImage> image, uint32_t state);
    void setMaximumTrackImage(std::shared_ptr<UIImage> image, uint32_t state);
    void setThumbImage(std::shared_ptr<UIImage> image, uint32_t state);
    std::shared_ptr<UIImage> minimumTrackImageForState(uint32_t state) const;
    std::shared_ptr<UIImage> maximumTrackImageForState(uint32_t state) const;
    std::shared_ptr<UIImage> thumbImageForState(uint32_t state) const;
    std::shared_ptr<UIImage> currentMinimumTrackImage() const { return minimumTrackImageForState(state()); }
    std::shared_ptr<UIImage> currentMaximumTrackImage() const { return maximumTrackImageForState(state()); }
    std::shared_ptr<UIImage> currentThumbImage() const { return thumbImageForState(state()); }

    // Tints of the default look. As on the device, setting a tint removes the custom images of that part
    // (thumb tint: the thumb images), so the default part shows in the tint.
    std::shared_ptr<UIColor> minimumTrackTintColor() const { return m_minimumTrackTintColor; }
    void setMinimumTrackTintColor(std::shared_ptr<UIColor> color);
    std::shared_ptr<UIColor> maximumTrackTintColor() const { return m_maximumTrackTintColor; }
    void setMaximumTrackTintColor(std::shared_ptr<UIColor> color);
    std::shared_ptr<UIColor> thumbTintColor() const { return m_thumbTintColor; }
    void setThumbTintColor(std::shared_ptr<UIColor> color);

    // Geometry, in the slider's bounds coordinates: the track runs across the whole width, centred vertically;
    // the thumb's centre travels from the track's left end plus half a thumb to its right end less half a thumb.
    virtual CGRect trackRectForBounds(CGRect bounds) const;
    virtual CGRect thumbRectForBounds(CGRect bounds, CGRect trackRect, float value) const;
    virtual CGRect minimumValueImageRectForBounds(CGRect bounds) const;
    virtual CGRect maximumValueImageRectForBounds(CGRect bounds) const;

    bool beginTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    bool continueTrackingWithTouch(UITouch& touch, UIEvent* event) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;
    bool allowsGestureRecognizerToBegin(const UIGestureRecognizer& recognizer) const override;

    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    void drawRect(CGRect rect) override;
    bool overridesDrawRect() const override { return true; }
    std::string description() const override;

protected:
    void stateDidChange() override { setNeedsDisplay(); }

private:
    CGSize thumbSize() const;
    CGRect thumbTouchRect() const;
    float valueAtThumbCenter(CGFloat x) const;
    enum class Notify { No, Yes };
    void setValueInternal(float value, Notify notify, UIEvent* event);
    void finishDrag(UIEvent* event);

    float m_value { 0 };
    float m_minimumValue { 0 };
    float m_maximumValue { 1 };
    std::map<uint32_t, std::shared_ptr<UIImage>> m_minimumTrackImages;
    std::map<uint32_t, std::shared_ptr<UIImage>> m_maximumTrackImages;
    std::map<uint32_t, std::shared_ptr<UIImage>> m_thumbImages;
    std::shared_ptr<UIColor> m_minimumTrackTintColor;
    std::shared_ptr<UIColor> m_maximumTrackTintColor;
    std::shared_ptr<UIColor> m_thumbTintColor;
    // Finger minus thumb centre along the track when the drag began, so the thumb does not jump to the finger.
    CGFloat m_grabOffset { 0 };
    float m_valueAtDragStart { 0 };
    bool m_dragging { false };
    bool m_continuous { true };
};
