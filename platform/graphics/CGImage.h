#pragma once

#include "platform/graphics/CGColorSpace.h"
#include "platform/graphics/CGDataProvider.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using CGBitmapInfo = uint32_t;

// Where alpha sits in a pixel, and whether colour is premultiplied by it (the device's numbering).
enum class CGImageAlphaInfo : uint32_t {
    None = 0,
    PremultipliedLast = 1,
    PremultipliedFirst = 2,
    Last = 3,
    First = 4,
    NoneSkipLast = 5,
    NoneSkipFirst = 6,
    Only = 7,
};

inline constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
inline constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
inline constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0;
inline constexpr CGBitmapInfo kCGBitmapByteOrder16Little = 1 << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2 << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder16Big = 3 << 12;
inline constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4 << 12;

// The device's usual spelling: `CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little`.
inline constexpr CGBitmapInfo operator|(CGImageAlphaInfo alpha, CGBitmapInfo order)
{
    return static_cast<CGBitmapInfo>(alpha) | order;
}
inline constexpr CGBitmapInfo CGBitmapInfoFromAlpha(CGImageAlphaInfo alpha) { return static_cast<CGBitmapInfo>(alpha); }

enum class CGColorRenderingIntent { Default, AbsoluteColorimetric, RelativeColorimetric, Perceptual, Saturation };
enum class CGInterpolationQuality { Default = 0, None = 1, Low = 2, Medium = 4, High = 3 };

namespace qv {

// The pixel layouts images and bitmap contexts support, all 8 bits per component.
enum class PixelFormat {
    BGRA, // bytes B,G,R,A: 32-bit little-endian ARGB, premultiplied (cairo's ARGB32)
    BGRX, // bytes B,G,R,X: 32-bit little-endian, no alpha (cairo's RGB24)
    RGBA, // bytes R,G,B,A premultiplied
    RGBX, // bytes R,G,B,X: alpha skipped
    ARGB, // bytes A,R,G,B premultiplied
    XRGB, // bytes X,R,G,B: alpha skipped
    RGBAStraight, // bytes R,G,B,A, not premultiplied (decoded PNGs may hand these in)
    ARGBStraight, // bytes A,R,G,B, not premultiplied
    BGRAStraight, // bytes B,G,R,A, not premultiplied
    Gray, // one grey byte, opaque
    Alpha, // one alpha byte, no colour
};

// The layout of a bitmap description, or nothing when it is not one we support (any bpc other than 8, mismatched
// bits per pixel, alpha with a grey space, ...).
std::optional<PixelFormat> pixelFormatFor(
    size_t bitsPerComponent, size_t bitsPerPixel, CGColorSpaceModel model, CGBitmapInfo bitmapInfo);
size_t bytesPerPixel(PixelFormat format);

// The image budget. No decoded image, bitmap, drawing surface or render may hold more pixels than this, nor be
// longer on either side than a Cairo image surface can be; larger requests are refused before anything is
// allocated. 100 megapixels is twice a 48 MP camera photo and leaves room to turn one by any angle.
inline constexpr uint64_t kMaxImagePixels = 100'000'000;
inline constexpr size_t kMaxImageSide = 32767;
// Checked row and buffer sizes; nothing when zero, absurd or overflowing.
std::optional<size_t> minimumBytesPerRow(size_t width, PixelFormat format);
// True when a width x height image fits the budget (and neither side is zero).
bool imageSizeIsSane(size_t width, size_t height);
// The budget in words, for messages: "100 megapixels and 32767 pixels a side".
const char* describeImageBudget();

} // namespace qv

// An immutable bitmap (or image mask) with shared pixels. Safe to share between threads.
class CGImage {
public:
    struct Description {
        size_t width { 0 };
        size_t height { 0 };
        size_t bitsPerComponent { 8 };
        size_t bitsPerPixel { 32 };
        size_t bytesPerRow { 0 };
        CGBitmapInfo bitmapInfo { 0 };
        CGColorSpaceRef colorSpace;
        bool isMask { false };
        bool shouldInterpolate { true };
        // Mask images only: the decode array maps sample 0 and 1 (the device's {1, 0} inverts the mask).
        std::optional<std::pair<CGFloat, CGFloat>> decode;
    };

    // Nullptr when the description does not match the bytes or the layout is unsupported.
    static std::shared_ptr<CGImage> create(Description description, CGDataProviderRef provider);
    // Convenience for the common case: takes the bytes of a tightly or loosely packed buffer of `format`.
    static std::shared_ptr<CGImage> createWithPixels(
        size_t width, size_t height, qv::PixelFormat format, size_t bytesPerRow, std::vector<uint8_t> bytes);
    // Tightly packed BGRX whose skipped byte holds 255 in every pixel (decoders that write it so): an opaque image
    // whose bytes are premultiplied BGRA as they stand, so drawing and copies share them instead of converting.
    static std::shared_ptr<CGImage> createOpaqueBGRX(size_t width, size_t height, std::vector<uint8_t> bytes);

    size_t width() const { return m_description.width; }
    size_t height() const { return m_description.height; }
    size_t bitsPerComponent() const { return m_description.bitsPerComponent; }
    size_t bitsPerPixel() const { return m_description.bitsPerPixel; }
    size_t bytesPerRow() const { return m_description.bytesPerRow; }
    CGBitmapInfo bitmapInfo() const { return m_description.bitmapInfo; }
    CGImageAlphaInfo alphaInfo() const
    {
        return static_cast<CGImageAlphaInfo>(m_description.bitmapInfo & kCGBitmapAlphaInfoMask);
    }
    const CGColorSpaceRef& colorSpace() const { return m_description.colorSpace; }
    bool isMask() const { return m_description.isMask; }
    bool shouldInterpolate() const { return m_description.shouldInterpolate; }
    const Description& description() const { return m_description; }
    qv::PixelFormat pixelFormat() const { return m_format; }
    const CGDataProviderRef& dataProvider() const { return m_provider; }
    const uint8_t* data() const { return m_provider->data(); }
    const uint8_t* row(size_t y) const { return m_provider->data() + y * m_description.bytesPerRow; }
    // The mask attached by CGImageCreateWithMask, or nullptr.
    const std::shared_ptr<CGImage>& mask() const { return m_mask; }

    // The picture as premultiplied BGRA (cairo ARGB32), tightly packed at 4 x width, mask not applied; computed
    // once and cached. For a mask image: its coverage (0 where the mask blocks) in the alpha channel.
    std::shared_ptr<const std::vector<uint8_t>> premultipliedBGRA() const;

    // The picture as premultipliedBGRA gives it, each side shrunk by `factor` (2 or more): every pixel the box
    // average of the factor x factor pixels it covers, fewer at the right and bottom edges. Made from the pixels as
    // they are stored, so the full-size conversion is not needed. The last one made is kept while the image lives,
    // so a picture on screen is reduced once, not every frame. Nullptr for a mask or a factor below 2.
    struct Reduced {
        std::vector<uint8_t> pixels; // tightly packed, 4 x width a row
        size_t width { 0 };
        size_t height { 0 };
        unsigned factor { 1 };
    };
    std::shared_ptr<const Reduced> reducedBGRA(unsigned factor) const;
    // The factor to reduce a picture by before it is painted at `ratio` of its pixels to a device pixel: the largest
    // power of two up to 64 that still leaves a pixel of it for every device pixel (what remains to shrink is then
    // less than half), or 1 when it is drawn at half its size or larger.
    static unsigned reductionFactor(double ratio);

    // Coverage when used as a mask, one byte per pixel, rows `coverageStride()` apart (cairo's A8): an image mask
    // gives 255 where it lets through; a grey image its grey value (white shows); any other image its alpha.
    std::shared_ptr<const std::vector<uint8_t>> coverage() const;
    size_t coverageStride() const;

    std::shared_ptr<CGImage> copyWithMask(std::shared_ptr<CGImage> mask) const;
    // The picture as premultiplied BGRA, tightly packed: what drawing it 1:1 into a bitmap context of its size
    // gives, without the drawing. The same pixels when they are stored so already (images never change them),
    // else a converted copy made on the worker pool and not kept here. Nullptr for masks, images with a mask
    // attached, or when memory runs out.
    std::shared_ptr<CGImage> copyAsPremultipliedBGRA() const;

private:
    CGImage(Description description, qv::PixelFormat format, CGDataProviderRef provider);
    // The stored bytes are premultiplied BGRA as they stand (rows may be padded).
    bool storesPremultipliedBGRA() const;

    Description m_description;
    qv::PixelFormat m_format { qv::PixelFormat::BGRA };
    CGDataProviderRef m_provider;
    std::shared_ptr<CGImage> m_mask;
    bool m_skippedByteIsOpaque { false };
    mutable std::once_flag m_bgraOnce;
    mutable std::shared_ptr<const std::vector<uint8_t>> m_bgra;
    mutable std::once_flag m_coverageOnce;
    mutable std::shared_ptr<const std::vector<uint8_t>> m_coverage;
    // The last reduced copy, shared with the copies of this image that read its bytes the same way (the editor's
    // copy of the photo the browser shows), so that a picture is reduced once whichever of them is on screen.
    struct ReducedCopy {
        std::mutex mutex;
        std::shared_ptr<const Reduced> reduced;
    };
    std::shared_ptr<ReducedCopy> m_reducedCopy { std::make_shared<ReducedCopy>() };
};

using CGImageRef = std::shared_ptr<CGImage>;

// All answer nullptr / 0 for a null image.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
    const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo, const CGDataProviderRef& provider, const CGFloat* decode,
    bool shouldInterpolate, CGColorRenderingIntent intent);
CGImageRef CGImageCreateCopy(const CGImageRef& image);
// The part of the image inside the rectangle (pixels, rounded out to integers, clipped to the image); nullptr when
// nothing remains.
CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect);
// A grey image mask; each sample's value 1 (white) masks out and 0 (black) lets through.
CGImageRef CGImageMaskCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
    size_t bytesPerRow, const CGDataProviderRef& provider, const CGFloat* decode, bool shouldInterpolate);
// The image drawn through the mask. An image mask (CGImageMaskCreate) masks out where its samples are 1 (white);
// a plain grey image acts as alpha instead (white shows, black blocks), as on the device. Nullptr when either is
// null, when the image is itself a mask or when the mask is neither kind.
CGImageRef CGImageCreateWithMask(const CGImageRef& image, const CGImageRef& mask);

size_t CGImageGetWidth(const CGImageRef& image);
size_t CGImageGetHeight(const CGImageRef& image);
size_t CGImageGetBitsPerComponent(const CGImageRef& image);
size_t CGImageGetBitsPerPixel(const CGImageRef& image);
size_t CGImageGetBytesPerRow(const CGImageRef& image);
CGBitmapInfo CGImageGetBitmapInfo(const CGImageRef& image);
CGImageAlphaInfo CGImageGetAlphaInfo(const CGImageRef& image);
CGColorSpaceRef CGImageGetColorSpace(const CGImageRef& image);
CGDataProviderRef CGImageGetDataProvider(const CGImageRef& image);
bool CGImageIsMask(const CGImageRef& image);
bool CGImageGetShouldInterpolate(const CGImageRef& image);
