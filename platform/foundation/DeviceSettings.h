#pragma once

#include <mutex>
#include <string>
#include <vector>

enum class UIUserInterfaceIdiom { Phone, Pad };

// The simulated device's fixed facts, settable by tests and hosts: system version, screen size and scale, idiom,
// model, hardware machine identifier and the user's preferred languages. Read from any thread. These are the
// simulated device's own facts, never the host machine's.
class DeviceSettings {
public:
    static DeviceSettings& shared();

    std::string systemVersion() const;
    void setSystemVersion(std::string version);

    double screenScale() const;
    void setScreenScale(double scale);
    // Screen size in points, portrait.
    double screenWidth() const;
    double screenHeight() const;
    void setScreenSize(double width, double height);
    double statusBarHeight() const;

    UIUserInterfaceIdiom idiom() const;
    void setIdiom(UIUserInterfaceIdiom idiom);
    std::string model() const;
    // The hardware machine identifier the system reports (the "hw.machine" name), such as "iPhone6,1": by default
    // the simulated phone's, "iPad4,1" for the pad idiom, unless one was set.
    std::string machine() const;
    // An empty identifier goes back to the default.
    void setMachine(std::string machine);

    // Most preferred first, such as {"ar", "en"}.
    std::vector<std::string> preferredLanguages() const;
    void setPreferredLanguages(std::vector<std::string> languages);

    // Back to the defaults: version "8.1", 320 x 568 points at scale 2, phone, its machine identifier, English.
    void reset();

private:
    DeviceSettings() { reset(); }
    mutable std::mutex m_mutex;
    std::string m_systemVersion;
    double m_scale { 2 };
    double m_width { 320 };
    double m_height { 568 };
    double m_statusBarHeight { 20 };
    UIUserInterfaceIdiom m_idiom { UIUserInterfaceIdiom::Phone };
    std::vector<std::string> m_languages;
    std::string m_machine;
};
