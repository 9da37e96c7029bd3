#pragma once

#include "platform/runtime/NSObject.h"
#include "platform/uikit/CAMediaTimingFunction.h"
#include "platform/uikit/CAValue.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>

class CAAnimation;

inline constexpr const char* kCAFillModeRemoved = "removed";
inline constexpr const char* kCAFillModeForwards = "forwards";
inline constexpr const char* kCAFillModeBackwards = "backwards";
inline constexpr const char* kCAFillModeBoth = "both";

// Told when an animation starts and stops (finished: ran to its end rather than being removed).
class CAAnimationDelegate {
public:
    virtual ~CAAnimationDelegate() = default;
    virtual void animationDidStart(CAAnimation&) { }
    virtual void animationDidStop(CAAnimation&, bool finished) { (void)finished; }
};

// Timing shared by every animation. A layer copies the animation when it is added, so changing it afterwards
// changes nothing on screen.
class CAAnimation : public NSObject {
    QV_OBJECT(CAAnimation, NSObject)
public:
    double duration() const { return m_duration; }
    // Zero or negative means the default of 0.25 s.
    void setDuration(double duration) { m_duration = duration; }
    // 0 starts when added; otherwise an absolute time on the animation clock (CACurrentMediaTime).
    double beginTime() const { return m_beginTime; }
    void setBeginTime(double time) { m_beginTime = time; }
    double timeOffset() const { return m_timeOffset; }
    void setTimeOffset(double offset) { m_timeOffset = offset; }
    float repeatCount() const { return m_repeatCount; }
    void setRepeatCount(float count) { m_repeatCount = count; }
    double repeatDuration() const { return m_repeatDuration; }
    void setRepeatDuration(double duration) { m_repeatDuration = duration; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool value) { m_autoreverses = value; }
    float speed() const { return m_speed; }
    void setSpeed(float speed) { m_speed = speed; }
    std::string fillMode() const { return m_fillMode; }
    void setFillMode(std::string mode) { m_fillMode = std::move(mode); }
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool value) { m_removedOnCompletion = value; }
    std::shared_ptr<CAMediaTimingFunction> timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::shared_ptr<CAMediaTimingFunction> function) { m_timingFunction = std::move(function); }

    // Held strongly, as on the device.
    std::shared_ptr<CAAnimationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<CAAnimationDelegate> delegate) { m_delegate = std::move(delegate); }
    // Plain-function form of the delegate's stop message.
    std::function<void(bool finished)> didStop;

    virtual std::shared_ptr<CAAnimation> copy() const;

    // Timing: the effective duration of one pass, the time at which the whole animation ends (infinity for an
    // endless repeat), and the progress (0..1 after pacing) at a local time since the start.
    double effectiveDuration() const { return m_duration > 0 ? m_duration : 0.25; }
    double activeDuration() const;
    double progressAt(double localTime) const;
    // Whole passes completed before localTime (for cumulative animations).
    double iterationAt(double localTime) const;

protected:
    void copyTimingFrom(const CAAnimation& other);

private:
    double m_duration { 0 };
    double m_beginTime { 0 };
    double m_timeOffset { 0 };
    float m_repeatCount { 0 };
    double m_repeatDuration { 0 };
    float m_speed { 1 };
    bool m_autoreverses { false };
    bool m_removedOnCompletion { true };
    std::string m_fillMode { kCAFillModeRemoved };
    std::shared_ptr<CAMediaTimingFunction> m_timingFunction;
    std::shared_ptr<CAAnimationDelegate> m_delegate;
};

class CAPropertyAnimation : public CAAnimation {
    QV_OBJECT(CAPropertyAnimation, CAAnimation)
public:
    std::string keyPath() const { return m_keyPath; }
    void setKeyPath(std::string keyPath) { m_keyPath = std::move(keyPath); }
    bool isAdditive() const { return m_additive; }
    void setAdditive(bool value) { m_additive = value; }
    bool isCumulative() const { return m_cumulative; }
    void setCumulative(bool value) { m_cumulative = value; }

    // The value the animation shows at a local time, given the layer's model value of the key path.
    virtual CAValue valueAt(double localTime, const CAValue& modelValue) const = 0;

protected:
    void copyPropertyFrom(const CAPropertyAnimation& other);

private:
    std::string m_keyPath;
    bool m_additive { false };
    bool m_cumulative { false };
};

// From one value to another. A missing fromValue starts from the value on screen when the animation is added;
// a missing toValue ends at the model value; byValue adds to the other end.
class CABasicAnimation : public CAPropertyAnimation {
    QV_OBJECT(CABasicAnimation, CAPropertyAnimation)
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(const std::string& keyPath);

    const CAValue& fromValue() const { return m_fromValue; }
    void setFromValue(CAValue value) { m_fromValue = std::move(value); }
    const CAValue& toValue() const { return m_toValue; }
    void setToValue(CAValue value) { m_toValue = std::move(value); }
    const CAValue& byValue() const { return m_byValue; }
    void setByValue(CAValue value) { m_byValue = std::move(value); }

    CAValue valueAt(double localTime, const CAValue& modelValue) const override;
    std::shared_ptr<CAAnimation> copy() const override;

private:
    CAValue m_fromValue;
    CAValue m_toValue;
    CAValue m_byValue;
};

// Seconds on the animation clock (the run loop's clock; the manual clock in tests).
double CACurrentMediaTime();
