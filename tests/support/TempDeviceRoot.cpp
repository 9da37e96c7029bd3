/*
 * Makes a unique folder, points DevicePaths at it and fills it as the options ask, and undoes this
 * in the destructor. An empty m_path means that no folder was made, and the destructor then does
 * nothing. Objects that change the root must end in the reverse order of their making, since each
 * puts back the root it found.
 */
#include "support/TempDeviceRoot.h"

#include "platform/foundation/DevicePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TempDeviceRoot::TempDeviceRoot()
    : TempDeviceRoot(Options {})
{
}

TempDeviceRoot::TempDeviceRoot(Options options)
    : m_deviceRoot(options.deviceRoot)
{
    std::string pattern = (fs::temp_directory_path() / "qv-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` then holds the folder's real name.
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "no temporary folder could be made in " << fs::temp_directory_path();
        return;
    }
    m_path = pattern;
    if (m_deviceRoot) {
        m_previousRoot = DevicePaths::root();
        DevicePaths::setRoot(m_path);
    }
    if (options.stagedDeviceFiles) {
        const fs::path stage = fs::path(QV_BINARY_DIR) / "device-files";
        if (!fs::is_directory(stage)) {
            ADD_FAILURE() << "the staged device files are missing: build qv_resources";
            return;
        }
        std::error_code error;
        fs::copy(stage, m_path, fs::copy_options::recursive, error);
        if (error) {
            ADD_FAILURE() << "the staged device files could not be copied: " << error.message();
            return;
        }
    }
    // Set last: a failed copy leaves ok() false, but m_path is set by then, so the destructor
    // still cleans up.
    m_ok = true;
}

TempDeviceRoot::~TempDeviceRoot()
{
    if (m_path.empty())
        return;
    if (m_deviceRoot)
        DevicePaths::setRoot(m_previousRoot);
    std::error_code error;
    fs::remove_all(m_path, error);
}

bool TempDeviceRoot::put(std::string_view devicePath, std::string_view bytes) const
{
    // The device path is appended as it stands, so it needs its leading slash to land inside the
    // folder.
    const fs::path file = real(devicePath);
    std::error_code error;
    // An error here is not looked at, because the open below then fails and the result is false.
    fs::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return static_cast<bool>(out);
}

bool TempDeviceRoot::put(std::string_view devicePath, const std::vector<uint8_t>& bytes) const
{
    return put(devicePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> TempDeviceRoot::bytesAt(std::string_view devicePath) const
{
    std::ifstream file(real(devicePath), std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}
