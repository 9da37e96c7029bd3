#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>

namespace qv {

class Device;
class ScreenImage;

// Where frames go and input comes from. A headless display renders only when asked (screenshots); an interactive
// one shows every frame and turns the person's input into touches and keys.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual std::string name() const = 0;
    virtual bool isInteractive() const { return false; }
    // Feeds pending input into the device; answers false once the person closed the display.
    virtual bool pumpEvents(Device& device)
    {
        (void)device;
        return true;
    }
    virtual void present(const ScreenImage& frame) { (void)frame; }
};

enum class DisplayChoice { Automatic, Headless, Window };

// Automatic opens a window when DISPLAY or WAYLAND_DISPLAY is set and the window backend is built in, else goes
// headless. A window that cannot open falls back to headless, with the reason in `note`.
std::unique_ptr<DisplayBackend> makeDisplay(DisplayChoice choice, CGSize screenPixels, std::string* note = nullptr);

} // namespace qv
