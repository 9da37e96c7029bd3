#pragma once

#include "platform/device/DisplayBackend.h"

#include <memory>
#include <string>

namespace qv {

// A desktop window showing the screen at its pixel size (halved when that does not fit the desktop). The mouse is
// one finger; with Alt or Ctrl held, a drag is two fingers mirrored about the screen's centre (pinch and rotate);
// typed characters, Backspace and Return go to the device keyboard; closing the window quits.
class SDLDisplay final : public DisplayBackend {
public:
    enum class MouseAction { Down, Move, Up };

    // Nullptr with the reason when SDL is not built in or no window can be opened.
    static std::unique_ptr<SDLDisplay> open(CGSize screenPixels, std::string* why = nullptr);
    ~SDLDisplay() override;

    std::string name() const override { return "window"; }
    bool isInteractive() const override { return true; }
    bool pumpEvents(Device& device) override;
    void present(const ScreenImage& frame) override;

    // Window pixels per screen pixel (1 or 0.5).
    double windowScale() const;
    // Queues events on SDL's own event queue, so they reach the device through the same path as the person's
    // input. Coordinates are window pixels. For tests and demos.
    bool queueMouseEvent(MouseAction action, int x, int y);
    bool queueModifier(bool down);
    bool queueText(const std::string& text);
    bool queueQuit();

    struct Impl;

private:
    explicit SDLDisplay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace qv
