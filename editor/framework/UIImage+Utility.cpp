#include "editor/framework/UIImage+Utility.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/PrefaultedBytes.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/SeparableConvolution.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

namespace {

// Rows in a band of the blur's JPEG round trip, two rows of blocks: a band holds nothing but its quantized blocks
// (six bytes a pixel, some 400 kB a thread for a 12-megapixel photo) beside the full-size result it fills, and each
// band's coder setup and headers are paid once for two block rows.
constexpr size_t kBlurBandRows = 16;

// C's (int) truncation, defined for every input: NaN reads as 0 and out-of-range values saturate.
int64_t truncated(CGFloat value)
{
    if (std::isnan(value))
        return 0;
    return int64_t(std::clamp<CGFloat>(value, INT_MIN, INT_MAX));
}

// A bitmap side from a size component; nothing when it truncates to no pixel.
std::optional<size_t> bitmapSide(CGFloat value)
{
    const int64_t side = truncated(value);
    if (side < 1)
        return std::nullopt;
    return size_t(side);
}

// The 32-bit premultiplied bitmap of resize and aspect fill, in the source's colour space. A source whose space
// cannot carry colour with alpha (a grey image) is drawn into device RGB instead of giving no image.
CGContextRef premultipliedBitmap(size_t width, size_t height, const CGImageRef& source)
{
    CGColorSpaceRef space = CGImageGetColorSpace(source);
    if (CGColorSpaceGetModel(space) != CGColorSpaceModel::RGB)
        space = CGColorSpaceCreateDeviceRGB();
    return CGBitmapContextCreate(
        nullptr, width, height, 8, width * 4, space, CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little);
}

bool isQuarterTurn(UIImageOrientation orientation)
{
    switch (orientation) {
    case UIImageOrientation::Left:
    case UIImageOrientation::Right:
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

// Undoes the orientation for a drawing of (dw, dh) in a y-up bitmap. Mirrored orientations only turn.
void applyOrientation(const CGContextRef& context, UIImageOrientation orientation, CGFloat dw, CGFloat dh)
{
    switch (orientation) {
    case UIImageOrientation::Down:
    case UIImageOrientation::DownMirrored:
        CGContextTranslateCTM(context, dw, dh);
        CGContextRotateCTM(context, -M_PI);
        break;
    case UIImageOrientation::Left:
    case UIImageOrientation::LeftMirrored:
        CGContextRotateCTM(context, M_PI_2);
        CGContextTranslateCTM(context, 0, -dh);
        break;
    case UIImageOrientation::Right:
    case UIImageOrientation::RightMirrored:
        CGContextRotateCTM(context, -M_PI_2);
        CGContextTranslateCTM(context, -dw, 0);
        break;
    default:
        break;
    }
}

std::shared_ptr<UIImage> imageOf(const CGContextRef& context)
{
    return context ? UIImage::imageWithCGImage(CGBitmapContextCreateImage(context)) : nullptr;
}

// Grey samples for an image mask: masks come as grey images already, anything else is flattened to grey first.
CGImageRef greyMaskSource(const CGImageRef& mask)
{
    if (mask->isMask() || (mask->bitsPerComponent() == 8 && mask->bitsPerPixel() == 8))
        return mask;
    auto context = CGBitmapContextCreate(
        nullptr, mask->width(), mask->height(), 8, 0, CGColorSpaceCreateDeviceGray(), CGImageAlphaInfo::None);
    if (!context)
        return nullptr;
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(mask->width()), CGFloat(mask->height())), mask);
    return CGBitmapContextCreateImage(context);
}

} // namespace

std::shared_ptr<UIImage> decode(const std::shared_ptr<UIImage>& image)
{
    if (!image)
        return nullptr;
    // An upright picture at one pixel a point redraws into the same pixels as premultiplied BGRA: take those
    // straight, sharing them when they are stored so, instead of drawing a full-size copy (and keeping a converted
    // one on the original).
    if (image->imageOrientation() == UIImageOrientation::Up && image->scale() == 1 && image->CGImage())
        if (auto pixels = image->CGImage()->copyAsPremultipliedBGRA())
            return UIImage::imageWithCGImage(pixels);
    UIGraphicsBeginImageContext(image->size());
    image->drawAtPoint(CGPointMake(0, 0));
    auto redrawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return redrawn;
}

std::shared_ptr<UIImage> fastImageWithData(std::span<const uint8_t> data)
{
    return decode(UIImage::imageWithData(data));
}

std::shared_ptr<UIImage> fastImageWithContentsOfFile(const std::string& devicePath)
{
    return decode(UIImage::initWithContentsOfFile(devicePath));
}

std::shared_ptr<UIImage> deepCopyQuillora(const std::shared_ptr<UIImage>& image) { return decode(image); }

std::shared_ptr<UIImage> grayScaleImageQuillora(const std::shared_ptr<UIImage>& image)
{
    if (!image || !image->CGImage())
        return nullptr;
    const CGSize size = image->size();
    const auto width = bitmapSide(size.width);
    const auto height = bitmapSide(size.height);
    if (!width || !height)
        return nullptr;
    auto context
        = CGBitmapContextCreate(nullptr, *width, *height, 8, 0, CGColorSpaceCreateDeviceGray(), CGImageAlphaInfo::None);
    if (!context)
        return nullptr;
    CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), image->CGImage());
    return imageOf(context);
}

std::shared_ptr<UIImage> resizeQuillora(const std::shared_ptr<UIImage>& image, CGSize size)
{
    if (!image || !image->CGImage())
        return nullptr;
    const auto width = bitmapSide(size.width);
    const auto height = bitmapSide(size.height);
    if (!width || !height)
        return nullptr;
    auto context = premultipliedBitmap(*width, *height, image->CGImage());
    if (!context)
        return nullptr;
    const auto orientation = image->imageOrientation();
    const CGFloat dw = CGFloat(isQuarterTurn(orientation) ? *height : *width);
    const CGFloat dh = CGFloat(isQuarterTurn(orientation) ? *width : *height);
    applyOrientation(context, orientation, dw, dh);
    CGContextDrawImage(context, CGRectMake(0, 0, dw, dh), image->CGImage());
    return imageOf(context);
}

std::shared_ptr<UIImage> aspectFitQuillora(const std::shared_ptr<UIImage>& image, CGSize size)
{
    if (!image)
        return nullptr;
    const CGSize own = image->size();
    const CGFloat rw = size.width / own.width;
    const CGFloat rh = size.height / own.height;
    const CGFloat r = rw < rh ? rw : rh;
    return resizeQuillora(image, CGSizeMake(r * own.width, r * own.height));
}

std::shared_ptr<UIImage> aspectFillQuillora(const std::shared_ptr<UIImage>& image, CGSize size)
{
    return aspectFill(image, size, 0);
}

std::shared_ptr<UIImage> aspectFill(const std::shared_ptr<UIImage>& image, CGSize size, CGFloat offset)
{
    if (!image || !image->CGImage())
        return nullptr;
    const auto width = bitmapSide(size.width);
    const auto height = bitmapSide(size.height);
    if (!width || !height)
        return nullptr;
    auto context = premultipliedBitmap(*width, *height, image->CGImage());
    if (!context)
        return nullptr;

    const auto orientation = image->imageOrientation();
    const bool quarterTurn = isQuarterTurn(orientation);
    const CGSize own = image->size();
    const int64_t iw = truncated(quarterTurn ? own.height : own.width);
    const int64_t ih = truncated(quarterTurn ? own.width : own.height);
    if (iw < 1 || ih < 1)
        return nullptr;
    const int64_t tw = int64_t(quarterTurn ? *height : *width);
    const int64_t th = int64_t(quarterTurn ? *width : *height);
    const CGFloat r = std::max(CGFloat(tw) / CGFloat(iw), CGFloat(th) / CGFloat(ih));
    const int64_t drawnWidth = truncated(CGFloat(iw) * r);
    const int64_t drawnHeight = truncated(CGFloat(ih) * r);
    int64_t dx = std::abs(drawnWidth - tw) / 2;
    int64_t dy = std::abs(drawnHeight - th) / 2;
    if (dx == 0)
        dy = truncated(CGFloat(dy) + offset);
    if (dy == 0)
        dx = truncated(CGFloat(dx) + offset);

    applyOrientation(context, orientation, CGFloat(tw), CGFloat(th));
    CGContextDrawImage(
        context, CGRectMake(CGFloat(-dx), CGFloat(-dy), CGFloat(drawnWidth), CGFloat(drawnHeight)), image->CGImage());
    return imageOf(context);
}

std::shared_ptr<UIImage> cropQuillora(const std::shared_ptr<UIImage>& image, CGRect rect)
{
    if (!image)
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(rect.size, false, image->scale());
    image->drawAtPoint(CGPointMake(-rect.origin.x, -rect.origin.y));
    auto cropped = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return cropped;
}

std::shared_ptr<UIImage> maskedImageQuillora(
    const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& mask)
{
    if (!image || !image->CGImage() || !mask || !mask->CGImage())
        return nullptr;
    const CGImageRef source = greyMaskSource(mask->CGImage());
    if (!source)
        return nullptr;
    const CGImageRef imageMask = CGImageMaskCreate(source->width(), source->height(), source->bitsPerComponent(),
        source->bitsPerPixel(), source->bytesPerRow(), source->dataProvider(), nullptr, false);
    return UIImage::imageWithCGImage(CGImageCreateWithMask(image->CGImage(), imageMask));
}

namespace qv {

BlurKernel gaussBlurKernel(CGFloat level, CGSize size)
{
    const CGFloat clamped = level > 0 ? std::min<CGFloat>(level, 1) : 0;
    const CGFloat factor = 0.1 * clamped;
    const CGFloat shorter = std::max<CGFloat>(0, std::min(size.width, size.height));
    const int64_t b = truncated(factor * shorter) & ~int64_t(1);
    const int64_t n = b + 1;
    const int64_t r = n / 2;
    const double sigma = double(r) / 3;

    BlurKernel kernel;
    kernel.weights.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        const double d = double(i - r);
        kernel.weights[size_t(i)] = b == 0 ? 255 : int16_t(std::exp(-(d * d) / (2 * sigma * sigma)) * 255);
        kernel.divisor += kernel.weights[size_t(i)];
    }
    return kernel;
}

} // namespace qv

namespace {

// The JPEG round trips of a picture's bands into the rows of one result. A band is read from the picture and decoded
// into the result, holding nothing but its blocks in between, in buffers that go back to a few kept here, one for
// each thread at work.
class BandRoundTrips {
public:
    BandRoundTrips(const CGImage& source, int quality, size_t bandRows, uint8_t* out)
        : m_source(source)
        , m_quality(quality)
        , m_bandRows(bandRows)
        , m_out(out)
    {
        m_kept.reserve(qv::WorkerPool::shared().concurrency());
    }

    size_t bands() const { return (m_source.height() + m_bandRows - 1) / m_bandRows; }

    // False when the band could not be coded or decoded; called from any thread.
    bool roundTrip(size_t band)
    {
        std::vector<uint8_t> coded;
        {
            const std::lock_guard lock(m_lock);
            if (!m_kept.empty()) {
                coded = std::move(m_kept.back());
                m_kept.pop_back();
            }
        }
        const size_t width = m_source.width(), rowBytes = width * 4;
        const size_t top = band * m_bandRows, rows = std::min(m_bandRows, m_source.height() - top);
        const qv::RowsRoundTrip rowsRoundTrip { m_source.row(top), m_source.bytesPerRow(), width, rows, m_quality,
            m_out + top * rowBytes, rowBytes };
        const bool ok = qv::jpegRoundTripRows(rowsRoundTrip, coded);
        const std::lock_guard lock(m_lock);
        if (m_kept.size() < m_kept.capacity())
            m_kept.push_back(std::move(coded));
        return ok;
    }

private:
    const CGImage& m_source;
    int m_quality { 100 };
    size_t m_bandRows { 0 };
    uint8_t* m_out { nullptr };
    std::mutex m_lock;
    std::vector<std::vector<uint8_t>> m_kept;
};

bool roundTrips(const CGImage& source, size_t bandRows)
{
    const qv::PixelFormat format = source.pixelFormat();
    return (format == qv::PixelFormat::BGRA || format == qv::PixelFormat::BGRX) && bandRows != 0 && bandRows % 8 == 0;
}

} // namespace

std::optional<std::vector<uint8_t>> qv::jpegRoundTripBGRX(const CGImage& bgra, int quality, size_t bandRows)
{
    if (!roundTrips(bgra, bandRows))
        return std::nullopt;
    std::vector<uint8_t> out = qv::prefaultedZeroBytes(bgra.width() * 4 * bgra.height());
    BandRoundTrips trips(bgra, quality, bandRows, out.data());
    std::atomic<bool> failed { false };
    qv::parallelFor(0, int64_t(trips.bands()), 1, [&](int64_t band) {
        if (!trips.roundTrip(size_t(band)))
            failed = true;
    });
    if (failed)
        return std::nullopt;
    return out;
}

std::shared_ptr<UIImage> gaussBlurQuillora(const std::shared_ptr<UIImage>& image, CGFloat level)
{
    if (!image)
        return nullptr;
    try {
        const qv::BlurKernel kernel = qv::gaussBlurKernel(level, image->size());

        // The round trip makes every pixel opaque, whatever the source carried. Bands of a few block rows go
        // through it in parallel, each a small JPEG of its own, straight into the convolution's input, which
        // convolves the rows that have arrived while later bands are still being coded.
        const auto redrawn = decode(image);
        if (!redrawn || !redrawn->CGImage() || !roundTrips(*redrawn->CGImage(), kBlurBandRows))
            return nullptr;
        const CGImage& source = *redrawn->CGImage();
        const size_t width = source.width(), height = source.height();
        const size_t rowBytes = width * 4;
        std::vector<uint8_t> pixels = qv::prefaultedZeroBytes(rowBytes * height);
        BandRoundTrips trips(source, 100, kBlurBandRows, pixels.data());
        const vImage_Buffer picture { pixels.data(), height, width, rowBytes };
        const vImage_Error error = qv::separableConvolveArriving_ARGB8888(
            picture, kernel.weights, kernel.divisor, kBlurBandRows, [&](size_t band) { return trips.roundTrip(band); });
        if (error != kvImageNoError) {
            // A half-done blur is not a blur: no image rather than the unblurred picture passed off as one.
            NSLog("error from convolution %ld", error);
            return nullptr;
        }
        // Every skipped byte is still 255 (the kernel's weights sum to its divisor), so the result is stored as
        // drawing takes it and later tools share its pixels instead of converting them.
        return UIImage::imageWithCGImage(CGImage::createOpaqueBGRX(width, height, std::move(pixels)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
