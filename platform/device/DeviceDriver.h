#pragma once

#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIView;

namespace qv {

class Device;

// Acts on the device as a person would and reads what the screen shows: finds views by text, class or
// accessibility identifier, taps, drags, pinches, rotates, types and waits; dumps the view tree.
//
// A view is visible when it is in a window on the screen, neither it nor an ancestor is hidden or has an alpha of
// 0.01 or less, and some of it lies on the screen after the clipping of its ancestors. Positions are screen points.
class DeviceDriver {
public:
    static constexpr double kDefaultGestureDuration = 0.25;

    explicit DeviceDriver(Device& device)
        : m_device(device)
    {
    }
    Device& device() const { return m_device; }

    struct Found {
        std::shared_ptr<UIView> view;
        // The matched text; empty for searches by class or identifier.
        std::string text;
        // The visible part, in screen points.
        CGRect rect {};
    };

    // The visible part of a view; nothing when it is not visible.
    std::optional<CGRect> visibleRect(const UIView& view) const;
    bool isVisible(const UIView& view) const { return visibleRect(view).has_value(); }

    // Visible views showing the text (or carrying it as their accessibility label), frontmost first. The text is
    // compared whole, with surrounding white space ignored.
    std::vector<Found> findText(std::string_view text) const;
    std::optional<Found> findFirstText(std::string_view text) const;
    // Views whose runtime class is (a subclass of) the named one, in drawing order; visible ones only unless asked.
    std::vector<std::shared_ptr<UIView>> findClass(const std::string& className, bool visibleOnly = true) const;
    template<class T> std::vector<std::shared_ptr<T>> findViews(bool visibleOnly = true) const
    {
        std::vector<std::shared_ptr<T>> result;
        for (auto& view : allViews(visibleOnly))
            if (auto typed = std::dynamic_pointer_cast<T>(view))
                result.push_back(typed);
        return result;
    }
    std::shared_ptr<UIView> findAccessibilityIdentifier(std::string_view identifier, bool visibleOnly = true) const;

    // Gestures. Each ends by running the main loop until idle.
    void tap(CGPoint point);
    // Taps the centre of the view's visible part; false when it is not visible.
    bool tapView(const UIView& view);
    // Taps the frontmost visible view showing the text; false with a reason when none does.
    bool tapText(std::string_view text, std::string* error = nullptr);
    // A finger down at `from`, moving in steps of a display frame over `duration` seconds (so pans see velocity),
    // lifted at `to`.
    void drag(CGPoint from, CGPoint to, double duration = kDefaultGestureDuration);
    // Two fingers 50 points either side of the centre move apart to `scale` times their distance.
    void pinch(CGPoint center, double scale, double duration = kDefaultGestureDuration);
    // Two fingers 50 points either side of the centre turn by `radians` (clockwise on screen for positive angles).
    void rotate(CGPoint center, double radians, double duration = kDefaultGestureDuration);
    // Types on the device keyboard ("\b" is Backspace, "\n" Return); false with a reason when no view edits text.
    bool type(std::string_view text, std::string* error = nullptr);
    void wait(double seconds);

    // The view tree as JSON: {"screen": {...}, "windows": [node...]}; a node holds "class", "frame" (where the
    // view lies on the screen: absolute points after every transform and scroll offset, [x, y, width, height]),
    // "localFrame" (its own frame, in its superview's coordinates), "alpha", optional "text"/"texts",
    // "accessibilityLabel", "accessibilityIdentifier", "image" ([width, height] in points) and "children". Hidden views
    // are left out; views scrolled off the screen are kept.
    std::string dumpTree() const;

private:
    // Lays out every window on the screen, so searches and dumps see what a frame would show.
    void layOutWindows() const;
    std::vector<std::shared_ptr<UIView>> allViews(bool visibleOnly) const;
    void twoFingers(CGPoint center, double scale, double radians, double duration);

    Device& m_device;
};

} // namespace qv
