#pragma once

#include "platform/device/ScreenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

// Compares a probed pixel with an expected colour, within a small tolerance for antialiasing and rounding.
inline ::testing::AssertionResult pixelNear(
    const std::optional<qv::ScreenImage::Pixel>& p, qv::ScreenImage::Pixel e, int tolerance = 3)
{
    if (!p)
        return ::testing::AssertionFailure() << "no pixel there";
    if (std::abs(p->r - e.r) > tolerance || std::abs(p->g - e.g) > tolerance || std::abs(p->b - e.b) > tolerance
        || std::abs(p->a - e.a) > tolerance)
        return ::testing::AssertionFailure()
            << "pixel (" << p->r << ", " << p->g << ", " << p->b << ", " << p->a << ") instead of (" << e.r << ", "
            << e.g << ", " << e.b << ", " << e.a << ")";
    return ::testing::AssertionSuccess();
}
