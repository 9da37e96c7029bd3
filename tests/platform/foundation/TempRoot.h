#pragma once

#include "platform/foundation/DevicePaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A fresh device root in a temporary folder for one test; the previous root comes back afterwards.
class TempRoot {
public:
    TempRoot()
        : m_previous(DevicePaths::root())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvfound.XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
        DevicePaths::setRoot(m_path);
    }
    ~TempRoot()
    {
        DevicePaths::setRoot(m_previous);
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::string& path() const { return m_path; }
    std::string real(const std::string& devicePath) const { return m_path + devicePath; }

    // Writes a file by its device path, making folders as needed.
    void put(const std::string& devicePath, const std::string& bytes) const
    {
        std::filesystem::path file = real(devicePath);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

private:
    std::string m_previous;
    std::string m_path;
};
