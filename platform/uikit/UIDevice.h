#pragma once

#include "platform/foundation/DeviceSettings.h"
#include "platform/runtime/NSObject.h"

#include <functional>
#include <memory>
#include <string>

enum class UIDeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};

inline bool UIDeviceOrientationIsLandscape(UIDeviceOrientation o)
{
    return o == UIDeviceOrientation::LandscapeLeft || o == UIDeviceOrientation::LandscapeRight;
}
inline bool UIDeviceOrientationIsPortrait(UIDeviceOrientation o)
{
    return o == UIDeviceOrientation::Portrait || o == UIDeviceOrientation::PortraitUpsideDown;
}

// Posted by the device when setOrientation changes the value.
inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

// The simulated device as apps see it. Facts come from DeviceSettings, so tests that change the settings see the
// change here at once.
class UIDevice : public NSObject {
    QV_OBJECT(UIDevice, NSObject)
public:
    static std::shared_ptr<UIDevice> currentDevice();

    std::string systemName() const { return "iPhone OS"; }
    std::string systemVersion() const { return DeviceSettings::shared().systemVersion(); }
    std::string model() const { return DeviceSettings::shared().model(); }
    std::string localizedModel() const { return model(); }
    std::string name() const { return "Quillora8 Device"; }
    UIUserInterfaceIdiom userInterfaceIdiom() const { return DeviceSettings::shared().idiom(); }

    UIDeviceOrientation orientation() const { return m_orientation; }
    // The driver turns the device; observers of UIDeviceOrientationDidChangeNotification hear of a change.
    void setOrientation(UIDeviceOrientation orientation);
    void beginGeneratingDeviceOrientationNotifications() { ++m_generatingNotifications; }
    void endGeneratingDeviceOrientationNotifications()
    {
        if (m_generatingNotifications > 0)
            --m_generatingNotifications;
    }
    bool isGeneratingDeviceOrientationNotifications() const { return m_generatingNotifications > 0; }

    // Called on every orientation change; the notification center is wired in here by whoever owns it.
    static void setOrientationObserver(std::function<void(UIDeviceOrientation)> observer);

private:
    UIDeviceOrientation m_orientation { UIDeviceOrientation::Portrait };
    int m_generatingNotifications { 0 };
};

// UI_USER_INTERFACE_IDIOM()
inline UIUserInterfaceIdiom UI_USER_INTERFACE_IDIOM() { return DeviceSettings::shared().idiom(); }
