#include "platform/foundation/NSTimer.h"

#include <cmath>

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block)
{
    auto timer = std::make_shared<NSTimer>();
    timer->m_interval = std::isfinite(interval) && interval > 0 ? interval : 0;
    timer->m_repeats = repeats;
    timer->m_block = std::move(block);
    timer->schedule();
    return timer;
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval,
    const std::shared_ptr<NSObject>& target, std::function<void(NSObject&, NSTimer&)> action, Value userInfo,
    bool repeats)
{
    std::weak_ptr<NSObject> weakTarget = target;
    auto timer
        = scheduledTimerWithTimeInterval(interval, repeats, [weakTarget, action = std::move(action)](NSTimer& timer) {
              auto strong = weakTarget.lock();
              if (!strong) {
                  timer.invalidate();
                  return;
              }
              if (action)
                  action(*strong, timer);
          });
    timer->m_userInfo = std::move(userInfo);
    return timer;
}

NSTimer::~NSTimer()
{
    if (m_timerId)
        qv::RunLoop::main().cancelTimer(m_timerId);
}

void NSTimer::schedule()
{
    // The run loop's copy of the callback holds the timer strongly, as the device's run loop retained it.
    auto self = std::static_pointer_cast<NSTimer>(shared_from_this());
    m_timerId = qv::RunLoop::main().addTimer(m_interval, m_repeats ? m_interval : 0, [self] { self->timerFired(); });
}

void NSTimer::timerFired()
{
    auto keepAlive = shared_from_this();
    if (!m_repeats)
        m_timerId = 0; // the run loop already dropped a one-shot timer
    // A copy: the block may invalidate the timer, which releases the stored one.
    Block block = m_block;
    if (block)
        block(*this);
}

void NSTimer::invalidate()
{
    if (!m_timerId)
        return;
    auto id = m_timerId;
    m_timerId = 0;
    m_block = nullptr;
    qv::RunLoop::main().cancelTimer(id); // may release the last reference to this timer: nothing after it
}

void NSTimer::fire()
{
    if (!isValid())
        return;
    auto keepAlive = shared_from_this();
    Block block = m_block;
    if (block)
        block(*this);
    if (!m_repeats)
        invalidate();
}

std::optional<double> NSTimer::fireDate() const
{
    if (!m_timerId)
        return std::nullopt;
    return qv::RunLoop::main().timerFireTime(m_timerId);
}
