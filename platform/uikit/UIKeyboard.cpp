/*
 * Runs the simulated keyboard's life on screen and turns rectangles into text and back for its
 * notifications. Showing records the responder, creates the window and key view if needed, posts
 * will-show, slides the view up and leaves did-show to a timer; hiding does the reverse and drops
 * the window and view when its timer fires. Both paths share a generation counter, which makes the
 * timer of an interrupted movement do nothing. Frames travel in the userInfo as strings, which
 * fromUserInfo parses again.
 */
#include "platform/uikit/UIKeyboard.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/uikit/UIKeyboardView.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// The shortest text that reads back as the same number; non-finite values as the C library prints them.
std::string numberText(CGFloat value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    if (value == 0)
        value = 0; // no "-0"
    std::array<char, 64> buffer {};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc())
        return "0";
    return std::string(buffer.data(), end);
}

// Tells whether a number begins at i, which must be inside the text; the characters after it are
// bounds-checked. "7", ".5", "-3" and "+.5" qualify, while a lone "-" or "-inf" does not.
bool startsNumber(std::string_view text, size_t i)
{
    auto digit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    if (digit(i))
        return true;
    if (text[i] == '.')
        return digit(i + 1);
    if (text[i] == '-' || text[i] == '+')
        return digit(i + 1) || (i + 1 < text.size() && text[i + 1] == '.' && digit(i + 2));
    return false;
}

// The keyboard's own window: above alerts, covering the screen, but taking only the touches that land on the
// keyboard; everything else falls through to the windows below.
class KeyboardWindow : public UIWindow {
public:
    using UIWindow::UIWindow;
    // The base test answers with the window itself when no key view is under the point; turning
    // that into null lets the touch go on to a lower window.
    std::shared_ptr<UIView> hitTest(CGPoint point, UIEvent* event) override
    {
        // A keyboard on its way out (or left behind by a responder that is gone) takes no finger.
        if (!qv::UIKeyboard::shared().isVisible())
            return nullptr;
        auto hit = UIWindow::hitTest(point, event);
        return hit.get() == this ? nullptr : hit;
    }
};

constexpr UIWindowLevel kKeyboardWindowLevel = UIWindowLevelAlert + 1;

} // namespace

std::string NSStringFromCGRect(CGRect rect)
{
    return "{{" + numberText(rect.origin.x) + ", " + numberText(rect.origin.y) + "}, {" + numberText(rect.size.width)
        + ", " + numberText(rect.size.height) + "}}";
}

std::string NSStringFromCGPoint(CGPoint point) { return "{" + numberText(point.x) + ", " + numberText(point.y) + "}"; }

// Scans for up to four numbers and skips whatever lies between them. "{{0, 352}, {320, 216}}"
// fills x 0, y 352, width 320, height 216; with "{5, 6}" the size stays 0.
CGRect CGRectFromString(std::string_view text)
{
    std::array<CGFloat, 4> numbers {};
    size_t found = 0;
    size_t i = 0;
    while (i < text.size() && found < numbers.size()) {
        if (!startsNumber(text, i)) {
            ++i;
            continue;
        }
        // from_chars does not accept a leading plus sign, so it is stepped over here.
        const char* begin = text.data() + i + (text[i] == '+' ? 1 : 0);
        double value = 0;
        auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
        // Nothing was consumed, so step on by one character; otherwise the loop would stay at this
        // place.
        if (end == begin) {
            ++i;
            continue;
        }
        // A number out of range, such as "1e999", still takes its slot, as 0, so the numbers after
        // it keep their positions.
        numbers[found++] = (error == std::errc() && std::isfinite(value)) ? value : 0;
        i = static_cast<size_t>(end - text.data());
    }
    return CGRectMake(numbers[0], numbers[1], numbers[2], numbers[3]);
}

UIKeyboardNotificationInfo UIKeyboardNotificationInfo::fromUserInfo(const Value& userInfo)
{
    UIKeyboardNotificationInfo info;
    if (auto begin = userInfo[UIKeyboardFrameBeginUserInfoKey].asString())
        info.frameBegin = CGRectFromString(*begin);
    if (auto end = userInfo[UIKeyboardFrameEndUserInfoKey].asString())
        info.frameEnd = CGRectFromString(*end);
    // An infinite or NaN duration is dropped and the field keeps its 0.
    if (auto duration = userInfo[UIKeyboardAnimationDurationUserInfoKey].asReal(); duration && std::isfinite(*duration))
        info.animationDuration = *duration;
    if (auto curve = userInfo[UIKeyboardAnimationCurveUserInfoKey].asInteger())
        info.animationCurve = static_cast<long>(*curve);
    return info;
}

namespace qv {

// The constructor is private, so make_shared cannot build a UIKeyboard directly; the local struct,
// being inside a member function, may call it.
UIKeyboard& UIKeyboard::shared()
{
    struct Instance : UIKeyboard { };
    return PlatformContext::shared().service<UIKeyboard>(
        PlatformService::Keyboard, [](UIKeyboard& keyboard) { keyboard.reset(); },
        [] { return std::make_shared<Instance>(); });
}

bool UIKeyboard::isVisible() const
{
    // A responder that went away without resigning leaves no keyboard behind.
    return m_visible && !m_owner.expired();
}

// Computed afresh from the current screen bounds and idiom. On a 320 by 568 phone screen y is 568
// - 216 = 352, and hiddenFrame moves that down by 216 to 568.
CGRect UIKeyboard::shownFrame()
{
    CGRect screen = UIScreen::mainScreen()->bounds();
    CGFloat height = DeviceSettings::shared().idiom() == UIUserInterfaceIdiom::Pad ? kPadHeight : kPhoneHeight;
    return CGRectMake(0, CGRectGetMaxY(screen) - height, screen.size.width, height);
}

CGRect UIKeyboard::hiddenFrame()
{
    CGRect frame = shownFrame();
    frame.origin.y += frame.size.height;
    return frame;
}

void UIKeyboard::showForResponder(const std::shared_ptr<UIResponder>& responder, const UITextInputTraits& traits)
{
    if (!responder)
        return;
    // Read before the owner and flag change below, as isVisible depends on both. If the former
    // owner is gone this is false, and the keyboard slides up anew.
    bool wasVisible = isVisible();
    m_owner = responder;
    m_ownerAddress = responder.get();
    m_visible = true;
    ensureWindow();
    // The view exists only after ensureWindow, so the traits have to follow it.
    m_view->setTraits(traits.keyboardType(), traits.returnKeyType());
    CGRect shown = shownFrame();
    CGRect begin = wasVisible ? shown : hiddenFrame();
    post(UIKeyboardWillShowNotification, begin, shown);
    if (!wasVisible)
        slide(begin, shown);
    // Each show or hide takes a new generation and its timer remembers it. If a show takes 1 and a
    // hide follows within 0.25 seconds and takes 2, the show's timer finds 1 != 2 and posts no
    // did-show.
    uint64_t generation = ++m_generation;
    m_pendingTimer = uikit::scheduleTimer(wasVisible ? 0 : kAnimationDuration, [this, generation, begin, shown] {
        if (generation != m_generation)
            return;
        m_pendingTimer = 0;
        post(UIKeyboardDidShowNotification, begin, shown);
    });
}

void UIKeyboard::responderDidResign(const UIResponder* responder)
{
    if (m_handovers > 0 || !m_visible)
        return;
    // A resigning responder that is not the owner is ignored while the owner lives. The stored
    // address serves for comparison and is not dereferenced, since the owner may be gone.
    if (responder != m_ownerAddress && !m_owner.expired())
        return;
    hide();
}

void UIKeyboard::hide()
{
    // Tests the flag and not isVisible, so a keyboard whose owner is gone still slides out.
    if (!m_visible)
        return;
    // The state is cleared before will-hide goes out, so observers already see the keyboard as not
    // visible and a nested hide returns at once.
    m_visible = false;
    m_owner.reset();
    m_ownerAddress = nullptr;
    CGRect shown = shownFrame();
    CGRect hidden = hiddenFrame();
    post(UIKeyboardWillHideNotification, shown, hidden);
    slide(shown, hidden);
    uint64_t generation = ++m_generation;
    m_pendingTimer = uikit::scheduleTimer(kAnimationDuration, [this, generation, shown, hidden] {
        // A show during the slide down has raised the generation, and the window and view it
        // reuses must stay.
        if (generation != m_generation)
            return;
        m_pendingTimer = 0;
        if (m_window)
            m_window->setHidden(true);
        m_window.reset();
        m_view.reset();
        post(UIKeyboardDidHideNotification, shown, hidden);
    });
}

void UIKeyboard::reset()
{
    // Besides cancelling the timer, a new generation disarms callbacks that captured an older one.
    ++m_generation;
    uikit::cancelTimer(m_pendingTimer);
    m_pendingTimer = 0;
    if (m_window)
        m_window->setHidden(true);
    m_window.reset();
    m_view.reset();
    m_owner.reset();
    m_ownerAddress = nullptr;
    m_handovers = 0;
    m_visible = false;
}

// A count and not a flag, so hand-overs can nest: with two alive, the keyboard stays up until both
// have ended.
UIKeyboard::Handover::Handover() { ++shared().m_handovers; }

UIKeyboard::Handover::~Handover() { --shared().m_handovers; }

void UIKeyboard::post(const char* name, CGRect begin, CGRect end)
{
    Value::Dictionary info {
        { UIKeyboardFrameBeginUserInfoKey, Value(NSStringFromCGRect(begin)) },
        { UIKeyboardFrameEndUserInfoKey, Value(NSStringFromCGRect(end)) },
        { UIKeyboardAnimationDurationUserInfoKey, Value(kAnimationDuration) },
        { UIKeyboardAnimationCurveUserInfoKey, Value(static_cast<int64_t>(kAnimationCurve)) },
    };
    NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, Value(std::move(info)));
}

void UIKeyboard::ensureWindow()
{
    CGRect screen = UIScreen::mainScreen()->bounds();
    if (!m_window) {
        // Remembered first, because makeKeyAndVisible below makes the keyboard's window the key
        // window.
        auto previousKey = UIWindow::keyWindow();
        m_window = std::make_shared<KeyboardWindow>(screen);
        m_window->setWindowLevel(kKeyboardWindowLevel);
        m_window->setBackgroundColor(nullptr);
        m_window->makeKeyAndVisible();
        // The keyboard shows above the key window without taking its place.
        if (previousKey)
            previousKey->makeKeyWindow();
    }
    // Done on each show, so a window kept from an earlier show takes the current screen bounds.
    m_window->setFrame(screen);
    m_window->setHidden(false);
    if (!m_view) {
        m_view = std::make_shared<UIKeyboardView>(hiddenFrame());
        m_window->addSubview(m_view);
    }
}

void UIKeyboard::slide(CGRect from, CGRect to)
{
    if (!m_view)
        return;
    // Places the view at the start without animation, even when the caller is inside an animation
    // block.
    UIView::performWithoutAnimation([&] { m_view->setFrame(from); });
    // UIKit's animation options hold the curve from bit 16 upwards, hence the shift: 7 << 16 =
    // 0x70000.
    UIView::animateWithDuration(kAnimationDuration, 0,
        static_cast<uint32_t>(kAnimationCurve << 16) | UIViewAnimationOptionBeginFromCurrentState,
        [&] { m_view->setFrame(to); });
}

} // namespace qv
