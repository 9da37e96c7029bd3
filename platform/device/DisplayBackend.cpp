/*
 * Picks the display: a window when one is asked for or a graphical session seems present, else a
 * headless one, which also stands in when the window fails to open.
 */
#include "platform/device/DisplayBackend.h"

#include "platform/device/HeadlessDisplay.h"
#include "platform/device/SDLDisplay.h"

#include <cstdlib>

namespace qv {

namespace {
bool hasGraphicalSession()
{
    // A variable set to an empty string counts as unset.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY" }) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}
} // namespace

std::unique_ptr<DisplayBackend> makeDisplay(DisplayChoice choice, CGSize screenPixels, std::string* note)
{
    // An explicit Window choice skips the session check and tries to open anyway.
    if (choice == DisplayChoice::Headless || (choice == DisplayChoice::Automatic && !hasGraphicalSession()))
        return std::make_unique<HeadlessDisplay>();
    std::string why;
    if (auto window = SDLDisplay::open(screenPixels, &why))
        return window;
    if (note)
        *note = "no window (" + why + "), running headless";
    return std::make_unique<HeadlessDisplay>();
}

} // namespace qv
