/*
 * Holds one screen frame as a cairo ARGB32 surface, answers colour probes from it, and turns it
 * into PNG bytes or a file on the host. A probe by point scales to pixels and then goes through
 * the pixel probe. Writing a PNG encodes in memory first and only then hands the bytes to the
 * atomic file writer, so a failed encode leaves the disk untouched. The size fields are set only
 * once a surface exists, so an image that could not be constructed stays 0 by 0 and its readers
 * answer nothing.
 */
#include "platform/device/ScreenImage.h"
#include "platform/device/internal/ScreenSurface.h"

#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {
constexpr int kMaximumSide = 16384;
}

ScreenImage::ScreenImage() = default;
ScreenImage::~ScreenImage() = default;
ScreenImage::ScreenImage(ScreenImage&& other) noexcept = default;
ScreenImage& ScreenImage::operator=(ScreenImage&& other) noexcept = default;

ScreenImage::ScreenImage(int width, int height, CGFloat scale)
{
    // Returning early leaves the default members, so isValid() answers false. A side of exactly
    // 16384 still passes.
    if (width <= 0 || height <= 0 || width > kMaximumSide || height > kMaximumSide)
        return;
    CairoPtr<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return;
    m_surface = std::make_unique<ScreenSurface>(ScreenSurface { std::move(surface) });
    m_width = width;
    m_height = height;
    m_scale = std::isfinite(scale) && scale > 0 ? scale : 1;
}

std::optional<ScreenImage::Pixel> ScreenImage::pixel(int x, int y) const
{
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return std::nullopt;
    // Cairo may hold drawing back, so it must be flushed before the memory is read directly.
    cairo_surface_flush(m_surface->surface.get());
    const uint8_t* data = cairo_image_surface_get_data(m_surface->surface.get());
    const int stride = cairo_image_surface_get_stride(m_surface->surface.get());
    uint32_t v;
    std::memcpy(&v, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
    int a = int(v >> 24);
    // Undoes the premultiplication, rounded to nearest: a stored 64 at alpha 128 gives (16320 +
    // 64) / 128 = 128. Alpha 0 would divide by zero, so it answers 0.
    auto straight = [a](uint32_t c) { return a == 0 ? 0 : int((c * 255 + uint32_t(a) / 2) / uint32_t(a)); };
    return Pixel { straight((v >> 16) & 255), straight((v >> 8) & 255), straight(v & 255), a };
}

std::optional<ScreenImage::Pixel> ScreenImage::pixelAtPoint(CGPoint point) const
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return std::nullopt;
    // Floor sends -0.5 to -1, which is refused, where a plain cast would hit pixel 0. At scale 2,
    // x = 10.7 lands in column 21. The range is tested before the cast, so huge values cannot
    // overflow int.
    double x = std::floor(point.x * m_scale), y = std::floor(point.y * m_scale);
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return std::nullopt;
    return pixel(int(x), int(y));
}

std::optional<std::vector<uint8_t>> ScreenImage::pngData() const
{
    if (!m_surface)
        return std::nullopt;
    cairo_surface_flush(m_surface->surface.get());
    const uint8_t* data = cairo_image_surface_get_data(m_surface->surface.get());
    const size_t stride = size_t(cairo_image_surface_get_stride(m_surface->surface.get()));
    // Row padding is copied too, which is why the stride goes along to the image.
    std::vector<uint8_t> bytes(data, data + stride * size_t(m_height));
    auto image
        = CGImage::createWithPixels(size_t(m_width), size_t(m_height), PixelFormat::BGRA, stride, std::move(bytes));
    if (!image)
        return std::nullopt;
    return encodePNG(*image);
}

bool ScreenImage::writePNG(const std::string& path, std::string* error) const
{
    auto png = pngData();
    if (!png) {
        if (error)
            *error = "the screen image could not be encoded";
        return false;
    }
    return writeHostFileAtomically(path, std::string(png->begin(), png->end()), error);
}

bool writeHostFileAtomically(const std::string& path, const std::string& bytes, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why + ": " + path;
        return false;
    };
    if (path.empty())
        return fail("no file name");
    // The temporary file sits beside the target so that the rename stays within one file system.
    // mkstemp writes the chosen name back into this string.
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return fail(std::string("cannot create a file (") + std::strerror(errno) + ")");
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    // Data is synced before the rename, so the final name does not come to stand for unwritten
    // bytes. mkstemp creates the file for its owner only, hence the wider mode.
    bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::fchmod(fd, 0644);
    // Close stands first in the condition so that it also runs after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return fail("cannot write the file");
    }
    return true;
}

} // namespace qv
