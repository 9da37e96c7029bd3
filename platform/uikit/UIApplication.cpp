/*
 * Serves as the application object: it reports windows and the status bar strip, passes URLs to a
 * plugged-in handler and routes actions to objects by selector. The status bar setters only store
 * values, and statusBarFrame() computes the strip from them on each call. A URL must pass the
 * scheme check before the handler sees it. An action goes to the given target alone or, without
 * one, climbs the responder chain until an object takes it.
 */
#include "platform/uikit/UIApplication.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PlatformContext.h"
#include "platform/runtime/ObjCMessage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <cctype>

namespace {

// A URL needs at least a scheme: a letter, then letters, digits, "+", "-" or ".", then a colon.
bool hasScheme(const std::string& url)
{
    auto colon = url.find(':');
    // A missing or leading colon is ruled out first, so url[0] exists when it is tested. The cast
    // is needed because isalpha is undefined for negative char values.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool sendTo(NSObject* target, const SEL& action, NSObject* sender)
{
    if (!target || action.empty())
        return false;
    if (!target->respondsToSelector(action))
        return false;
    // The form without arguments is tried only when the send with the sender answers false, so one
    // action does not run twice on the same target.
    return qv::msgSend<void, NSObject*>(target, action, sender) || qv::msgSend<void>(target, action);
}

} // namespace

std::shared_ptr<UIApplication> UIApplication::sharedApplication()
{
    return qv::PlatformContext::shared().sharedObject<UIApplication>(qv::PlatformService::Application);
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const { return UIWindow::keyWindow(); }

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const { return UIWindow::windows(); }

CGRect UIApplication::statusBarFrame() const
{
    if (m_statusBarHidden)
        return CGRectMake(0, 0, 0, 0);
    CGRect screen = UIScreen::mainScreen()->bounds();
    CGFloat thickness = DeviceSettings::shared().statusBarHeight();
    // Written as a negation so that NaN falls back to 20 as well, like zero and negative heights.
    if (!(thickness > 0))
        thickness = 20;
    switch (m_statusBarOrientation) {
    case UIInterfaceOrientation::PortraitUpsideDown:
        return CGRectMake(0, screen.size.height - thickness, screen.size.width, thickness);
    // On a 320 by 568 screen with thickness 20, LandscapeLeft gives x 300, width 20 and height
    // 568; LandscapeRight gives the same strip at x 0.
    case UIInterfaceOrientation::LandscapeLeft:
        return CGRectMake(screen.size.width - thickness, 0, thickness, screen.size.height);
    case UIInterfaceOrientation::LandscapeRight:
        return CGRectMake(0, 0, thickness, screen.size.height);
    default:
        return CGRectMake(0, 0, screen.size.width, thickness);
    }
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation, bool animated)
{
    (void)animated;
    // Unknown names no edge for the strip, so the last real orientation is kept.
    if (orientation != UIInterfaceOrientation::Unknown)
        m_statusBarOrientation = orientation;
}

void UIApplication::setStatusBarHidden(bool hidden, UIStatusBarAnimation animation)
{
    (void)animation;
    m_statusBarHidden = hidden;
}

void UIApplication::setStatusBarStyle(UIStatusBarStyle style, bool animated)
{
    (void)animated;
    m_statusBarStyle = style;
}

bool UIApplication::canOpenURL(const std::string& url) const
{
    if (!m_urlHandler || !hasScheme(url))
        return false;
    return m_urlHandler(url, false);
}

bool UIApplication::openURL(const std::string& url)
{
    bool opened = false;
    if (m_urlHandler && hasScheme(url)) {
        // Copied: the handler may replace itself while it runs.
        URLHandler handler = m_urlHandler;
        opened = handler(url, true);
    }
    // Also reached without a handler or without a scheme, so those failures are logged too.
    if (!opened)
        NSLog("openURL: no app on this device opens %s", url.c_str());
    return opened;
}

bool UIApplication::sendAction(const SEL& action, NSObject* target, NSObject* sender)
{
    if (action.empty())
        return false;
    // A given target is final: when it does not respond, the responder chain is not tried.
    if (target)
        return sendTo(target, action, sender);
    for (auto responder = UIResponder::currentFirstResponder(); responder; responder = responder->nextResponder()) {
        if (sendTo(responder.get(), action, sender))
            return true;
    }
    return false;
}
