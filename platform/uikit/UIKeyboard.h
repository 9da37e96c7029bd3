#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UITextInputTraits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class UIResponder;
class UIWindow;
class UIKeyboardView;

// Posted on the default center with a userInfo dictionary of the keys below, no object.
inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// Frames in screen coordinates, as NSStringFromCGRect writes them; the duration a real, the curve an integer.
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

// "{{x, y}, {w, h}}" with the shortest form of each number ("{{0, 352}, {320, 216}}").
std::string NSStringFromCGRect(CGRect rect);
std::string NSStringFromCGPoint(CGPoint point);
// Reads the numbers in order wherever they stand, as the device does; missing or unreadable numbers are 0, so
// any string gives a rectangle.
CGRect CGRectFromString(std::string_view text);

// What a keyboard notification carries, read back from its userInfo; absent or mistyped entries read as zero.
struct UIKeyboardNotificationInfo {
    CGRect frameBegin {};
    CGRect frameEnd {};
    double animationDuration { 0 };
    long animationCurve { 0 };

    static UIKeyboardNotificationInfo fromUserInfo(const Value& userInfo);
};

namespace qv {

// The process's simulated keyboard. A text input that becomes first responder shows it: it slides up from
// under the screen's bottom edge in its own window above every other, posting will-show at once and did-show
// when it is in place; hiding runs the other way. Typing reaches the first responder through insertText and
// deleteBackward (the device driver's keyboard, or the keys of the keyboard view).
class UIKeyboard {
public:
    // The device's values.
    static constexpr double kAnimationDuration = 0.25;
    static constexpr long kAnimationCurve = 7;
    static constexpr CGFloat kPhoneHeight = 216;
    static constexpr CGFloat kPadHeight = 264;

    static UIKeyboard& shared();

    // Shown, or on its way up.
    bool isVisible() const;
    // Where the keyboard rests when shown, in screen coordinates (the screen's bottom edge, its full width).
    static CGRect shownFrame();
    // Just below the screen.
    static CGRect hiddenFrame();

    // Shows the keyboard for the responder with its traits. Already shown for another text input, it stays up
    // and posts will-show and did-show again with equal begin and end frames, as the device does.
    void showForResponder(const std::shared_ptr<UIResponder>& responder, const UITextInputTraits& traits);
    // Hides the keyboard when the responder is the one it shows for (or that one is gone), unless a hand-over to
    // another text input is under way.
    void responderDidResign(const UIResponder* responder);
    // Hides it whoever it shows for.
    void hide();
    // Forgets every state without notifications (tests start over).
    void reset();

    // While one exists, a responder that resigns keeps the keyboard up: another text input is taking over.
    class Handover {
    public:
        Handover();
        ~Handover();
        Handover(const Handover&) = delete;
        Handover& operator=(const Handover&) = delete;
    };

    // The keyboard's window and view while the keyboard is up or moving (tests and the driver read them).
    std::shared_ptr<UIWindow> window() const { return m_window; }
    std::shared_ptr<UIKeyboardView> keyboardView() const { return m_view; }

private:
    UIKeyboard() = default;
    void post(const char* name, CGRect begin, CGRect end);
    void ensureWindow();
    void slide(CGRect from, CGRect to);

    std::weak_ptr<UIResponder> m_owner;
    const UIResponder* m_ownerAddress { nullptr };
    std::shared_ptr<UIWindow> m_window;
    std::shared_ptr<UIKeyboardView> m_view;
    uint64_t m_pendingTimer { 0 };
    uint64_t m_generation { 0 };
    int m_handovers { 0 };
    bool m_visible { false };
};

} // namespace qv
