#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fresh temporary folder for one test, removed with everything in it when the object goes. By default it is the
// device root meanwhile, so every device path resolves under it, and the previous root comes back afterwards.
class TempDeviceRoot {
public:
    struct Options {
        // Off: a plain scratch folder on the host, the device root stays as it is.
        bool deviceRoot { true };
        // The staged device files (editor bundle, icons, fonts, preference bundle) copied in.
        bool stagedDeviceFiles { false };
    };

    TempDeviceRoot();
    explicit TempDeviceRoot(Options options);
    ~TempDeviceRoot();
    TempDeviceRoot(const TempDeviceRoot&) = delete;
    TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

    // False when the folder could not be made or filled; the running test has been failed then.
    bool ok() const { return m_ok; }
    const std::string& path() const { return m_path; }
    // The host path of a device path.
    std::string real(std::string_view devicePath) const { return m_path + std::string(devicePath); }

    // Writes a file by its device path, making folders as needed.
    bool put(std::string_view devicePath, std::string_view bytes) const;
    bool put(std::string_view devicePath, const std::vector<uint8_t>& bytes) const;
    // A file's bytes by its device path; empty when it cannot be read.
    std::vector<uint8_t> bytesAt(std::string_view devicePath) const;

private:
    std::string m_path;
    std::string m_previousRoot;
    bool m_deviceRoot { true };
    bool m_ok { false };
};
