/*
 * Keeps a per-thread stack of drawing contexts and turns image contexts into UIImages. Begin
 * pushes an entry with a new bitmap context, drawing code finds it through
 * UIGraphicsGetCurrentContext, and the image is read from the top entry before End removes it.
 * Push and Pop handle contexts made elsewhere; each pop leaves an entry of the other kind alone,
 * so calls must be nested in matching pairs.
 */
#include "platform/graphics/UIGraphics.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/graphics/PixelRows.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/internal/CairoContext.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

// opaque and scale are remembered for the moment the image is made; for a pushed context they are
// not read.
struct Entry {
    CGContextRef context;
    bool isImageContext { false };
    bool opaque { false };
    CGFloat scale { 1 };
};

// Each thread draws into its own stack, so background renders never see the main thread's contexts.
std::vector<Entry>& stack()
{
    thread_local std::vector<Entry> entries;
    return entries;
}

CGContextRef makeImageContext(CGSize size, bool opaque, CGFloat scale)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || !(size.width > 0) || !(size.height > 0))
        return nullptr;
    // The small subtraction keeps rounding noise from adding a pixel: 100 points at scale 1.1 come
    // to 110.00000000000001, which would otherwise round up to 111.
    double w = std::ceil(size.width * scale - 1e-9), h = std::ceil(size.height * scale - 1e-9);
    // Compared as doubles first, as converting an out-of-range value to an integer is undefined.
    if (!(w >= 1) || !(h >= 1) || w > double(qv::kMaxImageSide) || h > double(qv::kMaxImageSide)
        || !qv::imageSizeIsSane(size_t(w), size_t(h)))
        return nullptr;
    // Full-size pictures are drawn into buffers faulted in ahead, or kept from an earlier picture.
    auto context = qv::CairoContext::createWithOwnPixels(int(w), int(h), scale);
    if (context && opaque) {
        // An opaque bitmap starts black, as its skipped alpha byte reads as full.
        cairo_t* cr = qv::CairoContext::cairo(*context);
        // Saved and restored so black does not stay the source colour for later drawing.
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    return context;
}

} // namespace

CGContextRef UIGraphicsGetCurrentContext()
{
    auto& s = stack();
    return s.empty() ? nullptr : s.back().context;
}

void UIGraphicsPushContext(const CGContextRef& context) { stack().push_back({ context, false, false, 1 }); }

void UIGraphicsPopContext()
{
    auto& s = stack();
    if (!s.empty() && !s.back().isImageContext)
        s.pop_back();
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale)
{
    // The negated test catches NaN along with zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = DeviceSettings::shared().screenScale();
    stack().push_back({ makeImageContext(size, opaque, scale), true, opaque, scale });
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext()
{
    auto& s = stack();
    if (s.empty() || !s.back().isImageContext || !s.back().context)
        return nullptr;
    const Entry& e = s.back();
    auto image = e.context->makeImage();
    if (image && e.opaque) {
        try {
            // Works on a copy: the fourth byte of each pixel is set to 255 and the copy is wrapped
            // as BGRX, leaving the context's own pixels as drawn. Running out of memory gives
            // nullptr and keeps the entry on the stack.
            std::vector<uint8_t> bytes(image->data(), image->data() + image->bytesPerRow() * image->height());
            for (size_t y = 0; y < image->height(); ++y) {
                uint8_t* row = bytes.data() + y * image->bytesPerRow();
                for (size_t x = 0; x < image->width(); ++x)
                    row[x * 4 + 3] = 255;
            }
            image = CGImage::createWithPixels(
                image->width(), image->height(), qv::PixelFormat::BGRX, image->bytesPerRow(), std::move(bytes));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    if (!image)
        return nullptr;
    return UIImage::imageWithCGImage(image, e.scale, UIImageOrientation::Up);
}

std::shared_ptr<UIImage> UIGraphicsGetImageAndEndImageContext()
{
    auto& s = stack();
    if (s.empty() || !s.back().isImageContext)
        return nullptr;
    // An opaque context's image is made in another layout, from a copy anyway.
    if (s.back().opaque) {
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        s.pop_back();
        return image;
    }
    // Copied because pop_back destroys the entry; the copy keeps the context alive for takeImage.
    // An entry without a context is popped all the same.
    const Entry e = s.back();
    s.pop_back();
    auto image = e.context ? e.context->takeImage() : nullptr;
    return image ? UIImage::imageWithCGImage(image, e.scale, UIImageOrientation::Up) : nullptr;
}

void UIGraphicsEndImageContext()
{
    auto& s = stack();
    if (!s.empty() && s.back().isImageContext)
        s.pop_back();
}
