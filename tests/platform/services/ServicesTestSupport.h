#pragma once

#include "support/TempDeviceRoot.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A fresh device root and a clean main run loop on the manual clock for each test.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::RunLoop::main().reset();
        qv::RunLoop::main().useManualClock();
    }
    void TearDown() override
    {
        qv::RunLoop::main().runUntilSettled();
        qv::RunLoop::main().reset();
    }

    std::string real(const std::string& devicePath) const { return m_root.real(devicePath); }
    void put(const std::string& devicePath, const std::vector<uint8_t>& bytes) const { m_root.put(devicePath, bytes); }
    std::vector<uint8_t> bytesAt(const std::string& devicePath) const { return m_root.bytesAt(devicePath); }

    TempDeviceRoot m_root;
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
