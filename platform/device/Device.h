#pragma once

#include "platform/device/DisplayBackend.h"
#include "platform/device/ScreenImage.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class UIWindow;

namespace qv {

class TouchInjector;

enum class DeviceClock { Manual, Real };

// The simulated phone: a screen with its key window, the main run loop on a manual clock (tests) or the real one
// (hosts), fingers, a keyboard and a display. Main thread only; one at a time per process, as there is one screen.
class Device {
public:
    // Manual clocks start at one second.
    explicit Device(DeviceClock clock = DeviceClock::Manual);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The key window, covering the screen. Other windows (alerts) may show above it.
    const std::shared_ptr<UIWindow>& window() const { return m_window; }
    // In points; the screen's pixel size is this times the scale (640 x 1136 for the default phone).
    CGSize screenSize() const;
    CGFloat screenScale() const;
    bool usesManualClock() const { return m_clock == DeviceClock::Manual; }

    // Time. advance moves a manual clock (running timers, animation frames and display frames in time order);
    // with the real clock it runs the loop for that long while the display keeps showing frames.
    double now() const;
    void advance(double seconds);
    void runUntilIdle();
    // What keeps the device from being idle: work on the worker pool (renders), a photo library call whose blocks
    // have not all run (saves), a posted task or one-shot timer of the main run loop, an animation. Nothing when
    // idle. Repeating timers (a spinner, the display's frame timer) do not count.
    std::optional<std::string> pendingWork() const;

    // Renders every visible window, lowest level first, over a black screen, at the screen's scale.
    ScreenImage renderScreen();
    // A PNG of the whole screen at a host path.
    bool saveScreenshot(const std::string& path, std::string* error = nullptr);

    // Fingers, in screen points. A finger goes to the topmost window that takes it when it comes down and stays
    // with that window until it lifts. Unknown or repeated ids are ignored.
    void touchDown(int finger, CGPoint point);
    void touchMove(int finger, CGPoint point);
    void touchMoveAll(const std::vector<std::pair<int, CGPoint>>& moves);
    void touchUp(int finger);
    void cancelTouches();
    bool isTouching() const { return !m_fingers.empty(); }

    // The keyboard: each character goes to the first responder through insertText, Backspace through
    // deleteBackward, Return as "\n". False (nothing typed) when no responder takes text.
    bool typeText(std::string_view text);
    bool typeBackspace();

    // Display. Interactive displays get a frame on every tick of a 60 Hz timer, which also pumps their input.
    void setDisplay(std::unique_ptr<DisplayBackend> display);
    DisplayBackend& display() const { return *m_display; }
    // Renders and shows a frame now (headless: does nothing).
    void presentFrame();
    // Runs the main loop until the display is closed or quit() is called.
    void run();
    void quit();
    bool isClosed() const { return m_closed; }

private:
    struct Finger {
        std::weak_ptr<UIWindow> window;
    };
    TouchInjector* injectorFor(const std::shared_ptr<UIWindow>& window);
    std::shared_ptr<UIWindow> windowForFinger(int finger) const;
    std::shared_ptr<UIWindow> windowTakingTouchAt(CGPoint point) const;
    void dropIdleInjectors();
    void tick();
    void updateFrameTimer();

    DeviceClock m_clock { DeviceClock::Manual };
    std::shared_ptr<UIWindow> m_window;
    std::unique_ptr<DisplayBackend> m_display;
    std::vector<std::pair<std::shared_ptr<UIWindow>, std::unique_ptr<TouchInjector>>> m_injectors;
    std::map<int, Finger> m_fingers;
    uint64_t m_frameTimer { 0 };
    bool m_closed { false };
};

} // namespace qv
