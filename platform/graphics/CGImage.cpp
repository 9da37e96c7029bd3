/*
 * Checks a picture's description against its bytes in CGImage::create, then derives other layouts
 * on demand: tightly packed premultiplied BGRA, 8-bit coverage and box-averaged reductions. The
 * creating functions either fill a Description for create or use copyWithMask, which reuses one
 * already checked. Copies share the stored bytes, which are not modified here. BGRA and coverage
 * are made once per image under once flags, while reductions sit behind a mutex in a holder that
 * copies share. Running out of memory while deriving BGRA or coverage gives null, and the next
 * call tries again.
 */
#include "platform/graphics/CGImage.h"

#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/PixelRows.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

namespace qv {

// Maps the bitmap description to the order of bytes in memory; an empty result makes
// CGImage::create refuse the image. createWithPixels holds the reverse mapping, so a format added
// to one has to be added to the other.
std::optional<PixelFormat> pixelFormatFor(
    size_t bitsPerComponent, size_t bitsPerPixel, CGColorSpaceModel model, CGBitmapInfo bitmapInfo)
{
    if (bitsPerComponent != 8)
        return std::nullopt;
    auto alpha = static_cast<CGImageAlphaInfo>(bitmapInfo & kCGBitmapAlphaInfoMask);
    CGBitmapInfo order = bitmapInfo & kCGBitmapByteOrderMask;
    // The 32-bit little order reverses the bytes of each pixel. Alpha first followed by red, green
    // and blue is thus stored as blue, green, red, alpha, which is why PremultipliedFirst becomes
    // BGRA here and ARGB in the big order.
    bool little = order == kCGBitmapByteOrder32Little;
    bool big = order == kCGBitmapByteOrderDefault || order == kCGBitmapByteOrder32Big;
    // Alpha-only data has no colour, so it is settled before the colour model is looked at.
    if (alpha == CGImageAlphaInfo::Only)
        return bitsPerPixel == 8 ? std::optional(PixelFormat::Alpha) : std::nullopt;
    if (model == CGColorSpaceModel::Monochrome) {
        if (bitsPerPixel == 8 && alpha == CGImageAlphaInfo::None)
            return PixelFormat::Gray;
        return std::nullopt;
    }
    if (model != CGColorSpaceModel::RGB || bitsPerPixel != 32 || (!little && !big))
        return std::nullopt;
    switch (alpha) {
    case CGImageAlphaInfo::PremultipliedFirst:
        return little ? PixelFormat::BGRA : PixelFormat::ARGB;
    case CGImageAlphaInfo::NoneSkipFirst:
        return little ? PixelFormat::BGRX : PixelFormat::XRGB;
    case CGImageAlphaInfo::PremultipliedLast:
        // With alpha last only the big order is accepted; the little one would store alpha, blue,
        // green, red, which has no format in this mapping.
        return big ? std::optional(PixelFormat::RGBA) : std::nullopt;
    case CGImageAlphaInfo::NoneSkipLast:
        return big ? std::optional(PixelFormat::RGBX) : std::nullopt;
    case CGImageAlphaInfo::Last:
        return big ? std::optional(PixelFormat::RGBAStraight) : std::nullopt;
    case CGImageAlphaInfo::First:
        return little ? PixelFormat::BGRAStraight : PixelFormat::ARGBStraight;
    default:
        return std::nullopt;
    }
}

size_t bytesPerPixel(PixelFormat format) { return format == PixelFormat::Gray || format == PixelFormat::Alpha ? 1 : 4; }

bool imageSizeIsSane(size_t width, size_t height)
{
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        return false;
    // The product is taken in 64 bits so that it cannot wrap where size_t is narrower. Both sides
    // being within their limit does not imply that the area is.
    return uint64_t(width) * uint64_t(height) <= kMaxImagePixels;
}

const char* describeImageBudget()
{
    // The string is built on the first call and kept, so the returned pointer stays valid after
    // the function returns. Integer division drops any part of a megapixel.
    static const std::string text = std::to_string(kMaxImagePixels / 1'000'000) + " megapixels and "
        + std::to_string(kMaxImageSide) + " pixels a side";
    return text.c_str();
}

std::optional<size_t> minimumBytesPerRow(size_t width, PixelFormat format)
{
    if (width == 0 || width > kMaxImageSide)
        return std::nullopt;
    return width * bytesPerPixel(format);
}

} // namespace qv

namespace {

// Runs `compute` once; false when it ran out of memory, and then a later call tries again.
template<class Compute> bool callOnceOrFail(std::once_flag& flag, Compute compute)
{
    // An exception leaves the once flag unset, which is what makes a later retry possible.
    // Exceptions other than bad_alloc pass through to the caller.
    try {
        std::call_once(flag, compute);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Bytes needed for `height` rows `bytesPerRow` apart whose last row holds `rowBytes`; nothing on overflow.
std::optional<size_t> bufferSize(size_t bytesPerRow, size_t height, size_t rowBytes)
{
    if (height == 0)
        return std::nullopt;
    // The last row needs no padding after it: rows 16 bytes apart, 3 high and holding 10 bytes
    // each need 16 * 2 + 10 = 42 bytes. The 128-bit type keeps the product from wrapping before
    // the limit is tested.
    unsigned __int128 total = (unsigned __int128)bytesPerRow * (height - 1) + rowBytes;
    if (total > (unsigned __int128)(SIZE_MAX / 2))
        return std::nullopt;
    return size_t(total);
}

} // namespace

CGImage::CGImage(Description description, qv::PixelFormat format, CGDataProviderRef provider)
    : m_description(std::move(description))
    , m_format(format)
    , m_provider(std::move(provider))
{
}

// Normalises the description and proves that the provider covers each described row, so the row
// loops elsewhere do no bounds checks. Code that calls the constructor directly must pass a
// description and provider that have already been through here.
std::shared_ptr<CGImage> CGImage::create(Description d, CGDataProviderRef provider)
{
    if (!provider || !qv::imageSizeIsSane(d.width, d.height))
        return nullptr;
    // Masks keep this value only as a filler; their samples are read by bit depth, so check
    // isMask() before relying on the format.
    qv::PixelFormat format = qv::PixelFormat::Alpha;
    size_t rowBytes = 0;
    if (d.isMask) {
        if ((d.bitsPerComponent != 1 && d.bitsPerComponent != 8) || d.bitsPerPixel < d.bitsPerComponent
            || d.bitsPerPixel > 32 || d.bitsPerPixel % d.bitsPerComponent != 0)
            return nullptr;
        // Rows of a mask are packed in bits and rounded up to whole bytes: 10 pixels of 1 bit take
        // (10 + 7) / 8 = 2 bytes.
        rowBytes = (d.width * d.bitsPerPixel + 7) / 8;
        d.colorSpace = nullptr;
        d.bitmapInfo = 0;
    } else {
        auto f
            = qv::pixelFormatFor(d.bitsPerComponent, d.bitsPerPixel, CGColorSpaceGetModel(d.colorSpace), d.bitmapInfo);
        if (!f)
            return nullptr;
        format = *f;
        // The result is never empty here, because imageSizeIsSane has already bounded the width.
        rowBytes = *qv::minimumBytesPerRow(d.width, format);
        d.decode.reset();
    }
    if (d.bytesPerRow < rowBytes)
        return nullptr;
    auto needed = bufferSize(d.bytesPerRow, d.height, rowBytes);
    if (!needed || provider->size() < *needed)
        return nullptr;
    return std::shared_ptr<CGImage>(new CGImage(std::move(d), format, std::move(provider)));
}

// The caller vouches that each fourth byte is 255. The flag set here lets
// storesPremultipliedBGRA() treat the pixels as BGRA, so they can be shared without conversion.
std::shared_ptr<CGImage> CGImage::createOpaqueBGRX(size_t width, size_t height, std::vector<uint8_t> bytes)
{
    auto image = createWithPixels(width, height, qv::PixelFormat::BGRX, width * 4, std::move(bytes));
    if (image)
        image->m_skippedByteIsOpaque = true;
    return image;
}

// Describes the format in bitmap terms and lets create() check it like any other input. The result
// is null when the size is out of bounds, the stride is too short or the bytes do not fill the
// rows.
std::shared_ptr<CGImage> CGImage::createWithPixels(
    size_t width, size_t height, qv::PixelFormat format, size_t bytesPerRow, std::vector<uint8_t> bytes)
{
    Description d;
    d.width = width;
    d.height = height;
    d.bytesPerRow = bytesPerRow;
    d.bitsPerComponent = 8;
    d.bitsPerPixel = 8 * qv::bytesPerPixel(format);
    d.colorSpace = CGColorSpaceCreateDeviceRGB();
    using F = qv::PixelFormat;
    switch (format) {
    case F::BGRA:
        d.bitmapInfo = CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little;
        break;
    case F::BGRX:
        d.bitmapInfo = CGImageAlphaInfo::NoneSkipFirst | kCGBitmapByteOrder32Little;
        break;
    case F::RGBA:
        d.bitmapInfo = CGBitmapInfoFromAlpha(CGImageAlphaInfo::PremultipliedLast);
        break;
    case F::RGBX:
        d.bitmapInfo = CGBitmapInfoFromAlpha(CGImageAlphaInfo::NoneSkipLast);
        break;
    case F::ARGB:
        d.bitmapInfo = CGBitmapInfoFromAlpha(CGImageAlphaInfo::PremultipliedFirst);
        break;
    case F::XRGB:
        d.bitmapInfo = CGBitmapInfoFromAlpha(CGImageAlphaInfo::NoneSkipFirst);
        break;
    case F::RGBAStraight:
        d.bitmapInfo = CGBitmapInfoFromAlpha(CGImageAlphaInfo::Last);
        break;
    case F::ARGBStraight:
        d.bitmapInfo = CGBitmapInfoFromAlpha(CGImageAlphaInfo::First);
        break;
    case F::BGRAStraight:
        d.bitmapInfo = CGImageAlphaInfo::First | kCGBitmapByteOrder32Little;
        break;
    case F::Gray:
        d.colorSpace = CGColorSpaceCreateDeviceGray();
        d.bitmapInfo = 0;
        break;
    case F::Alpha:
        d.colorSpace = nullptr;
        d.bitmapInfo = CGBitmapInfoFromAlpha(CGImageAlphaInfo::Only);
        break;
    }
    return create(std::move(d), std::make_shared<const CGDataProvider>(std::move(bytes)));
}

std::shared_ptr<const std::vector<uint8_t>> CGImage::premultipliedBGRA() const
{
    if (!callOnceOrFail(m_bgraOnce, [this] {
            size_t w = width(), h = height();
            // Readers of the result step by w * 4, so the stored bytes can be shared only when the
            // rows have no padding. Otherwise they are repacked below.
            if (storesPremultipliedBGRA() && bytesPerRow() == w * 4) {
                m_bgra = m_provider->sharedBytes();
                return;
            }
            auto out = std::make_shared<std::vector<uint8_t>>(w * h * 4);
            if (isMask()) {
                std::vector<uint8_t> cov(w);
                // True without a decode pair or with a rising one such as 0, 1; false for a
                // falling one such as 1, 0. coverage() uses the same test, and the two have to
                // agree.
                bool inverted = !(m_description.decode && m_description.decode->first > m_description.decode->second);
                for (size_t y = 0; y < h; ++y) {
                    // Mask samples may be narrower than a byte, so each row is first widened to
                    // one coverage byte per pixel and then converted as an alpha row. The scratch
                    // row is reused.
                    qv::maskRowToCoverage(row(y), cov.data(), w, bitsPerComponent(), bitsPerPixel(), inverted);
                    qv::rowToBGRA(cov.data(), out->data() + y * w * 4, w, qv::PixelFormat::Alpha);
                }
            } else {
                for (size_t y = 0; y < h; ++y)
                    qv::rowToBGRA(row(y), out->data() + y * w * 4, w, m_format);
            }
            m_bgra = std::move(out);
        }))
        return nullptr;
    return m_bgra;
}

// Gives the largest power of two that does not exceed the ratio, capped at 64: a ratio of 5 gives
// 4, and 100 gives 64. Ratios below 2 give 1, for which reducedBGRA() returns null.
unsigned CGImage::reductionFactor(double ratio)
{
    unsigned factor = 1;
    while (factor < 64 && ratio >= 2.0 * factor)
        factor *= 2;
    return factor;
}

// Keeps one reduction at a time: asking for another factor replaces it, while earlier callers hold
// on to theirs through the shared pointer. The lock is held during the work, so simultaneous
// callers wait and then reuse the result when they want the same factor.
std::shared_ptr<const CGImage::Reduced> CGImage::reducedBGRA(unsigned factor) const
{
    if (isMask() || factor < 2)
        return nullptr;
    auto& kept = *m_reducedCopy;
    std::lock_guard lock(kept.mutex);
    if (kept.reduced && kept.reduced->factor == factor)
        return kept.reduced;
    try {
        const size_t w = width(), h = height(), f = factor;
        auto reduced = std::make_shared<Reduced>();
        // Rounded up so that leftover pixels get a box of their own: width 10 with factor 4 gives
        // 3 columns, the last averaging only 2 pixels across.
        reduced->width = (w + f - 1) / f;
        reduced->height = (h + f - 1) / f;
        reduced->factor = factor;
        reduced->pixels.resize(reduced->width * reduced->height * 4);
        const bool direct = storesPremultipliedBGRA();
        // Interior boxes of a power-of-two factor hold a power of two of pixels, so their rounding average is a
        // shift; the boxes cut short at the right and bottom edges, and other factors, divide.
        const bool powerOfTwo = std::has_single_bit(f);
        const unsigned shift = unsigned(std::countr_zero(f * f));
        // A box's column sums first, then each box's columns: the same sums as adding the box pixel by pixel, in
        // passes that run as vectors. 16 bits hold the column sums of up to 257 rows.
        auto reduceRows = [&]<class Sum>(int64_t lo, int64_t hi, Sum) {
            using Box = std::conditional_t<sizeof(Sum) == 2, uint32_t, uint64_t>;
            // These buffers belong to one call of reduceRows, so ranges running in parallel share
            // only the output, where each writes its own rows.
            std::vector<Sum> columns(w * 4);
            std::vector<uint8_t> converted(direct ? 0 : w * 4);
            for (int64_t outY = lo; outY < hi; ++outY) {
                const size_t top = size_t(outY) * f, bottom = std::min(h, top + f);
                for (size_t y = top; y < bottom; ++y) {
                    const uint8_t* line = row(y);
                    if (!direct) {
                        qv::rowToBGRA(line, converted.data(), w, m_format);
                        line = converted.data();
                    }
                    Sum* sum = columns.data();
                    // The first row of a box overwrites the sums left by the previous box, which
                    // saves clearing them.
                    if (y == top)
                        for (size_t i = 0; i < w * 4; ++i)
                            sum[i] = line[i];
                    else
                        for (size_t i = 0; i < w * 4; ++i)
                            sum[i] = Sum(sum[i] + line[i]);
                }
                uint8_t* out = reduced->pixels.data() + size_t(outY) * reduced->width * 4;
                const size_t rows = bottom - top;
                for (size_t outX = 0; outX < reduced->width; ++outX) {
                    const size_t x0 = outX * f, x1 = std::min(w, x0 + f);
                    Box box[4] = { 0, 0, 0, 0 };
                    for (size_t x = x0; x < x1; ++x)
                        for (int c = 0; c < 4; ++c)
                            box[c] += columns[x * 4 + c];
                    if (powerOfTwo && rows == f && x1 - x0 == f) {
                        // Adding half the pixel count before the shift rounds to nearest. With
                        // factor 4 the shift is 4, so a sum of 104 over 16 pixels gives (104 + 8)
                        // >> 4 = 7.
                        for (int c = 0; c < 4; ++c)
                            out[outX * 4 + c] = uint8_t((box[c] + (Box(1) << shift >> 1)) >> shift);
                        continue;
                    }
                    // Never zero: every box starts inside the picture.
                    const Box count = std::max<Box>(1, Box(rows * (x1 - x0)));
                    for (int c = 0; c < 4; ++c)
                        out[outX * 4 + c] = uint8_t((box[c] + count / 2) / count);
                }
            }
        };
        qv::parallelFor(0, int64_t(reduced->height), 8, [&](int64_t lo, int64_t hi) {
            // 257 rows of 255 add up to 65535, exactly the largest 16-bit value; one more row
            // could wrap.
            if (f <= 257)
                reduceRows(lo, hi, uint16_t());
            else
                reduceRows(lo, hi, uint32_t());
        });
        // Stored only after the work has succeeded, so a failed allocation leaves the previous
        // reduction in place.
        kept.reduced = std::move(reduced);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return kept.reduced;
}

// The fourth byte of BGRX may hold anything unless createOpaqueBGRX vouched for it, so plain BGRX
// has to be converted.
bool CGImage::storesPremultipliedBGRA() const
{
    return !isMask()
        && (m_format == qv::PixelFormat::BGRA || (m_format == qv::PixelFormat::BGRX && m_skippedByteIsOpaque));
}

// Shares the bytes when they already have the right layout and otherwise converts them into a new
// buffer. Masks and images with a mask attached give null, since the result would lose the mask.
std::shared_ptr<CGImage> CGImage::copyAsPremultipliedBGRA() const
{
    if (isMask() || m_mask)
        return nullptr;
    const size_t w = width(), h = height();
    if (storesPremultipliedBGRA() && bytesPerRow() == w * 4 && m_description.colorSpace
        && CGColorSpaceGetModel(m_description.colorSpace) == CGColorSpaceModel::RGB) {
        // Only the label changes, from BGRX to BGRA where needed. Size, stride and provider are
        // those create() accepted, so the constructor is called directly.
        Description d = m_description;
        d.bitmapInfo = CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little;
        auto copy = std::shared_ptr<CGImage>(new CGImage(std::move(d), qv::PixelFormat::BGRA, m_provider));
        // Both reduce the same bytes as they stand.
        copy->m_reducedCopy = m_reducedCopy;
        return copy;
    }
    try {
        std::vector<uint8_t> bytes(w * h * 4);
        // Each row is written to its own part of the buffer, so the ranges can run in any order.
        qv::parallelFor(0, int64_t(h), 64, [&](int64_t lo, int64_t hi) {
            for (auto y = size_t(lo); y < size_t(hi); ++y)
                qv::rowToBGRA(row(y), bytes.data() + y * w * 4, w, m_format);
        });
        return createWithPixels(w, h, qv::PixelFormat::BGRA, w * 4, std::move(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Cairo may pad A8 rows beyond the width, so readers of coverage() have to step by this value and
// not by width().
size_t CGImage::coverageStride() const { return size_t(cairo_format_stride_for_width(CAIRO_FORMAT_A8, int(width()))); }

// Yields one byte per pixel from one of three sources: decoded mask samples, single-byte pixels
// taken as they are, or the alpha of the BGRA form. A grey image thus acts as coverage through its
// brightness.
std::shared_ptr<const std::vector<uint8_t>> CGImage::coverage() const
{
    if (!callOnceOrFail(m_coverageOnce, [this] {
            size_t w = width(), h = height(), stride = coverageStride();
            auto out = std::make_shared<std::vector<uint8_t>>(stride * h);
            if (isMask()) {
                bool inverted = !(m_description.decode && m_description.decode->first > m_description.decode->second);
                for (size_t y = 0; y < h; ++y)
                    qv::maskRowToCoverage(
                        row(y), out->data() + y * stride, w, bitsPerComponent(), bitsPerPixel(), inverted);
            } else if (m_format == qv::PixelFormat::Gray || m_format == qv::PixelFormat::Alpha) {
                for (size_t y = 0; y < h; ++y)
                    std::memcpy(out->data() + y * stride, row(y), w);
            } else {
                // This runs inside m_coverageOnce but waits on m_bgraOnce, so the nested call does
                // not block itself. Throwing on null leaves the coverage flag unset, so a later
                // call retries both.
                auto bgra = premultipliedBGRA();
                if (!bgra)
                    throw std::bad_alloc();
                for (size_t y = 0; y < h; ++y)
                    qv::rowFromBGRA(bgra->data() + y * w * 4, out->data() + y * stride, w, qv::PixelFormat::Alpha);
            }
            m_coverage = std::move(out);
        }))
        return nullptr;
    return m_coverage;
}

// Makes a new image over the same bytes, with the given mask replacing any current one; null means
// no mask. The full-size BGRA and coverage results are not handed over, so the copy derives its
// own when asked.
std::shared_ptr<CGImage> CGImage::copyWithMask(std::shared_ptr<CGImage> mask) const
{
    auto copy = std::shared_ptr<CGImage>(new CGImage(m_description, m_format, m_provider));
    copy->m_skippedByteIsOpaque = m_skippedByteIsOpaque;
    // A reduced copy leaves the mask out, so the copy's is this image's.
    copy->m_reducedCopy = m_reducedCopy;
    copy->m_mask = std::move(mask);
    return copy;
}

// Only fills in the description. Unsupported layouts, a null provider or too few bytes are turned
// down by create(), which returns null.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
    const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo, const CGDataProviderRef& provider, const CGFloat*,
    bool shouldInterpolate, CGColorRenderingIntent)
{
    CGImage::Description d;
    d.width = width;
    d.height = height;
    d.bitsPerComponent = bitsPerComponent;
    d.bitsPerPixel = bitsPerPixel;
    d.bytesPerRow = bytesPerRow;
    d.colorSpace = space;
    d.bitmapInfo = bitmapInfo;
    d.shouldInterpolate = shouldInterpolate;
    return CGImage::create(std::move(d), provider);
}

// The copy is a separate object, but pixels and mask are shared with the original.
CGImageRef CGImageCreateCopy(const CGImageRef& image)
{
    if (!image)
        return nullptr;
    return image->copyWithMask(image->mask());
}

CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect)
{
    if (!image || CGRectIsNull(rect))
        return nullptr;
    // The rectangle grows to whole pixels before it is clipped to the picture: x 1.5 with width 2
    // covers 1.5..3.5 and becomes 1..4, three pixels wide.
    CGRect r
        = CGRectIntersection(CGRectIntegral(rect), CGRectMake(0, 0, CGFloat(image->width()), CGFloat(image->height())));
    // This has to come before the conversions to size_t, since a null intersection has an infinite
    // origin. Masks are refused because the copy below moves whole bytes per pixel, and a mask
    // pixel can be a single bit.
    if (CGRectIsEmpty(r) || image->isMask())
        return nullptr;
    size_t x0 = size_t(r.origin.x), y0 = size_t(r.origin.y), w = size_t(r.size.width), h = size_t(r.size.height);
    size_t bpp = qv::bytesPerPixel(image->pixelFormat());
    size_t rowBytes = w * bpp;
    try {
        std::vector<uint8_t> bytes(rowBytes * h);
        // The part is copied into tightly packed rows, so it does not keep the larger picture's
        // bytes alive.
        for (size_t y = 0; y < h; ++y)
            std::memcpy(bytes.data() + y * rowBytes, image->row(y0 + y) + x0 * bpp, rowBytes);
        auto d = image->description();
        d.width = w;
        d.height = h;
        d.bytesPerRow = rowBytes;
        return CGImage::create(std::move(d), std::make_shared<const CGDataProvider>(std::move(bytes)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CGImageRef CGImageMaskCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
    size_t bytesPerRow, const CGDataProviderRef& provider, const CGFloat* decode, bool shouldInterpolate)
{
    CGImage::Description d;
    d.width = width;
    d.height = height;
    d.bitsPerComponent = bitsPerComponent;
    d.bitsPerPixel = bitsPerPixel;
    d.bytesPerRow = bytesPerRow;
    d.isMask = true;
    d.shouldInterpolate = shouldInterpolate;
    // Exactly two values are read, so a decode array that is not null must hold at least that
    // many.
    if (decode)
        d.decode = std::pair { decode[0], decode[1] };
    return CGImage::create(std::move(d), provider);
}

// The mask is either an image mask or an 8-bit grey image; other formats give null. An image that
// is a mask or already has one is refused, so masks are not stacked.
CGImageRef CGImageCreateWithMask(const CGImageRef& image, const CGImageRef& mask)
{
    if (!image || !mask || image->isMask() || image->mask())
        return nullptr;
    if (!mask->isMask() && mask->pixelFormat() != qv::PixelFormat::Gray)
        return nullptr;
    return image->copyWithMask(mask);
}

// A null image reads as zero, null, false or no alpha in this and the following getters, so
// callers can ask without checking first.
size_t CGImageGetWidth(const CGImageRef& image) { return image ? image->width() : 0; }
size_t CGImageGetHeight(const CGImageRef& image) { return image ? image->height() : 0; }
size_t CGImageGetBitsPerComponent(const CGImageRef& image) { return image ? image->bitsPerComponent() : 0; }
size_t CGImageGetBitsPerPixel(const CGImageRef& image) { return image ? image->bitsPerPixel() : 0; }
size_t CGImageGetBytesPerRow(const CGImageRef& image) { return image ? image->bytesPerRow() : 0; }
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image) { return image ? image->bitmapInfo() : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image)
{
    return image ? image->alphaInfo() : CGImageAlphaInfo::None;
}
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image) { return image ? image->colorSpace() : nullptr; }
CGDataProviderRef CGImageGetDataProvider(const CGImageRef& image) { return image ? image->dataProvider() : nullptr; }
bool CGImageIsMask(const CGImageRef& image) { return image && image->isMask(); }
bool CGImageGetShouldInterpolate(const CGImageRef& image) { return image && image->shouldInterpolate(); }
