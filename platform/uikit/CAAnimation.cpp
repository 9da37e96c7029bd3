/*
 * Turns an animation's timing settings into a value at a given local time, measured in seconds
 * from its start. activeDuration() gives the whole length, progressAt() the eased position within
 * the current pass and iterationAt() the number of passes already completed; valueAt() combines
 * them with the endpoints. These queries change nothing, so a time may be asked for repeatedly or
 * out of order.
 */
#include "platform/uikit/CAAnimation.h"

#include "platform/uikit/UIKitScheduler.h"

#include <cmath>

double CACurrentMediaTime() { return qv::uikit::now(); }

std::shared_ptr<CAAnimation> CAAnimation::copy() const
{
    auto result = std::make_shared<CAAnimation>();
    result->copyTimingFrom(*this);
    return result;
}

// A new timing field must be added here, or copies of all kinds silently lose it. The delegate and
// didStop are carried over too, so a copy reports its end to the same receivers.
void CAAnimation::copyTimingFrom(const CAAnimation& other)
{
    m_duration = other.m_duration;
    m_beginTime = other.m_beginTime;
    m_timeOffset = other.m_timeOffset;
    m_repeatCount = other.m_repeatCount;
    m_repeatDuration = other.m_repeatDuration;
    m_speed = other.m_speed;
    m_autoreverses = other.m_autoreverses;
    m_removedOnCompletion = other.m_removedOnCompletion;
    m_fillMode = other.m_fillMode;
    m_timingFunction = other.m_timingFunction;
    m_delegate = other.m_delegate;
    didStop = other.didStop;
}

// An effective duration of 0.5 with autoreverse makes a pass of 1; repeated 3 times at speed 2 it
// lasts 3 / 2 = 1.5 seconds. A positive repeat count takes precedence over the repeat duration,
// and an infinite one ends the calculation early.
double CAAnimation::activeDuration() const
{
    double pass = effectiveDuration() * (m_autoreverses ? 2 : 1);
    double speed = m_speed > 0 ? m_speed : 1;
    if (std::isinf(m_repeatCount))
        return std::numeric_limits<double>::infinity();
    double total = pass;
    if (m_repeatCount > 0)
        total = pass * m_repeatCount;
    else if (m_repeatDuration > 0)
        total = m_repeatDuration;
    return total / speed;
}

double CAAnimation::iterationAt(double localTime) const
{
    double speed = m_speed > 0 ? m_speed : 1;
    double t = std::min(localTime, activeDuration()) * speed + m_timeOffset;
    double pass = effectiveDuration() * (m_autoreverses ? 2 : 1);
    if (t <= 0)
        return 0;
    double n = std::floor(t / pass);
    // Three passes of 1 end at t = 3, where floor gives 3. One is taken off so that the end still
    // belongs to the last pass, number 2.
    if (t >= activeDuration() * speed && n > 0 && std::fmod(t, pass) == 0)
        n -= 1;
    return n;
}

double CAAnimation::progressAt(double localTime) const
{
    double speed = m_speed > 0 ? m_speed : 1;
    double active = activeDuration();
    double t = std::clamp(localTime, 0.0, active) * speed + m_timeOffset;
    double d = effectiveDuration();
    double pass = d * (m_autoreverses ? 2 : 1);
    double within = std::fmod(t, pass);
    // At the very end of a pass the animation shows its end, not the start of the next pass.
    if (within == 0 && t > 0)
        within = pass;
    double fraction = within / d;
    // The way back of an autoreversing pass: with d = 0.5, 0.75 into the pass gives 1.5, which
    // folds to 0.5. The timing function is applied after folding, so the return retraces the same
    // curve.
    if (fraction > 1)
        fraction = 2 - fraction;
    fraction = std::clamp(fraction, 0.0, 1.0);
    return m_timingFunction ? m_timingFunction->evaluate(fraction) : fraction;
}

void CAPropertyAnimation::copyPropertyFrom(const CAPropertyAnimation& other)
{
    copyTimingFrom(other);
    m_keyPath = other.m_keyPath;
    m_additive = other.m_additive;
    m_cumulative = other.m_cumulative;
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& keyPath)
{
    auto animation = std::make_shared<CABasicAnimation>();
    animation->setKeyPath(keyPath);
    return animation;
}

// Overrides the base copy so that the endpoints and key path survive; the timing comes along
// through copyPropertyFrom.
std::shared_ptr<CAAnimation> CABasicAnimation::copy() const
{
    auto result = std::make_shared<CABasicAnimation>();
    result->copyPropertyFrom(*this);
    result->m_fromValue = m_fromValue;
    result->m_toValue = m_toValue;
    result->m_byValue = m_byValue;
    return result;
}

CAValue CABasicAnimation::valueAt(double localTime, const CAValue& modelValue) const
{
    // Without a by-value, a missing end is taken from the model value: from 0 alone, over a model
    // value of 1, runs from 0 to 1.
    CAValue from = m_fromValue, to = m_toValue;
    if (qv::isEmpty(from) && qv::isEmpty(to)) {
        from = modelValue;
        to = qv::isEmpty(m_byValue) ? modelValue : qv::addValues(modelValue, m_byValue);
    } else if (qv::isEmpty(to)) {
        to = qv::isEmpty(m_byValue) ? modelValue : qv::addValues(from, m_byValue);
    } else if (qv::isEmpty(from)) {
        from = qv::isEmpty(m_byValue) ? modelValue : qv::addValues(to, m_byValue);
    }
    CAValue value = qv::interpolate(from, to, progressAt(localTime));
    if (isCumulative()) {
        double n = iterationAt(localTime);
        if (n > 0) {
            // Numbers alone accumulate; other kinds of value restart with each pass. From 0 to 10,
            // halfway through the third pass, gives 5 + 2 * 10 = 25.
            if (auto a = qv::asNumber(from), b = qv::asNumber(to); a && b)
                value = *qv::asNumber(value) + n * (*b - *a);
        }
    }
    if (isAdditive())
        value = qv::addValues(modelValue, value);
    return value;
}
