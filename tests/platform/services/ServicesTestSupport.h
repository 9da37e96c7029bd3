#pragma once

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A fresh device root and a clean main run loop on the manual clock for each test.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousRoot = DevicePaths::root();
        std::string pattern = (std::filesystem::temp_directory_path() / "qvsvc.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        DevicePaths::setRoot(m_root);
        qv::RunLoop::main().reset();
        qv::RunLoop::main().useManualClock();
    }
    void TearDown() override
    {
        qv::RunLoop::main().runUntilSettled();
        qv::RunLoop::main().reset();
        DevicePaths::setRoot(m_previousRoot);
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }

    std::string real(const std::string& devicePath) const { return m_root + devicePath; }
    void put(const std::string& devicePath, const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::path file = real(devicePath);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> bytesAt(const std::string& devicePath) const
    {
        std::ifstream file(real(devicePath), std::ios::binary);
        return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    }

    std::string m_root;
    std::string m_previousRoot;
};

// A small opaque picture whose left half is red and right half blue, so a turn or a crop shows.
inline CGImageRef testImage(size_t width, size_t height)
{
    std::vector<uint8_t> pixels(width * height * 4);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            uint8_t* pixel = &pixels[(y * width + x) * 4];
            const bool left = x < width / 2;
            pixel[0] = left ? 255 : 0;
            pixel[1] = 0;
            pixel[2] = left ? 0 : 255;
            pixel[3] = 255;
        }
    }
    return CGImage::createWithPixels(width, height, qv::PixelFormat::RGBX, width * 4, std::move(pixels));
}

inline std::vector<uint8_t> testJPEG(size_t width, size_t height, int exifOrientation = 1)
{
    return qv::encodeJPEG(*testImage(width, height), 90, exifOrientation).value_or(std::vector<uint8_t> {});
}
