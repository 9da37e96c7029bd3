/*
 * Creates images from files, encoded data or decoded bitmaps, draws them and encodes them again.
 * The stored pixels stay as they are and the orientation is kept beside them: size() swaps the
 * sides for quarter turns, and orientationTransform maps pixels to the target rectangle when
 * drawing. The drawAtPoint and drawInRect overloads all end in drawInContext, with the current
 * UIGraphics context. Loading a file goes through the decoded image cache and records the path
 * that was read.
 */
#include "platform/graphics/UIImage.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSString.h"
#include "platform/graphics/DecodedImageCache.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage+SourceFile.h"

#include <cstdio>

namespace qv {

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

// Composes two steps: t moves a stored pixel to its place in the upright picture, then fit scales
// that picture into the target rectangle. A 400 x 300 image stored as Right and shown in a 150 x
// 200 rectangle at (10, 20) has dw = 300 and dh = 400, so both scales are 0.5; stored point (0, 0)
// goes to (300, 0) and then to (160, 20), the top right corner.
CGAffineTransform orientationTransform(UIImageOrientation orientation, CGSize stored, CGRect displayed)
{
    CGFloat w = stored.width, h = stored.height;
    // Stored pixel (u, v) to displayed pixel (x, y), both with y growing away from row 0.
    CGAffineTransform t = CGAffineTransformIdentity;
    switch (orientation) {
    case UIImageOrientation::Up:
        break;
    case UIImageOrientation::Down:
        t = CGAffineTransformMake(-1, 0, 0, -1, w, h);
        break;
    case UIImageOrientation::UpMirrored:
        t = CGAffineTransformMake(-1, 0, 0, 1, w, 0);
        break;
    case UIImageOrientation::DownMirrored:
        t = CGAffineTransformMake(1, 0, 0, -1, 0, h);
        break;
    case UIImageOrientation::Left:
        t = CGAffineTransformMake(0, -1, 1, 0, 0, w);
        break;
    case UIImageOrientation::Right:
        t = CGAffineTransformMake(0, 1, -1, 0, h, 0);
        break;
    case UIImageOrientation::LeftMirrored:
        t = CGAffineTransformMake(0, 1, 1, 0, 0, 0);
        break;
    case UIImageOrientation::RightMirrored:
        t = CGAffineTransformMake(0, -1, -1, 0, h, w);
        break;
    }
    CGFloat dw = isQuarterTurn(orientation) ? h : w, dh = isQuarterTurn(orientation) ? w : h;
    auto fit = CGAffineTransformMake(
        displayed.size.width / dw, 0, 0, displayed.size.height / dh, displayed.origin.x, displayed.origin.y);
    return CGAffineTransformConcat(t, fit);
}

} // namespace qv

// A scale that is zero, negative, infinite or NaN becomes 1, so size() can divide by it.
UIImage::UIImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation)
    : m_image(std::move(image))
    , m_scale(scale > 0 && std::isfinite(scale) ? scale : 1)
    , m_orientation(orientation)
{
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(const CGImageRef& image)
{
    return imageWithCGImage(image, 1, UIImageOrientation::Up);
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(
    const CGImageRef& image, CGFloat scale, UIImageOrientation orientation)
{
    if (!image)
        return nullptr;
    // An integer cast to the enum could hold a value outside the eight cases; those count as Up.
    int o = static_cast<int>(orientation);
    if (o < 0 || o > 7)
        orientation = UIImageOrientation::Up;
    return std::make_shared<UIImage>(image, scale, orientation);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& devicePath)
{
    // On a high-resolution screen a "name@2x.ext" beside the named file is preferred, as on the device.
    std::string path = devicePath;
    if (DeviceSettings::shared().screenScale() >= 2 && qv::scaleFromFileName(devicePath) == 1) {
        std::string extension = qv::pathExtension(devicePath);
        std::string base = qv::stringByDeletingPathExtension(devicePath);
        std::string retina = base + "@2x" + (extension.empty() ? "" : "." + extension);
        if (qv::fileExists(retina))
            path = retina;
    }
    // Read even when the picture is cached, as the cache is asked with both path and bytes.
    auto bytes = qv::readFile(path);
    if (!bytes)
        return nullptr;
    auto& cache = qv::DecodedImageCache::shared();
    auto decoded = cache.find(path, *bytes);
    if (!decoded) {
        decoded = qv::decodeImage(*bytes);
        // A failed decode returns before anything is remembered.
        if (!decoded)
            return nullptr;
        cache.remember(path, *bytes, *decoded);
    }
    // Uses the path actually read, which may be the @2x one, so the scale belongs to these pixels.
    auto image = imageWithCGImage(
        decoded->image, qv::scaleFromFileName(path), qv::orientationFromExif(decoded->exifOrientation));
    if (image)
        qvSetImageSourcePath(image, path);
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithData(std::span<const uint8_t> data, CGFloat scale)
{
    // Unlike a file, data bypasses the cache and gets no source path.
    auto decoded = qv::decodeImage(data);
    if (!decoded)
        return nullptr;
    return imageWithCGImage(decoded->image, scale, qv::orientationFromExif(decoded->exifOrientation));
}

CGSize UIImage::size() const
{
    if (!m_image)
        return CGSizeZero;
    // In points, as displayed: 4000 x 3000 pixels stored as Right at scale 2 measure 1500 x 2000.
    CGFloat w = CGFloat(m_image->width()) / m_scale, h = CGFloat(m_image->height()) / m_scale;
    return qv::isQuarterTurn(m_orientation) ? CGSize { h, w } : CGSize { w, h };
}

void UIImage::drawAtPoint(CGPoint point) const { drawInRect({ point, size() }); }

void UIImage::drawAtPoint(CGPoint point, CGBlendMode blendMode, CGFloat alpha) const
{
    drawInRect({ point, size() }, blendMode, alpha);
}

void UIImage::drawInRect(CGRect rect) const { drawInRect(rect, CGBlendMode::Normal, 1); }

void UIImage::drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const
{
    auto context = UIGraphicsGetCurrentContext();
    if (!context || !m_image)
        return;
    // Blend mode and alpha are set inside a saved state, so they do not reach later drawing.
    context->saveGState();
    CGContextSetBlendMode(context, blendMode);
    CGContextSetAlpha(context, alpha);
    drawInContext(context, rect);
    context->restoreGState();
}

// Sets no blend mode or alpha of its own: the context's present ones apply, which drawInRect has
// set beforehand.
void UIImage::drawInContext(const CGContextRef& context, CGRect rect) const
{
    if (!context || !m_image || CGRectIsNull(rect))
        return;
    // Row 0 of the displayed picture lands at the rectangle's min y: upright in a UIKit context.
    context->drawImageMapped(*m_image,
        qv::orientationTransform(m_orientation, { CGFloat(m_image->width()), CGFloat(m_image->height()) }, rect));
}

std::string UIImage::description() const
{
    char buffer[96];
    auto s = size();
    std::snprintf(buffer, sizeof buffer, "<UIImage: {%g, %g}>", s.width, s.height);
    return buffer;
}

std::optional<std::vector<uint8_t>> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat quality)
{
    if (!image || !image->CGImage() || image->CGImage()->isMask())
        return std::nullopt;
    // Must come before the clamp, which lets NaN through to a rounding that has no defined result
    // for it.
    if (std::isnan(quality))
        quality = 0;
    // Maps 0 to 1 onto 0 to 100: 0.857 becomes 86, and 1.5 is clamped to 100.
    int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    return qv::encodeJPEG(*image->CGImage(), q);
}

std::optional<std::vector<uint8_t>> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image)
{
    if (!image || !image->CGImage() || image->CGImage()->isMask())
        return std::nullopt;
    return qv::encodePNG(*image->CGImage());
}
