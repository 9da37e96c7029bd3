#pragma once

// The Cairo side of the graphics layer, for the platform code that draws with Cairo directly (text, the layer
// renderer, the displays). Nothing outside the platform includes it.

#include "platform/graphics/CGContext.h"

#include <cairo.h>

namespace qv {
struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
template<class T> using CairoPtr = std::unique_ptr<T, CairoDeleter>;
// A cairo image surface over an image's premultiplied BGRA pixels; keeps the pixels alive while in use and
// detaches from them (cairo_surface_finish) when it goes away.
class ImageSurface {
public:
    explicit ImageSurface(const CGImage& image);
    ~ImageSurface();
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;
    cairo_surface_t* get() const { return m_surface.get(); }
    // False when the pixels or the surface could not be made (out of memory, or too large for cairo).
    bool ok() const;

private:
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    CairoPtr<cairo_surface_t> m_surface;
};
} // namespace qv

struct CGContext::Backend {
    qv::CairoPtr<cairo_surface_t> surface;
    qv::CairoPtr<cairo_t> cr;
};

struct CGContext::ClipMask {
    qv::CairoPtr<cairo_surface_t> surface;
};

namespace qv {
struct CairoContext {
    // A UIKit-style context over an existing ARGB32 surface (taken with a reference): y down, origin top left,
    // `scale` pixels per point. The renderer and the image context stack use it.
    static CGContextRef createForSurface(cairo_surface_t* surface, CGFloat scale);
    // The same over transparent ARGB32 pixels of its own, taken from the platform's kept full-size buffers where one
    // fits; nullptr when they cannot be allocated.
    static CGContextRef createWithOwnPixels(int width, int height, CGFloat scale);
    // For drawing with cairo directly: brings the surface up to date first.
    static cairo_t* cairo(CGContext& context)
    {
        context.prepareDraw();
        return context.m_backend->cr.get();
    }
    static cairo_surface_t* surface(const CGContext& context) { return context.m_backend->surface.get(); }
    static void drawGradient(CGContext& context, cairo_pattern_t* pattern, CGGradientDrawingOptions options,
        CGPoint start, CGPoint end, bool linear);
};

cairo_operator_t cairoOperator(CGBlendMode mode);
// Replays a path into cairo's current path, in cairo's user space.
void appendPathToCairo(cairo_t* cr, const CGPath& path, size_t firstElement = 0);
} // namespace qv
