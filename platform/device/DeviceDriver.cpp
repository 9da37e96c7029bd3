/*
 * Acts as the user of the device: it finds views by text, class or identifier and turns gestures
 * into touches on m_device. Searches go through allViews(), which lays out the windows first, and
 * visibleRect() decides what counts as visible and where a tap lands. Drags and two-finger
 * gestures advance the clock before each move, and every gesture ends by running the loop until
 * idle, so that its effects have been handled when the call returns. dumpTree() writes the view
 * tree as JSON with a looser rule: it leaves out hidden views but keeps transparent and clipped
 * ones.
 */
#include "platform/device/DeviceDriver.h"

#include "platform/device/Device.h"
#include "platform/device/ViewTextSources.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/runtime/ObjCRuntime.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindow.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qv {

namespace {

// Finger ids of the driver's gestures, apart from those a test holds down itself.
constexpr int kFirstFinger = 7001;
constexpr int kSecondFinger = 7002;
constexpr float kMinimumVisibleAlpha = 0.01f;

// Returns a view into the caller's text, valid only as long as that text is. " Done\n" gives
// "Done", and text of nothing but spaces gives an empty view.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\r\n";
    auto start = text.find_first_not_of(space);
    if (start == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(space);
    return text.substr(start, end - start + 1);
}

bool isOnScreen(const UIWindow& window)
{
    // A window can be unhidden and still not be on the screen, so it must also be in the window
    // list; it is matched by address.
    if (window.isHidden())
        return false;
    for (auto& w : UIWindow::windows())
        if (w.get() == &window)
            return true;
    return false;
}

// Window coordinates to screen points.
CGRect toScreen(const UIWindow& window, CGRect rect)
{
    // For a rotated window the result is the smallest upright rectangle around the turned one.
    return CGRectApplyAffineTransform(rect, window.layer()->transformToSuperlayer());
}

CGRect screenRectOf(const UIView& view, const UIWindow& window, CGRect local)
{
    // A null target view asks for window coordinates.
    return toScreen(window, view.convertRectToView(local, nullptr));
}

void visit(const std::shared_ptr<UIView>& view, const std::function<void(const std::shared_ptr<UIView>&)>& f)
{
    // A view comes before its subviews, which matches drawing order; the searches reverse it to
    // get the frontmost first.
    f(view);
    // A copy, in case an inspection lays out and changes the list.
    auto subviews = view->subviews();
    for (auto& sub : subviews)
        visit(sub, f);
}

double clean(double v)
{
    // Rounds to thousandths, so 0.30000000000000004 is written as 0.3. A value such as -0.0001
    // rounds to negative zero, which the next line turns into plain 0.
    double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0 : r;
}

nlohmann::ordered_json rectJson(CGRect r)
{
    return { clean(r.origin.x), clean(r.origin.y), clean(r.size.width), clean(r.size.height) };
}

} // namespace

std::optional<CGRect> DeviceDriver::visibleRect(const UIView& view) const
{
    auto window = view.window();
    if (!window || !isOnScreen(*window))
        return std::nullopt;
    // One hidden or transparent ancestor hides the view. Each alpha is tested on its own and not
    // multiplied: 0.1 inside 0.1 still passes. The negated comparison also rejects a NaN alpha.
    for (const UIView* v = &view; v; v = v->superview().get())
        if (v->isHidden() || !(v->alpha() > kMinimumVisibleAlpha))
            return std::nullopt;
    CGRect rect = screenRectOf(view, *window, view.bounds());
    // Only ancestors that clip cut the rectangle, so a view that sticks out of a parent that
    // doesn't clip keeps its full size. Views lying in front are not considered.
    for (auto up = view.superview(); up; up = up->superview())
        if (up->clipsToBounds())
            rect = CGRectIntersection(rect, screenRectOf(*up, *window, up->bounds()));
    CGSize screen = m_device.screenSize();
    rect = CGRectIntersection(rect, CGRectMake(0, 0, screen.width, screen.height));
    if (CGRectIsNull(rect) || rect.size.width <= 0 || rect.size.height <= 0)
        return std::nullopt;
    return rect;
}

void DeviceDriver::layOutWindows() const
{
    for (auto& window : UIWindow::windows()) {
        if (!window->isHidden())
            window->layoutAndDisplayIfNeeded();
    }
}

std::vector<std::shared_ptr<UIView>> DeviceDriver::allViews(bool visibleOnly) const
{
    // A person sees the screen as laid out; a headless display lays out only when it draws.
    layOutWindows();
    std::vector<std::shared_ptr<UIView>> views;
    for (auto& window : UIWindow::windows()) {
        // With visibleOnly off, views of hidden windows are listed too, though layOutWindows() has
        // skipped them and their frames may be out of date.
        if (visibleOnly && window->isHidden())
            continue;
        visit(window, [&](const std::shared_ptr<UIView>& view) {
            if (!visibleOnly || isVisible(*view))
                views.push_back(view);
        });
    }
    return views;
}

std::vector<DeviceDriver::Found> DeviceDriver::findText(std::string_view text) const
{
    std::vector<Found> found;
    text = trimmed(text);
    if (text.empty())
        return found;
    for (auto& view : allViews(true)) {
        auto visible = visibleRect(*view);
        if (!visible)
            continue;
        // A view whose label and shown text both match is listed once for each.
        if (trimmed(view->accessibilityLabel()) == text)
            found.push_back({ view, std::string(text), *visible });
        for (auto& shown : ViewTextSources::shared().textsOf(*view)) {
            if (trimmed(shown.text) != text)
                continue;
            CGRect rect = *visible;
            // A text with its own rectangle narrows the result, so a tap at the middle hits that
            // text and not the middle of the whole view. A text that is clipped away entirely is
            // skipped.
            if (shown.rect) {
                rect = CGRectIntersection(rect, screenRectOf(*view, *view->window(), *shown.rect));
                if (CGRectIsNull(rect) || rect.size.width <= 0 || rect.size.height <= 0)
                    continue;
            }
            found.push_back({ view, std::string(text), rect });
        }
    }
    // Drawing order puts the frontmost last.
    std::reverse(found.begin(), found.end());
    return found;
}

std::optional<DeviceDriver::Found> DeviceDriver::findFirstText(std::string_view text) const
{
    auto found = findText(text);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

std::vector<std::shared_ptr<UIView>> DeviceDriver::findClass(const std::string& className, bool visibleOnly) const
{
    std::vector<std::shared_ptr<UIView>> result;
    Class cls = NSClassFromString(className);
    if (!cls)
        return result;
    // Subclasses match as well, and the order is drawing order, unlike findText().
    for (auto& view : allViews(visibleOnly))
        if (view->isKindOfClass(cls))
            result.push_back(view);
    return result;
}

std::shared_ptr<UIView> DeviceDriver::findAccessibilityIdentifier(std::string_view identifier, bool visibleOnly) const
{
    // An empty identifier would match the views that have none.
    if (identifier.empty())
        return nullptr;
    auto views = allViews(visibleOnly);
    // Frontmost first, as for texts.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->accessibilityIdentifier() == identifier)
            return *it;
    return nullptr;
}

// Gestures

void DeviceDriver::tap(CGPoint point)
{
    // The clock does not advance between down and up, so on a manual clock the tap takes no time.
    m_device.touchDown(kFirstFinger, point);
    m_device.touchUp(kFirstFinger);
    m_device.runUntilIdle();
}

bool DeviceDriver::tapView(const UIView& view)
{
    auto rect = visibleRect(view);
    if (!rect)
        return false;
    // Aims at the middle of the visible part. On a screen 320 points wide, a view from x 300 to
    // 400 is tapped at 310, where its own middle, 350, would be off the screen. True means the tap
    // was sent, not that this view took it.
    tap({ CGRectGetMidX(*rect), CGRectGetMidY(*rect) });
    return true;
}

bool DeviceDriver::tapText(std::string_view text, std::string* error)
{
    auto found = findFirstText(text);
    if (!found) {
        if (error)
            *error = "no visible view shows \"" + std::string(text) + "\"";
        return false;
    }
    tap({ CGRectGetMidX(found->rect), CGRectGetMidY(found->rect) });
    return true;
}

namespace {
int stepsFor(double duration)
{
    if (!std::isfinite(duration) || duration <= 0)
        return 1;
    // One step per frame: half a second at 60 frames a second gives 30. The small subtraction
    // keeps a rounding error just above 30 from adding a step. Past 3600 steps the count stays put
    // and each step takes longer.
    return std::clamp(int(std::ceil(duration / RunLoop::kFrameInterval - 1e-9)), 1, 3600);
}
} // namespace

void DeviceDriver::drag(CGPoint from, CGPoint to, double duration)
{
    const int steps = stepsFor(duration);
    // An unusable or zero duration gives one step with no time passing, so the finger jumps
    // straight to the end.
    const double dt = std::isfinite(duration) && duration > 0 ? duration / steps : 0;
    m_device.touchDown(kFirstFinger, from);
    for (int i = 1; i <= steps; ++i) {
        m_device.advance(dt);
        // Computed from i and not summed up, so the last step has t equal to 1 and the finger ends
        // at the target.
        double t = double(i) / steps;
        m_device.touchMove(kFirstFinger, { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t });
    }
    m_device.touchUp(kFirstFinger);
    m_device.runUntilIdle();
}

void DeviceDriver::twoFingers(CGPoint center, double scale, double radians, double duration)
{
    constexpr double kRadius = 50;
    // Unusable values fall back to no scaling and no turning, so the touches still happen.
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    if (!std::isfinite(radians))
        radians = 0;
    auto at = [&](double t, int side) {
        // Radius and angle change linearly with t. For scale 2 the radius is 50 at the start, 75
        // halfway and 100 at the end.
        double r = kRadius * (1 + (scale - 1) * t), a = radians * t;
        // The second finger mirrors the first through the centre, so their midpoint stays put
        // while they move.
        double s = side ? -1 : 1;
        return CGPoint { center.x + s * r * std::cos(a), center.y + s * r * std::sin(a) };
    };
    const int steps = stepsFor(duration);
    const double dt = std::isfinite(duration) && duration > 0 ? duration / steps : 0;
    m_device.touchDown(kFirstFinger, at(0, 0));
    m_device.touchDown(kSecondFinger, at(0, 1));
    for (int i = 1; i <= steps; ++i) {
        m_device.advance(dt);
        double t = double(i) / steps;
        // Both fingers go in one call, so a window holding both gets a single event. Two separate
        // moves would show it a half-updated distance and angle in between.
        m_device.touchMoveAll({ { kFirstFinger, at(t, 0) }, { kSecondFinger, at(t, 1) } });
    }
    m_device.touchUp(kFirstFinger);
    m_device.touchUp(kSecondFinger);
    m_device.runUntilIdle();
}

void DeviceDriver::pinch(CGPoint center, double scale, double duration) { twoFingers(center, scale, 0, duration); }

// Scale 1 keeps the radius fixed. Since y grows downwards, positive radians turn clockwise on the
// screen.
void DeviceDriver::rotate(CGPoint center, double radians, double duration) { twoFingers(center, 1, radians, duration); }

bool DeviceDriver::type(std::string_view text, std::string* error)
{
    // typeText() makes the same check; it is made here first to give the caller a message.
    if (!UIResponder::currentFirstResponder()) {
        if (error)
            *error = "nothing is editing text (no first responder takes the keyboard)";
        return false;
    }
    return m_device.typeText(text);
}

void DeviceDriver::wait(double seconds) { m_device.advance(seconds); }

// The tree

std::string DeviceDriver::dumpTree() const
{
    using Json = nlohmann::ordered_json;
    // A std::function, so that the lambda can call itself for the subviews. Keys keep the order in
    // which they are set here.
    std::function<Json(const std::shared_ptr<UIView>&, const UIWindow&)> node
        = [&](const std::shared_ptr<UIView>& view, const UIWindow& window) {
              Json j;
              j["class"] = NSStringFromClass(view->getClass());
              // "frame" is in screen points, while "localFrame" is in the superview's coordinates.
              j["frame"] = rectJson(screenRectOf(*view, window, view->bounds()));
              j["localFrame"] = rectJson(view->frame());
              j["alpha"] = clean(view->alpha());
              auto texts = ViewTextSources::shared().textsOf(*view);
              // One text becomes the string "text", several become the array "texts", and a view
              // without texts has neither key.
              if (texts.size() == 1)
                  j["text"] = texts.front().text;
              else if (texts.size() > 1) {
                  Json list = Json::array();
                  for (auto& t : texts)
                      list.push_back(t.text);
                  j["texts"] = list;
              }
              if (!view->accessibilityLabel().empty())
                  j["accessibilityLabel"] = view->accessibilityLabel();
              if (!view->accessibilityIdentifier().empty())
                  j["accessibilityIdentifier"] = view->accessibilityIdentifier();
              std::shared_ptr<UIImage> image;
              if (auto imageView = std::dynamic_pointer_cast<UIImageView>(view))
                  image = imageView->image();
              else if (auto button = std::dynamic_pointer_cast<UIButton>(view))
                  image = button->currentImage();
              if (image)
                  j["image"] = { clean(image->size().width), clean(image->size().height) };
              Json children = Json::array();
              // A hidden subview is left out together with everything below it.
              for (auto& sub : view->subviews())
                  if (!sub->isHidden())
                      children.push_back(node(sub, window));
              j["children"] = children;
              return j;
          };
    // Must come before the walk, which reads frames that a pending layout could still change.
    layOutWindows();
    Json root;
    CGSize screen = m_device.screenSize();
    root["screen"] = { { "width", clean(screen.width) }, { "height", clean(screen.height) },
        { "scale", clean(m_device.screenScale()) } };
    Json windows = Json::array();
    for (auto& window : UIWindow::windows())
        if (!window->isHidden())
            windows.push_back(node(window, *window));
    root["windows"] = windows;
    // Texts come from the screen's views; one that is not UTF-8 is written with replacement characters.
    return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace qv
