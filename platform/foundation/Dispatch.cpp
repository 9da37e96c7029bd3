/*
 * Sends a main-queue block to the main run loop and a global-queue block to the shared worker
 * pool. Delayed blocks of both kinds wait as timers on the main run loop, so a global one moves to
 * the pool only when its timer fires. Times are nanoseconds on that same clock.
 */
#include "platform/foundation/Dispatch.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"

#include <cmath>

namespace qv {

void DispatchQueue::async(dispatch_block_t block) const
{
    if (!block)
        return;
    if (m_kind == Kind::Main)
        RunLoop::main().post(std::move(block));
    else
        WorkerPool::shared().async(std::move(block));
}

} // namespace qv

namespace {

qv::DispatchQueue g_mainQueue(qv::DispatchQueue::Kind::Main);
qv::DispatchQueue g_globalQueue(qv::DispatchQueue::Kind::Global);

uint64_t nowNanoseconds()
{
    double seconds = qv::RunLoop::main().now();
    return seconds > 0 ? static_cast<uint64_t>(std::llround(seconds * 1e9)) : 0;
}

} // namespace

dispatch_queue_t dispatch_get_main_queue() { return &g_mainQueue; }
dispatch_queue_t dispatch_get_global_queue(long, unsigned long) { return &g_globalQueue; }

void dispatch_async(dispatch_queue_t queue, dispatch_block_t block)
{
    if (queue)
        queue->async(std::move(block));
}

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta)
{
    if (when == DISPATCH_TIME_FOREVER)
        return DISPATCH_TIME_FOREVER;
    const uint64_t base = when == DISPATCH_TIME_NOW ? nowNanoseconds() : when;
    if (delta < 0) {
        // Negating the lowest int64_t would overflow, so one is added before the negation and
        // given back after it: -5 gives 4 + 1 = 5.
        const uint64_t back = static_cast<uint64_t>(-(delta + 1)) + 1;
        return back >= base ? 1 : base - back; // 1: already past, never the "now" constant
    }
    const auto forward = static_cast<uint64_t>(delta);
    // Compared by subtraction because the sum could wrap; a time too far ahead stops one below
    // DISPATCH_TIME_FOREVER, which dispatch_after() would drop.
    return forward >= DISPATCH_TIME_FOREVER - base ? DISPATCH_TIME_FOREVER - 1 : base + forward;
}

void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block)
{
    if (!queue || !block || when == DISPATCH_TIME_FOREVER)
        return;
    const uint64_t now = nowNanoseconds();
    // The unsigned difference would wrap for a time already past, so that case gives 0; with now
    // at 1e9, a when of 3e9 gives 2 seconds.
    const double delay = when == DISPATCH_TIME_NOW || when <= now ? 0 : static_cast<double>(when - now) / 1e9;
    if (queue->kind() == qv::DispatchQueue::Kind::Main) {
        qv::RunLoop::main().addTimer(delay, 0, std::move(block));
        return;
    }
    qv::RunLoop::main().addTimer(
        delay, 0, [queue, block = std::move(block)]() mutable { queue->async(std::move(block)); });
}

void dispatch_once(dispatch_once_t* token, const dispatch_block_t& block)
{
    if (!token || !block)
        return;
    std::call_once(*token, block);
}
