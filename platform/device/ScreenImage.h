#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct ScreenSurface;

// One frame of the screen: ARGB32 pixels (cairo's layout) at the screen's scale. Pixel probes answer straight
// (not premultiplied) colour.
class ScreenImage {
public:
    struct Pixel {
        int r { 0 };
        int g { 0 };
        int b { 0 };
        int a { 0 };
        bool operator==(const Pixel&) const = default;
    };

    ScreenImage();
    // A transparent image of the given pixel size; invalid for an empty or absurd size.
    ScreenImage(int width, int height, CGFloat scale);
    ~ScreenImage();
    ScreenImage(ScreenImage&& other) noexcept;
    ScreenImage& operator=(ScreenImage&& other) noexcept;

    bool isValid() const { return m_surface != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    CGFloat scale() const { return m_scale; }

    // Nothing outside the image.
    std::optional<Pixel> pixel(int x, int y) const;
    // The pixel under a point of the screen (points, not pixels).
    std::optional<Pixel> pixelAtPoint(CGPoint point) const;

    std::optional<std::vector<uint8_t>> pngData() const;
    // Writes a PNG to a host path atomically (temporary file, then rename). False with a reason on failure.
    bool writePNG(const std::string& path, std::string* error = nullptr) const;

private:
    friend struct ScreenSurface;
    // The pixels, behind the displays' internal header.
    std::unique_ptr<ScreenSurface> m_surface;
    int m_width { 0 };
    int m_height { 0 };
    CGFloat m_scale { 1 };
};

// Writes bytes to a host path through a temporary file beside it and a rename.
bool writeHostFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

} // namespace qv
