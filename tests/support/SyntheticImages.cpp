#include "support/SyntheticImages.h"

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

#include <cstdint>
#include <vector>

namespace testimages {

std::shared_ptr<UIImage> make(
    size_t width, size_t height, const std::function<RGBA(size_t x, size_t y)>& pixel, CGFloat scale)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(width * height * 4);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            RGBA p = pixel(x, y);
            bytes.insert(bytes.end(), { uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3]) });
        }
    auto cg = CGImage::createWithPixels(width, height, qv::PixelFormat::RGBAStraight, width * 4, std::move(bytes));
    return UIImage::imageWithCGImage(cg, scale, UIImageOrientation::Up);
}

std::shared_ptr<UIImage> solid(size_t width, size_t height, RGBA colour, CGFloat scale)
{
    return make(
        width, height, [colour](size_t, size_t) { return colour; }, scale);
}

std::shared_ptr<UIImage> filled(CGSize size, const std::shared_ptr<UIColor>& colour, CGFloat scale)
{
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), colour->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

RGBA meadowScene(double u, double v)
{
    const double du = u - 0.72, dv = (v - 0.2) * 4.0 / 3.0;
    if (du * du + dv * dv < 0.0081)
        return { 250, 210, 40, 255 };
    return v < 0.55 ? RGBA { 70, int(130 + 60 * v), 230, 255 } : RGBA { 60, 170, 70, 255 };
}

std::shared_ptr<UIImage> meadowPhoto(size_t width, size_t height)
{
    return make(width, height, [width, height](size_t x, size_t y) {
        return meadowScene(double(x) / double(width), double(y) / double(height));
    });
}

RGBA at(const std::shared_ptr<UIImage>& image, size_t x, size_t y)
{
    auto bgra = image->CGImage()->premultipliedBGRA();
    const uint8_t* p = bgra->data() + (y * image->CGImage()->width() + x) * 4;
    const int a = p[3];
    if (!a)
        return { 0, 0, 0, 0 };
    auto unpremultiply = [a](int v) { return (v * 255 + a / 2) / a; };
    return { unpremultiply(p[2]), unpremultiply(p[1]), unpremultiply(p[0]), a };
}

size_t pixelWidth(const std::shared_ptr<UIImage>& image) { return image->CGImage()->width(); }
size_t pixelHeight(const std::shared_ptr<UIImage>& image) { return image->CGImage()->height(); }

bool samePixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b)
{
    return a && b && *a->CGImage()->premultipliedBGRA() == *b->CGImage()->premultipliedBGRA();
}

} // namespace testimages
