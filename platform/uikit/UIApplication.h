#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/IMP.h"
#include "platform/uikit/UIInterfaceOrientation.h"
#include "platform/uikit/UIResponder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIWindow;

enum class UIStatusBarStyle { Default = 0, LightContent = 1 };
enum class UIStatusBarAnimation { None = 0, Fade = 1, Slide = 2 };

// The running app: its windows, the simulated status bar and the opening of URLs in other apps.
class UIApplication : public UIResponder {
    QV_OBJECT(UIApplication, UIResponder)
public:
    static std::shared_ptr<UIApplication> sharedApplication();

    std::shared_ptr<UIWindow> keyWindow() const;
    std::vector<std::shared_ptr<UIWindow>> windows() const;

    // The status bar in screen coordinates: a strip of the device's status bar thickness (20 points) along the
    // interface's top edge, so in landscape it runs down a side of the portrait screen; the zero rectangle
    // while hidden.
    CGRect statusBarFrame() const;
    UIInterfaceOrientation statusBarOrientation() const { return m_statusBarOrientation; }
    // Moves the status bar only; rotating the interface is the device's job (UIDevice::setOrientation).
    void setStatusBarOrientation(UIInterfaceOrientation orientation, bool animated = false);
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, UIStatusBarAnimation animation = UIStatusBarAnimation::None);
    UIStatusBarStyle statusBarStyle() const { return m_statusBarStyle; }
    void setStatusBarStyle(UIStatusBarStyle style, bool animated = false);

    // Other apps are reached through the installed-app registry, which the device plugs in here: the handler is
    // asked (open false) whether an app takes the URL and told (open true) to open it. Without a handler, or for
    // a text that is no URL (no scheme), both answer false. A URL that no app opens is logged.
    using URLHandler = std::function<bool(const std::string& url, bool open)>;
    void setURLHandler(URLHandler handler) { m_urlHandler = std::move(handler); }
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);

    // Sends an action by selector: to the target, or with no target to the first responder's chain (the first
    // responder that answers it). Tries the forms (sender), (NSObject sender) and (). Answers whether someone
    // took it.
    bool sendAction(const SEL& action, NSObject* target, NSObject* sender);

    bool isIgnoringInteractionEvents() const { return m_ignoringInteraction > 0; }
    void beginIgnoringInteractionEvents() { ++m_ignoringInteraction; }
    void endIgnoringInteractionEvents()
    {
        if (m_ignoringInteraction > 0)
            --m_ignoringInteraction;
    }

private:
    URLHandler m_urlHandler;
    UIInterfaceOrientation m_statusBarOrientation { UIInterfaceOrientation::Portrait };
    UIStatusBarStyle m_statusBarStyle { UIStatusBarStyle::Default };
    int m_ignoringInteraction { 0 };
    bool m_statusBarHidden { false };
};
