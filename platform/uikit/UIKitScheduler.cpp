/*
 * Puts clock, queue, timer and frame calls on the main run loop. Frame delivery shares one Frames
 * record: requestFrames registers a callback, which runs the handler and unregisters itself unless
 * the handler asked again.
 */
#include "platform/uikit/UIKitScheduler.h"

#include "platform/foundation/PlatformContext.h"
#include "platform/foundation/RunLoop.h"

namespace qv::uikit {

namespace {

struct Frames {
    std::function<void(double)> handler;
    RunLoop::SourceId source { 0 };
    bool renewed { false };
};

Frames& frames() { return PlatformContext::shared().service<Frames>(PlatformService::Frames); }

} // namespace

double now() { return RunLoop::main().now(); }

void postToMainQueue(std::function<void()> task)
{
    if (task)
        RunLoop::main().post(std::move(task));
}

uint64_t scheduleTimer(double delay, std::function<void()> task)
{
    return RunLoop::main().addTimer(delay > 0 ? delay : 0, 0, std::move(task));
}

void cancelTimer(uint64_t id)
{
    // Id 0 means no timer, so callers may pass an id they never set.
    if (id)
        RunLoop::main().cancelTimer(id);
}

void setFrameHandler(std::function<void(double)> handler) { frames().handler = std::move(handler); }

void requestFrames()
{
    auto& f = frames();
    f.renewed = true;
    // A reset run loop drops its frame callbacks; register again then.
    if (f.source && RunLoop::main().hasFrameCallbacks())
        return;
    f.source = RunLoop::main().addFrameCallback([](double time) {
        auto& f = frames();
        // Cleared before the handler runs, so that a requestFrames call made inside it sets the
        // flag again and keeps the callback for the next frame.
        f.renewed = false;
        if (f.handler)
            f.handler(time);
        if (!f.renewed && f.source) {
            RunLoop::main().removeFrameCallback(f.source);
            f.source = 0;
        }
    });
}

} // namespace qv::uikit
