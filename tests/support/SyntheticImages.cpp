/*
 * Builds images from a colour function or through an image context, and reads pixels back to
 * compare and measure them. solid() and meadowPhoto() go through make(), which packs straight RGBA
 * bytes. at() goes the other way, from premultiplied BGRA to straight RGBA, and edgeWidths() works
 * on the greys of what at() returns.
 */
#include "support/SyntheticImages.h"

#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>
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
            // Channels must lie in 0 to 255, because the cast keeps the low eight bits: 256 would
            // become 0.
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
    // Taken before the context ends, because this call reads the current context.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

RGBA meadowScene(double u, double v)
{
    // The factor 4/3 measures v in units of the width for a picture three wide and four high, so
    // the sun is round there. Its radius is 0.09 of the width: at 300 by 400, 27 pixels around
    // (216, 80).
    const double du = u - 0.72, dv = (v - 0.2) * 4.0 / 3.0;
    if (du * du + dv * dv < 0.0081)
        return { 250, 210, 40, 255 };
    // The sky's green rises downwards, from 130 at the top to 160 at v = 0.5.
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
    // Rows follow each other without padding. x and y are not checked, so they must lie inside the
    // image.
    const uint8_t* p = bgra->data() + (y * image->CGImage()->width() + x) * 4;
    const int a = p[3];
    if (!a)
        return { 0, 0, 0, 0 };
    // Adding half of alpha rounds to the nearest value: 64 at alpha 128 gives 16384 / 128 = 128.
    auto unpremultiply = [a](int v) { return (v * 255 + a / 2) / a; };
    return { unpremultiply(p[2]), unpremultiply(p[1]), unpremultiply(p[0]), a };
}

size_t pixelWidth(const std::shared_ptr<UIImage>& image) { return image->CGImage()->width(); }
size_t pixelHeight(const std::shared_ptr<UIImage>& image) { return image->CGImage()->height(); }

bool samePixels(const std::shared_ptr<UIImage>& a, const std::shared_ptr<UIImage>& b)
{
    // Premultiplied values are compared, so a colour hidden under alpha 0 makes no difference.
    return a && b && *a->CGImage()->premultipliedBGRA() == *b->CGImage()->premultipliedBGRA();
}

std::vector<double> edgeWidths(const std::shared_ptr<UIImage>& image, size_t y, size_t x0, size_t x1)
{
    std::vector<double> grey;
    for (size_t x = x0; x < x1; ++x) {
        const RGBA p = at(image, x, y);
        grey.push_back((p[0] + p[1] + p[2]) / 3.0);
    }
    if (grey.size() < 2)
        return {};
    const auto [darkest, lightest] = std::minmax_element(grey.begin(), grey.end());
    // For greys from 0 to 200, low is 20 and high is 180.
    const double low = *darkest + 0.1 * (*lightest - *darkest), high = *darkest + 0.9 * (*lightest - *darkest);
    if (*lightest - *darkest < 32)
        return {};
    enum class Level { Mid, Low, High };
    auto level = [&](double v) { return v <= low ? Level::Low : (v >= high ? Level::High : Level::Mid); };
    // Where the row crosses `threshold` between pixel i and i + 1.
    auto crossing = [&](size_t i, double threshold) {
        // Linear between the two pixels: from 200 to 100, the threshold 180 is crossed at i + 0.2.
        const double step = grey[i] - grey[i + 1];
        return double(i) + (step != 0 ? (grey[i] - threshold) / step : 0.5);
    };
    std::vector<double> widths;
    Level state = level(grey[0]);
    // The latest pixel that was at the low or high level, where the next edge begins.
    size_t last = 0;
    for (size_t i = 1; i < grey.size(); ++i) {
        const Level now = level(grey[i]);
        if (now == Level::Mid)
            continue;
        // An edge counts when it links opposite levels. A ramp that turns back to its own level
        // adds nothing, nor does a row that starts in mid-ramp.
        if (state != Level::Mid && now != state) {
            const bool falling = state == Level::High;
            // For greys 200, 200, 100, 0 the edge leaves 180 at 1.2 and reaches 20 at 2.8, so its
            // width is 1.6.
            widths.push_back(crossing(i - 1, falling ? low : high) - crossing(last, falling ? high : low));
        }
        state = now;
        last = i;
    }
    return widths;
}

} // namespace testimages
