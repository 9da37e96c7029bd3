#include "platform/device/SDLDisplay.h"

#include "platform/device/Device.h"
#include "platform/device/ScreenImage.h"
#include "platform/device/internal/ScreenSurface.h"

#include <cmath>

#ifdef QV_HAVE_SDL2
#include <SDL.h>
#endif

namespace qv {

#ifdef QV_HAVE_SDL2

namespace {
// The two fingers of the mouse; ids no script or test uses.
constexpr int kMouseFinger = 9001;
// Down only during a press that began with Alt or Ctrl held; it mirrors the mouse about the centre
// of the screen.
constexpr int kMirrorFinger = 9002;

struct SDLDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
template<class T> using SDLPtr = std::unique_ptr<T, SDLDeleter>;

// SDL_Init and SDL_Quit in pairs, whatever happens in between.
struct SDLVideo {
    bool ok { false };
    SDLVideo()
    {
        // Must precede the init call. Otherwise SDL installs its own SIGINT and SIGTERM handlers
        // and turns those signals into quit events.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    ~SDLVideo()
    {
        // SDL counts subsystem users, so only a successful init may be paired with a quit.
        if (ok)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};
} // namespace

struct SDLDisplay::Impl {
    // Declared first, so it is torn down last.
    SDLVideo video;
    // Each of these three is made from the one before it. Members are destroyed in reverse, so the
    // texture goes before its renderer and the renderer before its window; keep this order.
    SDLPtr<SDL_Window> window;
    SDLPtr<SDL_Renderer> renderer;
    SDLPtr<SDL_Texture> texture;
    int screenWidth { 0 };
    int screenHeight { 0 };
    // Window pixels per screen pixel: 1, or 0.5 when the screen does not fit the desktop.
    double windowScale { 1 };
    bool mouseDown { false };
    // Fixed at the press and held until release, so letting go of the modifier midway does not
    // strand the second finger.
    bool twoFingers { false };
    // Modifier state from key events, so queued key events count as much as the real keyboard.
    bool modifierHeld { false };

    // Window pixels become points by undoing both scales. With a screen scale of 2 and a window
    // scale of 0.5 the divisor is 1, so x 100 stays 100; at full window size it becomes 50.
    CGPoint toScreenPoints(int x, int y, Device& device) const
    {
        double pixelsPerPoint = device.screenScale() * windowScale;
        return { x / pixelsPerPoint, y / pixelsPerPoint };
    }
    // Reflects a point through the centre: on a 320 by 480 screen (100, 100) gives (220, 380). The
    // midpoint stays at (160, 240), so moving the mouse pinches and rotates about the centre.
    CGPoint mirrored(CGPoint p, Device& device) const
    {
        CGSize size = device.screenSize();
        return { size.width - p.x, size.height - p.y };
    }
    bool modifier() const { return modifierHeld || (SDL_GetModState() & (KMOD_ALT | KMOD_CTRL)) != 0; }
};

// An early return destroys `impl` and with it whatever was made so far, so the failure paths need
// no clean-up of their own.
std::unique_ptr<SDLDisplay> SDLDisplay::open(CGSize screenPixels, std::string* why)
{
    auto fail = [&](std::string reason) -> std::unique_ptr<SDLDisplay> {
        if (why)
            *why = std::move(reason);
        return nullptr;
    };
    int width = int(std::lround(screenPixels.width)), height = int(std::lround(screenPixels.height));
    // Tested after rounding, so a width of 0.4 is refused as 0.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return fail("bad screen size");
    auto impl = std::make_unique<Impl>();
    if (!impl->video.ok)
        return fail(std::string("SDL video: ") + SDL_GetError());
    impl->screenWidth = width;
    impl->screenHeight = height;
    SDL_Rect usable {};
    // The scale is halved once at most: a 640 by 1136 screen on a desktop with 1000 usable rows
    // opens as 320 by 568. If the bounds cannot be read, it stays at 1.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (width > usable.w || height > usable.h))
        impl->windowScale = 0.5;
    int windowWidth = int(width * impl->windowScale), windowHeight = int(height * impl->windowScale);
    impl->window.reset(SDL_CreateWindow(
        "Quillora8", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight, SDL_WINDOW_SHOWN));
    if (!impl->window)
        return fail(std::string("SDL window: ") + SDL_GetError());
    impl->renderer.reset(SDL_CreateRenderer(impl->window.get(), -1, 0));
    // Second try with the software renderer, for machines where no other driver works.
    if (!impl->renderer)
        impl->renderer.reset(SDL_CreateRenderer(impl->window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!impl->renderer)
        return fail(std::string("SDL renderer: ") + SDL_GetError());
    // SDL reads this hint when a texture is created, so it has to be set before the next call.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Kept at full screen size even when the window is halved; the copy in present does the
    // scaling. The format matches cairo's 32-bit pixels, so frames need no conversion.
    impl->texture.reset(
        SDL_CreateTexture(impl->renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!impl->texture)
        return fail(std::string("SDL texture: ") + SDL_GetError());
    SDL_StartTextInput();
    return std::unique_ptr<SDLDisplay>(new SDLDisplay(std::move(impl)));
}

SDLDisplay::SDLDisplay(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

SDLDisplay::~SDLDisplay()
{
    // Runs before m_impl is destroyed, while SDL's video subsystem is still up.
    if (m_impl)
        SDL_StopTextInput();
}

double SDLDisplay::windowScale() const { return m_impl->windowScale; }

// Empties the whole queue, even past a quit event. The answer covers only the events of this call,
// so the caller has to act on false when it gets it.
bool SDLDisplay::pumpEvents(Device& device)
{
    auto& s = *m_impl;
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                open = false;
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // A second press without a release between is ignored, so a finger is not put down
            // twice.
            if (event.button.button != SDL_BUTTON_LEFT || s.mouseDown)
                break;
            CGPoint p = s.toScreenPoints(event.button.x, event.button.y, device);
            s.mouseDown = true;
            s.twoFingers = s.modifier();
            device.touchDown(kMouseFinger, p);
            if (s.twoFingers)
                device.touchDown(kMirrorFinger, s.mirrored(p, device));
            break;
        }
        case SDL_MOUSEMOTION: {
            if (!s.mouseDown)
                break;
            CGPoint p = s.toScreenPoints(event.motion.x, event.motion.y, device);
            // Both positions go in one call, so there is no step between in which only one finger
            // has moved.
            if (s.twoFingers)
                device.touchMoveAll({ { kMouseFinger, p }, { kMirrorFinger, s.mirrored(p, device) } });
            else
                device.touchMove(kMouseFinger, p);
            break;
        }
        case SDL_MOUSEBUTTONUP:
            // A release whose press was not taken here has no finger to lift.
            if (event.button.button != SDL_BUTTON_LEFT || !s.mouseDown)
                break;
            s.mouseDown = false;
            device.touchUp(kMouseFinger);
            if (s.twoFingers)
                device.touchUp(kMirrorFinger);
            s.twoFingers = false;
            break;
        case SDL_TEXTINPUT:
            device.typeText(event.text.text);
            break;
        // Backspace and Return do not arrive as SDL text input, so they are handled as keys. Key
        // repeats are also key-down events, so a held Backspace keeps deleting.
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode key = event.key.keysym.sym;
            bool down = event.type == SDL_KEYDOWN;
            if (key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LCTRL || key == SDLK_RCTRL)
                s.modifierHeld = down;
            else if (down && key == SDLK_BACKSPACE)
                device.typeBackspace();
            else if (down && (key == SDLK_RETURN || key == SDLK_KP_ENTER))
                device.typeText("\n");
            break;
        }
        default:
            break;
        }
    }
    return open;
}

void SDLDisplay::present(const ScreenImage& frame)
{
    auto& s = *m_impl;
    // The update below reads as many rows as the texture has, so a smaller frame would be read
    // past its end. Frames of another size are dropped.
    if (!frame.isValid() || frame.width() != s.screenWidth || frame.height() != s.screenHeight)
        return;
    // cairo requires a flush before its pixels are read directly. The stride is passed along
    // because it is the surface's real row length in bytes.
    cairo_surface_flush(ScreenSurface::of(frame));
    SDL_UpdateTexture(s.texture.get(), nullptr, cairo_image_surface_get_data(ScreenSurface::of(frame)),
        cairo_image_surface_get_stride(ScreenSurface::of(frame)));
    // The back buffer's content is undefined after a present, so each frame is drawn afresh.
    SDL_RenderClear(s.renderer.get());
    SDL_RenderCopy(s.renderer.get(), s.texture.get(), nullptr, nullptr);
    SDL_RenderPresent(s.renderer.get());
}

// x and y are window pixels, not screen points; toScreenPoints converts them when the event is
// pumped.
bool SDLDisplay::queueMouseEvent(MouseAction action, int x, int y)
{
    SDL_Event event {};
    Uint32 windowId = SDL_GetWindowID(m_impl->window.get());
    if (action == MouseAction::Move) {
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = SDL_BUTTON_LMASK;
    } else {
        event.type = action == MouseAction::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = windowId;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = action == MouseAction::Down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    // SDL_PushEvent answers 1 when queued, 0 when an event filter dropped it and a negative value
    // on failure, so only 1 counts as success.
    return SDL_PushEvent(&event) == 1;
}

// Pushed events do not change SDL_GetModState, so the press counts through modifierHeld and lasts
// until a release is pumped.
bool SDLDisplay::queueModifier(bool down)
{
    SDL_Event event {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(m_impl->window.get());
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDLK_LALT;
    event.key.keysym.scancode = SDL_SCANCODE_LALT;
    return SDL_PushEvent(&event) == 1;
}

bool SDLDisplay::queueText(const std::string& text)
{
    SDL_Event event {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(m_impl->window.get());
    // The text must leave room for its terminator, which the zeroed event already supplies. With
    // SDL2's 32-byte field that allows 31 bytes, fewer characters when some take several bytes.
    if (text.empty() || text.size() >= sizeof event.text.text)
        return false;
    std::copy(text.begin(), text.end(), event.text.text);
    return SDL_PushEvent(&event) == 1;
}

bool SDLDisplay::queueQuit()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    return SDL_PushEvent(&event) == 1;
}

#else

// Empty but complete, so unique_ptr can destroy it.
struct SDLDisplay::Impl { };

std::unique_ptr<SDLDisplay> SDLDisplay::open(CGSize, std::string* why)
{
    // makeDisplay puts this reason in its note and goes headless.
    if (why)
        *why = "built without SDL2";
    return nullptr;
}

SDLDisplay::SDLDisplay(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}
SDLDisplay::~SDLDisplay() = default;
double SDLDisplay::windowScale() const { return 1; }
bool SDLDisplay::pumpEvents(Device&) { return true; }
void SDLDisplay::present(const ScreenImage&) { }
bool SDLDisplay::queueMouseEvent(MouseAction, int, int) { return false; }
bool SDLDisplay::queueModifier(bool) { return false; }
bool SDLDisplay::queueText(const std::string&) { return false; }
bool SDLDisplay::queueQuit() { return false; }

#endif

} // namespace qv
