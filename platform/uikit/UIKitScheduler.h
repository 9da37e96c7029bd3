#pragma once

#include <cstdint>
#include <functional>

// The toolkit's view of the main run loop: its clock, the main queue, timers and animation frames. Everything
// here runs on the main thread.
namespace qv::uikit {

double now();
void postToMainQueue(std::function<void()> task);
// Answers a non-zero id for cancelTimer.
uint64_t scheduleTimer(double delay, std::function<void()> task);
void cancelTimer(uint64_t id);
// Called with the frame time on every display frame while frames are requested; the request lapses after each
// frame unless renewed.
void setFrameHandler(std::function<void(double)> handler);
void requestFrames();

} // namespace qv::uikit
