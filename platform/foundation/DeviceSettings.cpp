/*
 * Holds the simulated device's version, screen, idiom, languages and machine name in one shared
 * object. Each getter and setter locks the same mutex, directly or through another getter, and
 * strings and lists are returned as copies. reset() puts the defaults back and is also handed to
 * the platform context when the service is requested.
 */
#include "platform/foundation/DeviceSettings.h"

#include "platform/foundation/PlatformContext.h"

DeviceSettings& DeviceSettings::shared()
{
    struct Instance : DeviceSettings { };
    return qv::PlatformContext::shared().service<DeviceSettings>(
        qv::PlatformService::DeviceSettings, [](DeviceSettings& settings) { settings.reset(); },
        [] { return std::make_shared<Instance>(); });
}

std::string DeviceSettings::systemVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_systemVersion;
}
void DeviceSettings::setSystemVersion(std::string version)
{
    std::lock_guard lock(m_mutex);
    m_systemVersion = std::move(version);
}
double DeviceSettings::screenScale() const
{
    std::lock_guard lock(m_mutex);
    return m_scale;
}
void DeviceSettings::setScreenScale(double scale)
{
    std::lock_guard lock(m_mutex);
    m_scale = scale;
}
double DeviceSettings::screenWidth() const
{
    std::lock_guard lock(m_mutex);
    return m_width;
}
double DeviceSettings::screenHeight() const
{
    std::lock_guard lock(m_mutex);
    return m_height;
}
void DeviceSettings::setScreenSize(double width, double height)
{
    std::lock_guard lock(m_mutex);
    m_width = width;
    m_height = height;
}
double DeviceSettings::statusBarHeight() const
{
    std::lock_guard lock(m_mutex);
    return m_statusBarHeight;
}
UIUserInterfaceIdiom DeviceSettings::idiom() const
{
    std::lock_guard lock(m_mutex);
    return m_idiom;
}
// The idiom also decides model() and, unless a machine name is set, machine(). The screen size and
// scale stay as they are.
void DeviceSettings::setIdiom(UIUserInterfaceIdiom idiom)
{
    std::lock_guard lock(m_mutex);
    m_idiom = idiom;
}
// Takes no lock itself, because idiom() does.
std::string DeviceSettings::model() const { return idiom() == UIUserInterfaceIdiom::Pad ? "iPad" : "iPhone"; }
std::string DeviceSettings::machine() const
{
    std::lock_guard lock(m_mutex);
    // An empty name means none was set, so one is derived from the idiom. m_idiom is read directly
    // as the lock is already held.
    if (!m_machine.empty())
        return m_machine;
    return m_idiom == UIUserInterfaceIdiom::Pad ? "iPad4,1" : "iPhone6,1";
}
// Passing an empty string brings back the name derived from the idiom.
void DeviceSettings::setMachine(std::string machine)
{
    std::lock_guard lock(m_mutex);
    m_machine = std::move(machine);
}
std::vector<std::string> DeviceSettings::preferredLanguages() const
{
    std::lock_guard lock(m_mutex);
    return m_languages;
}
void DeviceSettings::setPreferredLanguages(std::vector<std::string> languages)
{
    std::lock_guard lock(m_mutex);
    m_languages = std::move(languages);
}

// All values change under one lock, so no getter sees a half-finished reset. With the machine name
// cleared and the idiom set to Phone, machine() reports "iPhone6,1".
void DeviceSettings::reset()
{
    std::lock_guard lock(m_mutex);
    m_systemVersion = "8.1";
    m_scale = 2;
    m_width = 320;
    m_height = 568;
    m_statusBarHeight = 20;
    m_idiom = UIUserInterfaceIdiom::Phone;
    m_languages = { "en" };
    m_machine.clear();
}
