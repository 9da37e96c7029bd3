/*
 * Joins the main run loop, the window list, the touch injectors and a display backend into one
 * simulated screen. With an interactive display a repeating timer calls tick(), which pumps the
 * backend's events and then renders and presents a frame; a pump that returns false ends the run
 * through quit(). Touches arrive in screen points, are bound to a window by touchDown() and reach
 * that window's injector relative to the window's origin. quit() sets m_closed, which stops tick()
 * and run() from doing anything until setDisplay() clears it.
 */
#include "platform/device/Device.h"

#include "platform/device/HeadlessDisplay.h"
#include "platform/device/internal/ScreenSurface.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/services/ALAssetsLibrary.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/TouchDispatcher.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/internal/CairoLayers.h"

#include <algorithm>
#include <cmath>

namespace qv {

Device::Device(DeviceClock clock)
    : m_clock(clock)
    , m_display(std::make_unique<HeadlessDisplay>())
{
    // The main run loop is shared by the process, so this choice of clock also applies to code
    // outside the device.
    if (clock == DeviceClock::Manual)
        RunLoop::main().useManualClock(1);
    else
        RunLoop::main().useRealClock();
    CGSize size = screenSize();
    m_window = std::make_shared<UIWindow>(CGRectMake(0, 0, size.width, size.height));
    m_window->makeKeyAndVisible();
}

Device::~Device()
{
    // The timer's callback captures this, so it must not outlive the device.
    if (m_frameTimer)
        RunLoop::main().cancelTimer(m_frameTimer);
    cancelTouches();
    m_injectors.clear();
    // Others may still hold the window, and dropping this pointer would not take it off the
    // screen.
    if (m_window)
        m_window->setHidden(true);
}

CGSize Device::screenSize() const
{
    auto& settings = DeviceSettings::shared();
    return { settings.screenWidth(), settings.screenHeight() };
}

CGFloat Device::screenScale() const { return DeviceSettings::shared().screenScale(); }

double Device::now() const { return RunLoop::main().now(); }

void Device::advance(double seconds)
{
    // NaN, infinite and negative times are ignored; zero still reaches the loop.
    if (!std::isfinite(seconds) || seconds < 0)
        return;
    RunLoop::main().advance(seconds);
}

void Device::runUntilIdle() { RunLoop::main().runUntilIdle(); }

std::optional<std::string> Device::pendingWork() const
{
    // The pool first: a task there posts its result to the main loop before it counts as finished, so a pool seen
    // idle leaves nothing on its way that the loop's checks below could miss.
    if (!WorkerPool::shared().isIdle())
        return std::string("work is running on the worker pool");
    if (ALAssetsLibrary::pendingCallCount() > 0)
        return std::string("a photo library call has not finished");
    auto& loop = RunLoop::main();
    if (loop.pendingTaskCount() > 0)
        return std::string("a task or timer of the main run loop is still to run");
    if (loop.hasFrameCallbacks())
        return std::string("an animation is running");
    return std::nullopt;
}

// Rendering

ScreenImage Device::renderScreen()
{
    CGSize size = screenSize();
    CGFloat scale = screenScale();
    ScreenImage image(int(std::lround(size.width * scale)), int(std::lround(size.height * scale)), scale);
    if (!image.isValid())
        return image;
    CairoPtr<cairo_t> cr(cairo_create(ScreenSurface::of(image)));
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_paint(cr.get());
    // Scaled after the black fill, so that layers draw in points from here on.
    cairo_scale(cr.get(), scale, scale);
    // One time for all windows, so that their animations are sampled at the same instant.
    const double time = CACurrentMediaTime();
    for (auto& window : UIWindow::windows()) {
        if (window->isHidden())
            continue;
        window->layoutAndDisplayIfNeeded();
        if (auto snapshot = window->layer()->makeRenderSnapshot(time))
            renderLayer(*snapshot, cr.get());
    }
    // Cairo may hold drawing back; the flush completes it before the pixels are read directly.
    cairo_surface_flush(ScreenSurface::of(image));
    return image;
}

bool Device::saveScreenshot(const std::string& path, std::string* error)
{
    return renderScreen().writePNG(path, error);
}

// Touches

TouchInjector* Device::injectorFor(const std::shared_ptr<UIWindow>& window)
{
    // Finds the window's injector or makes one on first use. The pointer survives growth of the
    // vector, which moves only the owning pointers, but not dropIdleInjectors() removing the
    // entry.
    for (auto& [w, injector] : m_injectors)
        if (w == window)
            return injector.get();
    m_injectors.emplace_back(window, std::make_unique<TouchInjector>(window));
    return m_injectors.back().second.get();
}

std::shared_ptr<UIWindow> Device::windowForFinger(int finger) const
{
    auto it = m_fingers.find(finger);
    // Null for an unknown finger and also for a window that is gone, since the finger holds it
    // weakly.
    return it == m_fingers.end() ? nullptr : it->second.window.lock();
}

std::shared_ptr<UIWindow> Device::windowTakingTouchAt(CGPoint point) const
{
    auto windows = UIWindow::windows();
    // Walks from the top down, as the list runs from the lowest level up. A touch at (100, 300) is
    // tested at (100, 100) in a window whose origin is (0, 200).
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto& window = *it;
        if (window->isHidden() || !window->isUserInteractionEnabled())
            continue;
        CGPoint origin = window->frame().origin;
        if (window->hitTest({ point.x - origin.x, point.y - origin.y }, nullptr))
            return window;
    }
    // A point that no window takes goes to the device's own window.
    return m_window;
}

void Device::dropIdleInjectors()
{
    // A window that no finger touches and that left the screen need not be kept alive for touches.
    std::erase_if(m_injectors, [&](auto& entry) {
        // The device's own window keeps its injector even while hidden.
        if (entry.first == m_window || !entry.first->isHidden())
            return false;
        return std::none_of(
            m_fingers.begin(), m_fingers.end(), [&](auto& f) { return f.second.window.lock() == entry.first; });
    });
}

void Device::touchDown(int finger, CGPoint point)
{
    if (m_fingers.contains(finger) || !std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    dropIdleInjectors();
    auto window = windowTakingTouchAt(point);
    if (!window)
        return;
    // Recorded before the touch is delivered, so code that down() triggers already finds the
    // finger registered.
    m_fingers[finger] = { window };
    CGPoint origin = window->frame().origin;
    injectorFor(window)->down(finger, { point.x - origin.x, point.y - origin.y });
}

void Device::touchMove(int finger, CGPoint point) { touchMoveAll({ { finger, point } }); }

void Device::touchMoveAll(const std::vector<std::pair<int, CGPoint>>& moves)
{
    // One event per window, with every finger of that window that moved.
    std::vector<std::pair<std::shared_ptr<UIWindow>, std::vector<std::pair<int, CGPoint>>>> perWindow;
    for (auto& [finger, point] : moves) {
        auto window = windowForFinger(finger);
        if (!window || !std::isfinite(point.x) || !std::isfinite(point.y))
            continue;
        auto it = std::find_if(perWindow.begin(), perWindow.end(), [&](auto& e) { return e.first == window; });
        if (it == perWindow.end()) {
            perWindow.push_back({ window, {} });
            // push_back may have reallocated the vector, so the iterator is taken afresh.
            it = perWindow.end() - 1;
        }
        CGPoint origin = window->frame().origin;
        it->second.push_back({ finger, { point.x - origin.x, point.y - origin.y } });
    }
    for (auto& [window, list] : perWindow)
        injectorFor(window)->moveAll(list);
}

void Device::touchUp(int finger)
{
    // Looked up before the erase, which would lose the window. The erase comes before up(), so
    // isTouching() is already false while the last finger's lift is handled.
    auto window = windowForFinger(finger);
    m_fingers.erase(finger);
    if (window)
        injectorFor(window)->up(finger);
}

void Device::cancelTouches()
{
    for (auto& [window, injector] : m_injectors)
        injector->cancelAll();
    m_fingers.clear();
}

// Keyboard

bool Device::typeText(std::string_view text)
{
    // Checked once up front, so false means nothing was typed. If the responder goes away midway,
    // the rest of the text is dropped and the answer is still true.
    auto responder = UIResponder::currentFirstResponder();
    if (!responder)
        return false;
    size_t i = 0;
    while (i < text.size()) {
        // One character (a whole UTF-8 sequence) per key press.
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 0xC3 shifted right by 5 is 6, so two bytes. A
        // stray continuation byte counts as one.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text is passed on as the bytes that are left.
        length = std::min(length, text.size() - i);
        std::string key(text.substr(i, length));
        i += length;
        // The responder may resign (Return ends editing); keys after that go to the next one, if any.
        auto target = UIResponder::currentFirstResponder();
        if (!target)
            break;
        if (key == "\b")
            target->deleteBackward();
        else
            target->insertText(key);
    }
    runUntilIdle();
    return true;
}

bool Device::typeBackspace() { return typeText("\b"); }

// Display

void Device::setDisplay(std::unique_ptr<DisplayBackend> display)
{
    // Null falls back to headless, so display() can dereference m_display at any time.
    m_display = display ? std::move(display) : std::make_unique<HeadlessDisplay>();
    m_closed = false;
    updateFrameTimer();
}

void Device::updateFrameTimer()
{
    // The old timer goes first, or a change of display would leave two timers ticking. Zero means
    // no timer.
    if (m_frameTimer) {
        RunLoop::main().cancelTimer(m_frameTimer);
        m_frameTimer = 0;
    }
    if (m_display->isInteractive())
        m_frameTimer = RunLoop::main().addTimer(RunLoop::kFrameInterval, RunLoop::kFrameInterval, [this] { tick(); });
}

void Device::tick()
{
    if (m_closed)
        return;
    // Input comes before rendering, so the frame already shows what it changed.
    if (!m_display->pumpEvents(*this)) {
        quit();
        return;
    }
    presentFrame();
}

void Device::presentFrame()
{
    if (!m_display->isInteractive())
        return;
    m_display->present(renderScreen());
}

void Device::run()
{
    if (m_closed)
        return;
    // Shows a first frame at once instead of after the first timer interval.
    presentFrame();
    RunLoop::main().run();
}

void Device::quit()
{
    // Stays set after the loop stops, so a later run() returns at once.
    m_closed = true;
    if (m_frameTimer) {
        RunLoop::main().cancelTimer(m_frameTimer);
        m_frameTimer = 0;
    }
    RunLoop::main().stop();
}

} // namespace qv
