#pragma once

#include "platform/foundation/DevicePaths.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh, empty device root for one test; the previous root comes back afterwards.
class TempDeviceRoot {
public:
    TempDeviceRoot()
        : m_previous(DevicePaths::root())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-editor-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
        DevicePaths::setRoot(m_path);
    }
    ~TempDeviceRoot()
    {
        DevicePaths::setRoot(m_previous);
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    TempDeviceRoot(const TempDeviceRoot&) = delete;
    TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

    // The real path of a device path.
    std::filesystem::path real(const std::string& devicePath) const { return m_path + devicePath; }

private:
    std::string m_previous;
    std::string m_path;
};
