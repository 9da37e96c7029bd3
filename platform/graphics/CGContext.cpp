/*
 * Draws paths, images, gradients and masks through cairo. The C functions check their arguments
 * and pass on to CGContext, whose drawing runs through composite() except for a direct pixel copy
 * of simple images. Matrix, clip, path and line style live in cairo; colours, alpha, blend mode
 * and mask live in m_states, and both stacks are saved and restored together. When the caller's
 * pixel format is not cairo's, prepareDraw() and syncToData() convert between two buffers, with
 * m_dataAhead telling which is newer. A failed drawing sets m_drawingFailed, after which no image
 * is handed out.
 */
#include "platform/graphics/CGContext.h"
#include "platform/graphics/internal/CairoContext.h"

#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/PixelRows.h"
#include "platform/graphics/PrefaultedBytes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace qv {

// m_bytes is kept because the cairo surface points into it without owning it. If the image has no
// pixels to give, m_surface stays null and ok() answers false, so callers have to ask ok() before
// drawing.
ImageSurface::ImageSurface(const CGImage& image)
    : m_bytes(image.premultipliedBGRA())
{
    // Cairo never writes to a source surface, so handing it the shared, immutable pixels is safe.
    if (!m_bytes)
        return;
    m_surface.reset(cairo_image_surface_create_for_data(const_cast<uint8_t*>(m_bytes->data()), CAIRO_FORMAT_ARGB32,
        int(image.width()), int(image.height()), int(image.width() * 4)));
}

bool ImageSurface::ok() const { return m_surface && cairo_surface_status(m_surface.get()) == CAIRO_STATUS_SUCCESS; }

// Finishing cuts cairo off from the pixels even if a pattern still holds a reference to the
// surface. The hold on the bytes ends after this body has run, so the order is right.
ImageSurface::~ImageSurface()
{
    if (m_surface)
        cairo_surface_finish(m_surface.get());
}

cairo_operator_t cairoOperator(CGBlendMode mode)
{
    switch (mode) {
    case CGBlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case CGBlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case CGBlendMode::Screen:
        return CAIRO_OPERATOR_SCREEN;
    case CGBlendMode::Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case CGBlendMode::Darken:
        return CAIRO_OPERATOR_DARKEN;
    case CGBlendMode::Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case CGBlendMode::ColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case CGBlendMode::ColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case CGBlendMode::SoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case CGBlendMode::HardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case CGBlendMode::Difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case CGBlendMode::Exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case CGBlendMode::Hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case CGBlendMode::Saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case CGBlendMode::Color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case CGBlendMode::Luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case CGBlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case CGBlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case CGBlendMode::SourceIn:
        return CAIRO_OPERATOR_IN;
    case CGBlendMode::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case CGBlendMode::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case CGBlendMode::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case CGBlendMode::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case CGBlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case CGBlendMode::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case CGBlendMode::XOR:
        return CAIRO_OPERATOR_XOR;
    case CGBlendMode::PlusLighter:
        return CAIRO_OPERATOR_ADD;
    case CGBlendMode::PlusDarker:
        // Cairo has no darkening add; saturate is its nearest relative.
        return CAIRO_OPERATOR_SATURATE;
    }
    // A value that matches no case above is drawn like Normal.
    return CAIRO_OPERATOR_OVER;
}

} // namespace qv

namespace {

// Cairo's unbounded operators change pixels outside the drawn shape; the device's do not, so these are drawn
// clipped to the shape.
bool isUnbounded(cairo_operator_t op)
{
    return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN
        || op == CAIRO_OPERATOR_DEST_ATOP || op == CAIRO_OPERATOR_SOURCE || op == CAIRO_OPERATOR_CLEAR;
}

cairo_matrix_t toCairo(const CGAffineTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Cairo names its fields by row and column, so yx is b and xy is c. Swapping the two middle values
// would turn rotations the other way.
CGAffineTransform fromCairo(const cairo_matrix_t& m) { return { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 }; }

// Guards the places where a transform is inverted or handed to cairo, which goes into a lasting
// error state on a singular matrix. A rectangle of zero width gives a = 0 and so a determinant of
// 0; infinity or NaN in a, b, c or d makes the determinant non-finite.
bool isInvertible(const CGAffineTransform& t)
{
    CGFloat det = t.a * t.d - t.b * t.c;
    return std::isfinite(det) && det != 0 && std::isfinite(t.tx) && std::isfinite(t.ty);
}

bool finite(CGFloat a, CGFloat b) { return std::isfinite(a) && std::isfinite(b); }

// Interpolation switched off wins over the quality setting. Default, and a quality without a case
// of its own, uses cairo's GOOD filter.
cairo_filter_t filterFor(CGInterpolationQuality quality, bool shouldInterpolate)
{
    if (!shouldInterpolate)
        return CAIRO_FILTER_NEAREST;
    switch (quality) {
    case CGInterpolationQuality::None:
        return CAIRO_FILTER_NEAREST;
    case CGInterpolationQuality::Low:
        return CAIRO_FILTER_FAST;
    case CGInterpolationQuality::High:
        return CAIRO_FILTER_BEST;
    default:
        return CAIRO_FILTER_GOOD;
    }
}

// Transforms the corners itself instead of changing cairo's matrix, so the outline lands in user
// space and the current matrix stays as it is. A rotating or skewing transform gives a
// parallelogram, not the upright box around it.
void addQuad(cairo_t* cr, const CGAffineTransform& t, CGFloat w, CGFloat h)
{
    CGPoint p[4] = { CGPointApplyAffineTransform({ 0, 0 }, t), CGPointApplyAffineTransform({ w, 0 }, t),
        CGPointApplyAffineTransform({ w, h }, t), CGPointApplyAffineTransform({ 0, h }, t) };
    cairo_move_to(cr, p[0].x, p[0].y);
    for (int i = 1; i < 4; ++i)
        cairo_line_to(cr, p[i].x, p[i].y);
    cairo_close_path(cr);
}

} // namespace

CGContext::CGContext()
    : m_backend(std::make_unique<Backend>())
{
}

CGContext::~CGContext()
{
    // Hand the caller's buffer its final pixels.
    if (m_converted)
        syncToData();
    // The surface may point into m_ownedData, so the cairo context and then the surface have to go
    // before the bytes are given back.
    m_backend->cr.reset();
    m_backend->surface.reset();
    qv::recycleBytes(std::move(m_ownedData));
}

// Turns an allocation failure anywhere in the setup into a null result. A partly built context is
// freed by its shared pointer as the exception passes.
std::shared_ptr<CGContext> CGContext::createBitmap(void* data, size_t width, size_t height, size_t bitsPerComponent,
    size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo)
{
    try {
        return createBitmapUnguarded(data, width, height, bitsPerComponent, bytesPerRow, space, bitmapInfo);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<CGContext> CGContext::createBitmapUnguarded(void* data, size_t width, size_t height,
    size_t bitsPerComponent, size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo)
{
    if (!qv::imageSizeIsSane(width, height))
        return nullptr;
    auto alpha = static_cast<CGImageAlphaInfo>(bitmapInfo & kCGBitmapAlphaInfoMask);
    // Bitmap contexts take premultiplied or skipped alpha only, as on the device.
    if (alpha == CGImageAlphaInfo::Last || alpha == CGImageAlphaInfo::First)
        return nullptr;
    auto model = CGColorSpaceGetModel(space);
    // Grey and alpha-only pixels take one byte, the others four. pixelFormatFor() then decides
    // whether this mix of depth, model and flags has a format at all.
    size_t bitsPerPixel = (alpha == CGImageAlphaInfo::Only || model == CGColorSpaceModel::Monochrome) ? 8 : 32;
    auto format = qv::pixelFormatFor(bitsPerComponent, bitsPerPixel, model, bitmapInfo);
    // An alpha-only bitmap may come without a colour space; other formats need one.
    if (!format || (alpha != CGImageAlphaInfo::Only && !space))
        return nullptr;
    size_t minRow = *qv::minimumBytesPerRow(width, *format);
    // Zero lets the context choose the row length: the minimum rounded up to a multiple of 4, so a
    // row of 5 one-byte pixels takes (5 + 3) & ~3 = 8 bytes.
    if (bytesPerRow == 0)
        bytesPerRow = (minRow + 3) & ~size_t(3);
    // Limits a row to 2^31 bytes and the whole buffer to 2^34. The product is taken in 64 bits so
    // that it does not wrap where size_t is narrower.
    if (bytesPerRow < minRow || bytesPerRow > (size_t(1) << 31) || uint64_t(bytesPerRow) * height > (uint64_t(1) << 34))
        return nullptr;

    auto ctx = std::shared_ptr<CGContext>(new CGContext);
    ctx->m_width = width;
    ctx->m_height = height;
    ctx->m_bytesPerRow = bytesPerRow;
    ctx->m_format = *format;
    ctx->m_space = space;
    ctx->m_bitmapInfo = bitmapInfo;
    ctx->m_isBitmap = true;
    // Without a caller's buffer the context owns zeroed memory. m_data points into the vector,
    // which therefore must not be resized afterwards.
    if (!data) {
        ctx->m_ownedData = qv::prefaultedZeroBytes(bytesPerRow * height);
        data = ctx->m_ownedData.data();
    }
    ctx->m_data = data;
    // Cairo can draw straight into the buffer if it holds BGRA, which is ARGB32 as laid out in
    // little-endian memory, and its rows are a multiple of 4 bytes long. Otherwise cairo draws
    // into a surface of its own and pixels are converted when one side needs them.
    ctx->m_converted = !(*format == qv::PixelFormat::BGRA && bytesPerRow % 4 == 0);
    if (ctx->m_converted) {
        ctx->m_backend->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height)));
        // The buffer may already hold a picture, so it counts as the newer side and the first
        // drawing loads it. This also keeps the destructor from writing blank pixels over it if
        // the status check below fails.
        ctx->m_dataAhead = true;
    } else {
        ctx->m_backend->surface.reset(cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, int(width), int(height), int(bytesPerRow)));
    }
    // Cairo reports failure through the status of a non-null surface, so a null test would not
    // catch it.
    if (cairo_surface_status(ctx->m_backend->surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    ctx->m_backend->cr.reset(cairo_create(ctx->m_backend->surface.get()));
    // Device space is y-up; cairo's pixels run down.
    cairo_matrix_t flip;
    // This maps y to height - y: in a bitmap 100 high, user y 0 falls on the lower edge at 100 and
    // user y 100 on the upper edge at 0.
    cairo_matrix_init(&flip, 1, 0, 0, -1, 0, double(height));
    cairo_set_matrix(ctx->m_backend->cr.get(), &flip);
    // Drawing before a colour is set uses opaque black. The entry filled here is the bottom of the
    // state stack, which restoreGState() refuses to pop.
    ctx->m_states.back().fillColor = CGColorCreateGenericRGB(0, 0, 0, 1);
    ctx->m_states.back().strokeColor = ctx->m_states.back().fillColor;
    return ctx;
}

// Wraps a surface the caller already has and draws into its pixels. Unlike a bitmap context it
// gets no flip: the origin stays at the top left with y running down, and one user unit covers
// `scale` pixels, so at scale 2 a line of 10 units spans 20 pixels.
CGContextRef qv::CairoContext::createForSurface(cairo_surface_t* surface, CGFloat scale)
{
    // !(scale > 0) also turns away NaN, which scale <= 0 would let through. Infinity passes that
    // test and needs the separate one.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || !(scale > 0) || !std::isfinite(scale))
        return nullptr;
    auto ctx = std::shared_ptr<CGContext>(new CGContext);
    // The context takes a reference of its own, so it and the caller can let go of the surface in
    // either order.
    ctx->m_backend->surface.reset(cairo_surface_reference(surface));
    ctx->m_width = size_t(cairo_image_surface_get_width(surface));
    ctx->m_height = size_t(cairo_image_surface_get_height(surface));
    ctx->m_bytesPerRow = size_t(cairo_image_surface_get_stride(surface));
    ctx->m_data = cairo_image_surface_get_data(surface);
    ctx->m_scale = scale;
    ctx->m_format
        = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? qv::PixelFormat::BGRX : qv::PixelFormat::BGRA;
    ctx->m_space = CGColorSpaceCreateDeviceRGB();
    ctx->m_bitmapInfo = ctx->m_format == qv::PixelFormat::BGRX
        ? CGImageAlphaInfo::NoneSkipFirst | kCGBitmapByteOrder32Little
        : CGImageAlphaInfo::PremultipliedFirst | kCGBitmapByteOrder32Little;
    ctx->m_backend->cr.reset(cairo_create(surface));
    cairo_scale(ctx->m_backend->cr.get(), scale, scale);
    ctx->m_states.back().fillColor = CGColorCreateGenericRGB(0, 0, 0, 1);
    ctx->m_states.back().strokeColor = ctx->m_states.back().fillColor;
    return ctx;
}

namespace {

// The pixels of a context that has its own: they go with the surface, unless an image took them first.
struct OwnPixels {
    std::vector<uint8_t> bytes;
};
const cairo_user_data_key_t ownPixelsKey {};

} // namespace

// Puts a surface over memory allocated here, so that takeImage() can later move the pixels out
// instead of copying them. The bytes hang on the surface as user data under ownPixelsKey, which is
// also how takeImage() finds them.
CGContextRef qv::CairoContext::createWithOwnPixels(int width, int height, CGFloat scale)
{
    // Cairo answers -1 for a width it cannot handle, which the next test catches together with
    // empty sizes.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (width <= 0 || height <= 0 || stride <= 0)
        return nullptr;
    std::unique_ptr<OwnPixels> pixels;
    try {
        // Both factors are widened before the multiplication, because stride times height can
        // exceed an int.
        pixels = std::make_unique<OwnPixels>(OwnPixels { qv::prefaultedZeroBytes(size_t(stride) * size_t(height)) });
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    qv::CairoPtr<cairo_surface_t> surface(
        cairo_image_surface_create_for_data(pixels->bytes.data(), CAIRO_FORMAT_ARGB32, width, height, stride));
    // The pixels live as long as the surface, which callers may keep after the context, as with cairo's own.
    auto release = [](void* owned) {
        qv::recycleBytes(std::move(std::unique_ptr<OwnPixels>(static_cast<OwnPixels*>(owned))->bytes));
    };
    // If this fails, the surface is destroyed before the pixels because it was declared later, and
    // the unique_ptr still owns the bytes, so they are freed exactly once.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(surface.get(), &ownPixelsKey, pixels.get(), release) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Now the surface's.
    (void)pixels.release();
    auto context = createForSurface(surface.get(), scale);
    // The count still includes the local `surface`, which ends with this function, hence the minus
    // one. What remains belongs to the context and its cairo context; takeImage() compares against
    // it to notice an outside holder.
    if (context)
        context->m_ownSurfaceReferences = cairo_surface_get_reference_count(surface.get()) - 1;
    return context;
}

// Loads the caller's buffer into cairo's surface if the buffer is the newer side. It has to run
// before drawing: otherwise the drawing would land on old pixels, and the next syncToData() would
// write over what the caller had put in the buffer.
void CGContext::prepareDraw()
{
    if (!m_converted || !m_dataAhead)
        return;
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards.
    // Without the second it may go on using content it had cached.
    cairo_surface_flush(m_backend->surface.get());
    auto* dst = cairo_image_surface_get_data(m_backend->surface.get());
    size_t stride = size_t(cairo_image_surface_get_stride(m_backend->surface.get()));
    const auto* src = static_cast<const uint8_t*>(m_data);
    for (size_t y = 0; y < m_height; ++y)
        qv::rowToBGRA(src + y * m_bytesPerRow, dst + y * stride, m_width, m_format);
    cairo_surface_mark_dirty(m_backend->surface.get());
    m_dataAhead = false;
}

// Brings m_data up to date with what cairo has drawn. If cairo draws in that buffer itself a flush
// is enough; otherwise the rows are converted back to the caller's format.
void CGContext::syncToData()
{
    if (!m_converted) {
        cairo_surface_flush(m_backend->surface.get());
        return;
    }
    // Nothing has been drawn since the last exchange. Converting now would overwrite changes the
    // caller may have made to the buffer.
    if (m_dataAhead)
        return;
    cairo_surface_flush(m_backend->surface.get());
    const auto* src = cairo_image_surface_get_data(m_backend->surface.get());
    size_t stride = size_t(cairo_image_surface_get_stride(m_backend->surface.get()));
    auto* dst = static_cast<uint8_t*>(m_data);
    for (size_t y = 0; y < m_height; ++y)
        qv::rowFromBGRA(src + y * stride, dst + y * m_bytesPerRow, m_width, m_format);
    // The caller may now change the buffer; the next drawing reads it back.
    m_dataAhead = true;
}

// Takes the bytes by value so that a caller can move them in. They must be laid out like this
// context's rows, m_bytesPerRow apart, because the description is filled from the context. An
// allocation failure is left to the callers, which both catch it.
CGImageRef CGContext::imageOfPixels(std::vector<uint8_t> bytes) const
{
    CGImage::Description d;
    d.width = m_width;
    d.height = m_height;
    d.bitsPerComponent = 8;
    d.bitsPerPixel = 8 * qv::bytesPerPixel(m_format);
    d.bytesPerRow = m_bytesPerRow;
    d.colorSpace = m_space;
    d.bitmapInfo = m_bitmapInfo;
    return CGImage::create(std::move(d), std::make_shared<const CGDataProvider>(std::move(bytes)));
}

// Gives the same picture as makeImage(), but moves the pixels out where the context has its own.
// That ends the context's use: m_pixelsTaken makes canDraw() false, and later requests for an
// image return null, even if building this one failed.
CGImageRef CGContext::takeImage()
{
    if (m_drawingFailed || m_pixelsTaken || cairo_status(m_backend->cr.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_surface_t* surface = m_backend->surface.get();
    // Null for a context that did not come from createWithOwnPixels(); such a context falls back
    // to a copy.
    auto* pixels = static_cast<OwnPixels*>(cairo_surface_get_user_data(surface, &ownPixelsKey));
    // Held by the context and its cairo context alone: no one else can draw into the pixels once they are taken.
    if (!pixels || pixels->bytes.empty() || cairo_surface_get_reference_count(surface) > m_ownSurfaceReferences)
        return makeImage();
    cairo_surface_flush(surface);
    CGImageRef image;
    try {
        image = imageOfPixels(std::move(pixels->bytes));
    } catch (const std::bad_alloc&) {
        // The pixels are gone with the failed image: the surface must not reach them either.
        image = nullptr;
    }
    // A finished surface refuses every later drawing, through this context or cairo directly.
    cairo_surface_finish(surface);
    // The old pointer led into the vector that has been moved away.
    m_data = nullptr;
    m_pixelsTaken = true;
    return image;
}

// Returns a snapshot: the bytes are copied, so later drawing does not show in the image. If a
// drawing has failed, the answer is null rather than an incomplete picture.
CGImageRef CGContext::makeImage()
{
    if (m_drawingFailed || m_pixelsTaken || cairo_status(m_backend->cr.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    syncToData();
    try {
        // Copied in bands on the worker pool: a full-size picture is tens of megabytes.
        const size_t size = m_bytesPerRow * m_height;
        std::vector<uint8_t> bytes = qv::prefaultedZeroBytes(size);
        const auto* source = static_cast<const uint8_t*>(m_data);
        // Dividing with rounding up covers a partial last band: 2.5 MiB makes 3 bands, and the
        // third copies the remaining 0.5 MiB. Bands do not overlap, so they can be copied in
        // parallel without a lock.
        constexpr size_t kBand = size_t(1) << 20;
        qv::parallelFor(0, int64_t((size + kBand - 1) / kBand), 1, [&](int64_t band) {
            const size_t from = size_t(band) * kBand;
            std::memcpy(bytes.data() + from, source + from, std::min(kBand, size - from));
        });
        return imageOfPixels(std::move(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Pushes cairo's stack and m_states together, so that matrix, clip and line style come back along
// with colours, alpha, blend mode and mask. The current path is on neither stack and carries on
// through a save and a restore.
void CGContext::saveGState()
{
    cairo_save(m_backend->cr.get());
    m_states.push_back(m_states.back());
}

void CGContext::restoreGState()
{
    // An unbalanced restore would put cairo into a permanent error state.
    if (m_states.size() <= 1)
        return;
    // Popping also brings back the earlier clip mask and leaves a degenerate state that was
    // entered after the save.
    m_states.pop_back();
    cairo_restore(m_backend->cr.get());
}

// Degenerate matrices and taken pixels make drawing a silent no-op. composite() separately records
// a cairo error as a failed drawing.
bool CGContext::canDraw() const
{
    return !m_pixelsTaken && !state().degenerate && cairo_status(m_backend->cr.get()) == CAIRO_STATUS_SUCCESS;
}

// Puts t in front of the current matrix, so it applies to points before the transforms already in
// place. The product is worked out and checked before cairo sees it, because cairo_transform()
// with a singular matrix would leave the cairo context in error for good.
void CGContext::concatCTM(const CGAffineTransform& t)
{
    if (state().degenerate)
        return;
    CGAffineTransform next = CGAffineTransformConcat(t, fromCairo([&] {
        cairo_matrix_t m;
        cairo_get_matrix(m_backend->cr.get(), &m);
        return m;
    }()));
    // The product is tested too because it can collapse by itself: two scales by 1e-100 have a
    // determinant of 1e-200 each, but together 1e-400, which underflows to 0. From here on cairo
    // keeps its last usable matrix, and drawing is skipped until restoreGState() leaves this
    // state.
    if (!isInvertible(t) || !isInvertible(next)) {
        state().degenerate = true;
        cairo_new_path(m_backend->cr.get());
        return;
    }
    auto m = toCairo(t);
    cairo_transform(m_backend->cr.get(), &m);
}

// A fresh bitmap context reports the identity, because its own flip and the one added here cancel
// out. A surface context 200 pixels high at scale 2 starts with a = 2, d = -2 and ty = 200.
CGAffineTransform CGContext::ctm() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_backend->cr.get(), &m);
    // cairo's matrix maps to y-down pixels; the device's CTM maps to y-up device space.
    return CGAffineTransformConcat(fromCairo(m), CGAffineTransformMake(1, 0, 0, -1, 0, CGFloat(m_height)));
}

// Runs drawOp once pending pixels are loaded and if the state permits drawing, so drawOp may not
// run at all. Work that has to happen regardless, such as dropping the current path, belongs
// outside it.
void CGContext::composite(const std::function<void()>& drawOp)
{
    prepareDraw();
    // Cairo errors last for the life of the cairo context, so one found here means that this
    // drawing is lost and the picture is incomplete.
    if (cairo_status(m_backend->cr.get()) != CAIRO_STATUS_SUCCESS)
        m_drawingFailed = true;
    if (!canDraw())
        return;
    cairo_t* cr = m_backend->cr.get();
    if (!state().clipMask) {
        drawOp();
        return;
    }
    // Draw into a copy of the destination, then blend the copy back through the mask coverage.
    cairo_push_group(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // The copy is made in device pixels, hence the identity matrix. SOURCE carries the destination
    // over with its alpha instead of blending it, so drawOp finds the same backdrop as it would
    // without a mask.
    cairo_set_source_surface(cr, m_backend->surface.get(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    drawOp();
    cairo_pop_group_to_source(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // With SOURCE cairo mixes old and new by coverage: 1 takes the copy, 0 keeps the destination,
    // and 0.25 gives a quarter of the copy and three quarters of the old pixel. OVER would lay
    // translucent destination pixels on top of themselves.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_mask_surface(cr, state().clipMask->surface.get(), 0, 0);
    cairo_restore(cr);
}

// Returns the alpha that the caller still has to apply. A plain colour absorbs the state's alpha
// and returns 1; an image pattern has no place for it, so the state's alpha is handed back.
// keepAlive must outlive the drawing, because destroying it finishes the surface that the source
// reads from.
double CGContext::setColorSource(const CGColorRef& color, std::unique_ptr<qv::ImageSurface>& keepAlive)
{
    cairo_t* cr = m_backend->cr.get();
    if (color && color->isPattern()) {
        keepAlive = std::make_unique<qv::ImageSurface>(*color->patternImage());
        if (!keepAlive->ok()) {
            // The transparent source replaces whatever was set before, so the caller does not draw
            // with a leftover colour while the context is marked as failed.
            m_drawingFailed = true;
            cairo_set_source_rgba(cr, 0, 0, 0, 0);
            return 0;
        }
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(keepAlive->get());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, filterFor(state().interpolation, true));
        cairo_matrix_t m;
        // Pattern matrices map user space to image pixels. At scale 2 the user point (10, 5) reads
        // pixel (20, 10), so an image 40 pixels wide repeats every 20 units.
        cairo_matrix_init_scale(&m, color->patternScale(), color->patternScale());
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        // The cairo context holds its own reference since cairo_set_source().
        cairo_pattern_destroy(pattern);
        return state().alpha;
    }
    // These values stand if the colour is null, which therefore draws as opaque black.
    CGFloat rgba[4] = { 0, 0, 0, 1 };
    if (color)
        color->getRGBA(rgba);
    // A colour alpha of 0.5 under a state alpha of 0.5 gives 0.25.
    cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], std::clamp(rgba[3], 0.0, 1.0) * state().alpha);
    return 1;
}

// Uses up the current path whether or not something gets drawn, on the early return as well. The
// path is taken out first and added again inside the drawing, because cairo_save() does not cover
// it and composite() may skip the drawing.
void CGContext::fillCurrentPath(bool evenOdd)
{
    cairo_t* cr = m_backend->cr.get();
    if (!canDraw()) {
        cairo_new_path(cr);
        return;
    }
    std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)> path(cairo_copy_path(cr), cairo_path_destroy);
    cairo_new_path(cr);
    composite([&] {
        std::unique_ptr<qv::ImageSurface> keep;
        cairo_save(cr);
        cairo_append_path(cr, path.get());
        cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cr, state().shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        auto op = qv::cairoOperator(state().blendMode);
        cairo_set_operator(cr, op);
        double alpha = setColorSource(state().fillColor, keep);
        // Clipping to the path and then painting keeps the operator inside the shape. It is also
        // the way to apply a pattern's alpha, since cairo_fill() takes none. A plain colour with a
        // bounded operator needs neither and is filled directly.
        if (isUnbounded(op) || alpha < 1) {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, alpha);
        } else {
            cairo_fill(cr);
        }
        cairo_restore(cr);
    });
}

// Takes the path out and uses it up in the same way as fillCurrentPath(). Line width, caps, joins
// and dashes come from cairo's own state.
void CGContext::strokeCurrentPath()
{
    cairo_t* cr = m_backend->cr.get();
    if (!canDraw()) {
        cairo_new_path(cr);
        return;
    }
    std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)> path(cairo_copy_path(cr), cairo_path_destroy);
    cairo_new_path(cr);
    composite([&] {
        std::unique_ptr<qv::ImageSurface> keep;
        cairo_save(cr);
        cairo_append_path(cr, path.get());
        cairo_set_antialias(cr, state().shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr, qv::cairoOperator(state().blendMode));
        double alpha = setColorSource(state().strokeColor, keep);
        // cairo_stroke() takes no alpha, so the stroke goes into a group and the group is painted
        // with alpha. The group saves and restores cairo's state, so OVER holds inside it and the
        // blend mode set above is back in force for the final paint.
        if (alpha < 1) {
            cairo_push_group(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_stroke(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        } else {
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    });
}

// A shortcut that copies rows with memcpy where cairo's result would be the same. False means that
// nothing was changed and the general route must draw the image; true means that it is dealt with,
// even if no part of it lies on the surface.
bool CGContext::copyImagePixels(const CGImage& image, const CGAffineTransform& imageToUser)
{
    const State& s = state();
    // These conditions rule out what a plain copy cannot do: masking, alpha, other blend modes and
    // format conversion. The surface must be ARGB32 so that its pixels have the image's layout.
    if (image.isMask() || image.mask() || s.clipMask || s.alpha != 1 || m_converted
        || (s.blendMode != CGBlendMode::Normal && s.blendMode != CGBlendMode::Copy)
        || cairo_image_surface_get_format(m_backend->surface.get()) != CAIRO_FORMAT_ARGB32)
        return false;
    // Image pixels to device pixels: nothing but a move by whole pixels.
    cairo_matrix_t userToDevice;
    cairo_get_matrix(m_backend->cr.get(), &userToDevice);
    // In a bitmap 100 high, a 10 by 10 image drawn in the rectangle (20, 30, 10, 10) comes with d
    // = -1 and ty = 40. The context's flip turns that into d = 1 and ty = 60, so image row 0
    // belongs on pixel row 60 and the copy is possible.
    const CGAffineTransform toDevice = CGAffineTransformConcat(imageToUser, fromCairo(userToDevice));
    const double tx = std::round(toDevice.tx), ty = std::round(toDevice.ty);
    if (toDevice.a != 1 || toDevice.b != 0 || toDevice.c != 0 || toDevice.d != 1 || tx != toDevice.tx
        || ty != toDevice.ty)
        return false;
    // The context's own clip must leave the whole surface.
    const int surfaceWidth = cairo_image_surface_get_width(m_backend->surface.get());
    const int surfaceHeight = cairo_image_surface_get_height(m_backend->surface.get());
    {
        std::unique_ptr<cairo_rectangle_list_t, decltype(&cairo_rectangle_list_destroy)> clips(
            cairo_copy_clip_rectangle_list(m_backend->cr.get()), cairo_rectangle_list_destroy);
        // Cairo reports an error status for a clip that cannot be listed as rectangles, no
        // rectangles for an empty clip and several for a split one. In these cases the general
        // route takes over.
        if (!clips || clips->status != CAIRO_STATUS_SUCCESS || clips->num_rectangles != 1)
            return false;
        const cairo_rectangle_t& clip = clips->rectangles[0];
        double x0 = clip.x, y0 = clip.y, x1 = clip.x + clip.width, y1 = clip.y + clip.height;
        // The clip rectangle is given in user space. A flip can swap its corners on the way to
        // device space, hence the min and max below.
        cairo_user_to_device(m_backend->cr.get(), &x0, &y0);
        cairo_user_to_device(m_backend->cr.get(), &x1, &y1);
        if (std::min(x0, x1) > 0 || std::min(y0, y1) > 0 || std::max(x0, x1) < surfaceWidth
            || std::max(y0, y1) < surfaceHeight)
            return false;
    }
    // Without pixels the copy declines, and the general route then records the failure.
    auto pixels = image.premultipliedBGRA();
    if (!pixels)
        return false;
    const size_t width = image.width(), height = image.height(), rowBytes = width * 4;
    // Over a transparent or any other destination, an opaque picture composites to itself; a translucent one is
    // left to cairo unless it replaces what is there.
    if (s.blendMode == CGBlendMode::Normal) {
        std::atomic<bool> translucent { false };
        qv::parallelFor(0, int64_t(height), 256, [&](int64_t lo, int64_t hi) {
            for (auto y = size_t(lo); y < size_t(hi) && !translucent.load(std::memory_order_relaxed); ++y) {
                const uint8_t* row = pixels->data() + y * rowBytes;
                // ANDing the alpha bytes together leaves 255 if they are all 255; a single 254 is
                // enough to leave 254. The row loop stops early once another band has found a
                // translucent row.
                unsigned all = 255;
                for (size_t x = 0; x < width; ++x)
                    all &= row[x * 4 + 3];
                if (all != 255)
                    translucent = true;
            }
        });
        if (translucent)
            return false;
    }
    const int64_t left = int64_t(tx), top = int64_t(ty);
    // Cuts the image to the surface. An image 10 wide at left = -3 on a surface 5 wide gives x0 =
    // 0 and x1 = 5, so 5 pixels are copied, starting at image column 3.
    const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + int64_t(width), surfaceWidth);
    const int64_t y0 = std::max<int64_t>(top, 0), y1 = std::min<int64_t>(top + int64_t(height), surfaceHeight);
    if (x0 >= x1 || y0 >= y1)
        return true;
    cairo_surface_flush(m_backend->surface.get());
    uint8_t* destination = cairo_image_surface_get_data(m_backend->surface.get());
    const auto stride = size_t(cairo_image_surface_get_stride(m_backend->surface.get()));
    qv::parallelFor(y0, y1, 64, [&](int64_t lo, int64_t hi) {
        for (int64_t y = lo; y < hi; ++y)
            std::memcpy(destination + size_t(y) * stride + size_t(x0) * 4,
                pixels->data() + size_t(y - top) * rowBytes + size_t(x0 - left) * 4, size_t(x1 - x0) * 4);
    });
    // The pixels were changed without cairo's knowledge, so it has to be told which area to read
    // afresh.
    cairo_surface_mark_dirty_rectangle(m_backend->surface.get(), int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    return true;
}

// imageToUser maps image pixels, counted from the first row in memory, to user space. Image masks,
// images with a mask and plain images take three separate routes below, sharing the clip, the
// filter choice and the inverse matrix. A transform that cannot be inverted draws nothing and is
// not recorded as a failure.
void CGContext::drawImageMapped(const CGImage& image, const CGAffineTransform& imageToUser)
{
    if (!isInvertible(imageToUser))
        return;
    prepareDraw();
    // The copy goes round composite(), so canDraw() has to be asked here.
    if (canDraw() && copyImagePixels(image, imageToUser))
        return;
    cairo_t* cr = m_backend->cr.get();
    composite([&] {
        // Cairo's pattern matrix leads from user space to pattern pixels, the opposite way to
        // imageToUser.
        auto toPixels = toCairo(CGAffineTransformInvert(imageToUser));
        CGFloat w = CGFloat(image.width()), h = CGFloat(image.height());
        cairo_filter_t filter = filterFor(state().interpolation, image.shouldInterpolate());
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_set_antialias(cr, state().shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        // Clipping to the image's rectangle keeps every operator bounded to it, and lets the pattern pad its
        // edges instead of fading them into transparency.
        addQuad(cr, imageToUser, w, h);
        cairo_clip(cr);
        if (image.isMask()) {
            // An image mask paints the fill colour where it lets through.
            std::unique_ptr<qv::ImageSurface> keep;
            double alpha = setColorSource(state().fillColor, keep);
            auto coverage = image.coverage();
            if (!coverage) {
                m_drawingFailed = true;
                cairo_restore(cr);
                return;
            }
            qv::CairoPtr<cairo_surface_t> maskSurface(
                cairo_image_surface_create_for_data(const_cast<uint8_t*>(coverage->data()), CAIRO_FORMAT_A8,
                    int(image.width()), int(image.height()), int(image.coverageStride())));
            qv::CairoPtr<cairo_pattern_t> mask(cairo_pattern_create_for_surface(maskSurface.get()));
            cairo_pattern_set_matrix(mask.get(), &toPixels);
            cairo_pattern_set_filter(mask.get(), filter);
            cairo_pattern_set_extend(mask.get(), CAIRO_EXTEND_PAD);
            // The fill colour, still the current source, goes through the coverage into a group.
            // Alpha and blend mode then act once on the finished shape.
            cairo_push_group(cr);
            cairo_mask(cr, mask.get());
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, qv::cairoOperator(state().blendMode));
            cairo_paint_with_alpha(cr, alpha);
            cairo_restore(cr);
            // Cuts the surface off from the coverage bytes before `coverage` gives up its hold on
            // them.
            cairo_surface_finish(maskSurface.get());
            return;
        }
        qv::ImageSurface surface(image);
        const auto& maskImage = image.mask();
        auto maskCoverage = maskImage ? maskImage->coverage() : nullptr;
        // Coverage that cannot be had counts as a failure, because drawing the image unmasked
        // would show parts that were meant to be hidden.
        if (!surface.ok() || (maskImage && !maskCoverage)) {
            m_drawingFailed = true;
            cairo_restore(cr);
            return;
        }
        qv::CairoPtr<cairo_pattern_t> pattern(cairo_pattern_create_for_surface(surface.get()));
        cairo_pattern_set_matrix(pattern.get(), &toPixels);
        cairo_pattern_set_filter(pattern.get(), filter);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        if (maskImage) {
            // The mask stretches over the image's rectangle whatever its own pixel size.
            qv::CairoPtr<cairo_surface_t> maskSurface(
                cairo_image_surface_create_for_data(const_cast<uint8_t*>(maskCoverage->data()), CAIRO_FORMAT_A8,
                    int(maskImage->width()), int(maskImage->height()), int(maskImage->coverageStride())));
            qv::CairoPtr<cairo_pattern_t> mask(cairo_pattern_create_for_surface(maskSurface.get()));
            // Mask pixels are scaled to image pixels first and then follow the image to user
            // space. With an image 200 wide and a mask 50 wide the factor is 4, so mask column 25
            // falls on image column 100.
            auto maskToUser = CGAffineTransformConcat(
                CGAffineTransformMakeScale(w / CGFloat(maskImage->width()), h / CGFloat(maskImage->height())),
                imageToUser);
            auto maskMatrix = toCairo(CGAffineTransformInvert(maskToUser));
            cairo_pattern_set_matrix(mask.get(), &maskMatrix);
            cairo_pattern_set_filter(mask.get(), filterFor(state().interpolation, maskImage->shouldInterpolate()));
            cairo_pattern_set_extend(mask.get(), CAIRO_EXTEND_PAD);
            // Image and mask are joined in a group first, so that the blend mode and the state's
            // alpha apply to the masked picture as a whole.
            cairo_push_group(cr);
            cairo_set_source(cr, pattern.get());
            cairo_mask(cr, mask.get());
            cairo_pop_group_to_source(cr);
            cairo_set_operator(cr, qv::cairoOperator(state().blendMode));
            cairo_paint_with_alpha(cr, state().alpha);
            cairo_restore(cr);
            cairo_surface_finish(maskSurface.get());
            return;
        }
        cairo_set_source(cr, pattern.get());
        cairo_set_operator(cr, qv::cairoOperator(state().blendMode));
        cairo_paint_with_alpha(cr, state().alpha);
        cairo_restore(cr);
    });
}

// rect places one tile, and the repeating pattern continues it in both directions. The paint
// covers the whole clip area, so the extent is limited by the clip and not by rect. Image masks
// are not drawn here.
void CGContext::drawTiledImage(CGRect rect, const CGImage& image)
{
    CGAffineTransform imageToUser = CGAffineTransformMake(rect.size.width / CGFloat(image.width()), 0, 0,
        -rect.size.height / CGFloat(image.height()), rect.origin.x, rect.origin.y + rect.size.height);
    if (!isInvertible(imageToUser) || image.isMask())
        return;
    cairo_t* cr = m_backend->cr.get();
    composite([&] {
        qv::ImageSurface surface(image);
        if (!surface.ok()) {
            m_drawingFailed = true;
            return;
        }
        qv::CairoPtr<cairo_pattern_t> pattern(cairo_pattern_create_for_surface(surface.get()));
        // A tile as large as rect comes from the scale in imageToUser. Inverted, it tells cairo
        // which image pixel to read for a user-space point, with REPEAT wrapping points outside
        // the image.
        auto m = toCairo(CGAffineTransformInvert(imageToUser));
        cairo_pattern_set_matrix(pattern.get(), &m);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern.get(), filterFor(state().interpolation, image.shouldInterpolate()));
        cairo_save(cr);
        cairo_set_source(cr, pattern.get());
        cairo_set_operator(cr, qv::cairoOperator(state().blendMode));
        cairo_paint_with_alpha(cr, state().alpha);
        cairo_restore(cr);
    });
}

// The common last step of linear and radial gradients: it sets how the pattern continues past its
// ends and paints it over the clip area with the state's blend mode and alpha. The caller keeps
// ownership of the pattern.
void qv::CairoContext::drawGradient(CGContext& context, cairo_pattern_t* pattern, CGGradientDrawingOptions options,
    CGPoint start, CGPoint end, bool linear)
{
    bool before = options & kCGGradientDrawsBeforeStartLocation, after = options & kCGGradientDrawsAfterEndLocation;
    // Cairo extends a gradient at both ends or at neither. A request for one end therefore also
    // gets PAD, and for a linear gradient the unwanted side is clipped off below.
    cairo_pattern_set_extend(pattern, before || after ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_t* cr = context.m_backend->cr.get();
    context.composite([&] {
        cairo_save(cr);
        cairo_new_path(cr);
        if (linear && before != after) {
            // Only one side extends: clip away the half-plane beyond the other end.
            CGFloat dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
            // With both points in the same place there is no direction to cut along, and dividing
            // by the length would give NaN.
            if (len > 0) {
                dx /= len, dy /= len;
                double x0, y0, x1, y1;
                cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
                // Long enough to reach past the clip area from either point: the clip's diagonal
                // plus the distances from its corner to both points, and 1 so that it is not zero.
                CGFloat big = std::hypot(x1 - x0, y1 - y0) + std::hypot(x0 - start.x, y0 - start.y)
                    + std::hypot(x0 - end.x, y0 - end.y) + 1;
                // With start (0, 0), end (10, 0) and the after side wanted, the edge is the start
                // and sx is 1, so the quad runs from x = 0 to x = big and drops what lies before
                // the start. With the before side wanted, the edge is the end and the quad runs
                // the other way.
                CGPoint edge = before ? end : start;
                CGFloat sx = before ? -1 : 1; // direction toward the kept side
                CGPoint a { edge.x - dy * big, edge.y + dx * big }, b { edge.x + dy * big, edge.y - dx * big };
                cairo_move_to(cr, a.x, a.y);
                cairo_line_to(cr, b.x, b.y);
                cairo_line_to(cr, b.x + sx * dx * big, b.y + sx * dy * big);
                cairo_line_to(cr, a.x + sx * dx * big, a.y + sx * dy * big);
                cairo_close_path(cr);
                cairo_clip(cr);
            }
        }
        cairo_set_source(cr, pattern);
        cairo_set_operator(cr, qv::cairoOperator(context.state().blendMode));
        cairo_paint_with_alpha(cr, context.state().alpha);
        cairo_restore(cr);
    });
}

// Renders the mask into a coverage surface of the bitmap's size and stores it in the state, where
// composite() applies it to later drawings. This is needed because a cairo clip is made from paths
// and cannot take its coverage from an image.
void CGContext::clipToMask(CGRect rect, const CGImage& mask)
{
    CGAffineTransform imageToUser = CGAffineTransformMake(rect.size.width / CGFloat(mask.width()), 0, 0,
        -rect.size.height / CGFloat(mask.height()), rect.origin.x, rect.origin.y + rect.size.height);
    cairo_t* cr = m_backend->cr.get();
    if (!isInvertible(imageToUser)) {
        // Nothing can show through an empty mask.
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, 0, 0);
        cairo_clip(cr);
        return;
    }
    prepareDraw();
    // A new A8 surface starts with zero coverage, so what lies outside the mask's rectangle stays
    // hidden.
    qv::CairoPtr<cairo_surface_t> coverage(cairo_image_surface_create(CAIRO_FORMAT_A8, int(m_width), int(m_height)));
    auto maskBytes = mask.coverage();
    if (!maskBytes || cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS) {
        // Nothing drawn from now on would be what was asked for.
        m_drawingFailed = true;
        return;
    }
    {
        qv::CairoPtr<cairo_t> mc(cairo_create(coverage.get()));
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        // The same matrix as the main context, so the mask falls where an image drawn in the same
        // rectangle would.
        cairo_set_matrix(mc.get(), &m);
        qv::CairoPtr<cairo_surface_t> maskSurface(
            cairo_image_surface_create_for_data(const_cast<uint8_t*>(maskBytes->data()), CAIRO_FORMAT_A8,
                int(mask.width()), int(mask.height()), int(mask.coverageStride())));
        qv::CairoPtr<cairo_pattern_t> pattern(cairo_pattern_create_for_surface(maskSurface.get()));
        auto toPixels = toCairo(CGAffineTransformInvert(imageToUser));
        cairo_pattern_set_matrix(pattern.get(), &toPixels);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern.get(), filterFor(state().interpolation, mask.shouldInterpolate()));
        addQuad(mc.get(), imageToUser, CGFloat(mask.width()), CGFloat(mask.height()));
        cairo_clip(mc.get());
        cairo_set_source(mc.get(), pattern.get());
        cairo_paint(mc.get());
        // A mask already in force is multiplied in: coverage 0.5 on coverage 0.5 leaves 0.25. Both
        // surfaces are in device pixels, so the matrix and the quad's clip are taken off first.
        if (state().clipMask) {
            cairo_reset_clip(mc.get());
            cairo_identity_matrix(mc.get());
            cairo_set_operator(mc.get(), CAIRO_OPERATOR_DEST_IN);
            cairo_set_source_surface(mc.get(), state().clipMask->surface.get(), 0, 0);
            cairo_paint(mc.get());
        }
        cairo_surface_finish(maskSurface.get());
    }
    // A new object replaces the pointer instead of changing the old mask, because saved states may
    // share that one and bring it back in restoreGState().
    state().clipMask = std::make_shared<const ClipMask>(ClipMask { std::move(coverage) });
    cairo_new_path(cr);
    // The outline is clipped in cairo as well, which limits the area that later drawings have to
    // touch and shows in CGContextGetClipBoundingBox().
    addQuad(cr, imageToUser, CGFloat(mask.width()), CGFloat(mask.height()));
    cairo_clip(cr);
}

// MARK: The device's C interface

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
    const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo)
{
    return CGContext::createBitmap(data, width, height, bitsPerComponent, bytesPerRow, space, bitmapInfo);
}

// Brings the drawing into the buffer before the pointer goes out. With a converted format the
// buffer counts as newer from then on, so what the caller writes is picked up by the next drawing.
// Later drawing needs another call here or to CGContextFlush() before it shows in the buffer.
void* CGBitmapContextGetData(const CGContextRef& c)
{
    if (!c)
        return nullptr;
    c->syncToData();
    return c->data();
}

size_t CGBitmapContextGetWidth(const CGContextRef& c) { return c ? c->pixelWidth() : 0; }
size_t CGBitmapContextGetHeight(const CGContextRef& c) { return c ? c->pixelHeight() : 0; }
size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c) { return c ? c->bytesPerRow() : 0; }
size_t CGBitmapContextGetBitsPerComponent(const CGContextRef& c) { return c ? 8 : 0; }
size_t CGBitmapContextGetBitsPerPixel(const CGContextRef& c) { return c ? 8 * qv::bytesPerPixel(c->pixelFormat()) : 0; }
CGBitmapInfo CGBitmapContextGetBitmapInfo(const CGContextRef& c) { return c ? c->bitmapInfo() : 0; }
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(const CGContextRef& c)
{
    return c ? static_cast<CGImageAlphaInfo>(c->bitmapInfo() & kCGBitmapAlphaInfoMask) : CGImageAlphaInfo::None;
}
CGColorSpaceRef CGBitmapContextGetColorSpace(const CGContextRef& c) { return c ? c->colorSpace() : nullptr; }
CGImageRef CGBitmapContextCreateImage(const CGContextRef& c) { return c ? c->makeImage() : nullptr; }

void CGContextSaveGState(const CGContextRef& c)
{
    if (c)
        c->saveGState();
}

void CGContextRestoreGState(const CGContextRef& c)
{
    if (c)
        c->restoreGState();
}

// For a converted context this is the point at which drawing reaches the caller's buffer.
void CGContextFlush(const CGContextRef& c)
{
    if (c)
        c->syncToData();
}

void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty)
{
    if (c)
        c->concatCTM(CGAffineTransformMakeTranslation(tx, ty));
}

void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy)
{
    if (c)
        c->concatCTM(CGAffineTransformMakeScale(sx, sy));
}

void CGContextRotateCTM(const CGContextRef& c, CGFloat angle)
{
    if (c)
        c->concatCTM(CGAffineTransformMakeRotation(angle));
}

void CGContextConcatCTM(const CGContextRef& c, const CGAffineTransform& transform)
{
    if (c)
        c->concatCTM(transform);
}

// The identity for a null context makes the point and rectangle conversions below return their
// input unchanged.
CGAffineTransform CGContextGetCTM(const CGContextRef& c) { return c ? c->ctm() : CGAffineTransformIdentity; }

CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(const CGContextRef& c) { return CGContextGetCTM(c); }

CGPoint CGContextConvertPointToDeviceSpace(const CGContextRef& c, CGPoint p)
{
    return CGPointApplyAffineTransform(p, CGContextGetCTM(c));
}

CGPoint CGContextConvertPointToUserSpace(const CGContextRef& c, CGPoint p)
{
    return CGPointApplyAffineTransform(p, CGAffineTransformInvert(CGContextGetCTM(c)));
}

// Under a rotation the result is the upright box around the turned rectangle, so converting it
// back does not give the original.
CGRect CGContextConvertRectToDeviceSpace(const CGContextRef& c, CGRect r)
{
    return CGRectApplyAffineTransform(r, CGContextGetCTM(c));
}

// A null colour leaves the current one in place, as in the stroke version below.
void CGContextSetFillColorWithColor(const CGContextRef& c, const CGColorRef& color)
{
    if (c && color)
        c->state().fillColor = color;
}

void CGContextSetStrokeColorWithColor(const CGContextRef& c, const CGColorRef& color)
{
    if (c && color)
        c->state().strokeColor = color;
}

void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (c)
        c->state().fillColor = CGColorCreateGenericRGB(r, g, b, a);
}

void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (c)
        c->state().strokeColor = CGColorCreateGenericRGB(r, g, b, a);
}

void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat gray, CGFloat a)
{
    if (c)
        c->state().fillColor = CGColorCreateGenericGray(gray, a);
}

void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat gray, CGFloat a)
{
    if (c)
        c->state().strokeColor = CGColorCreateGenericGray(gray, a);
}

void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha)
{
    // std::clamp() passes NaN through, and later drawings would then hand it to cairo.
    if (c && !std::isnan(alpha))
        c->state().alpha = std::clamp(alpha, 0.0, 1.0);
}

void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode)
{
    if (c)
        c->state().blendMode = mode;
}

// Kept by cairo and not in m_states, as are cap, join, miter limit and dash, so cairo_save() and
// cairo_restore() look after it. The width is in user units; a negative one becomes 0 and a
// non-finite one is ignored.
void CGContextSetLineWidth(const CGContextRef& c, CGFloat width)
{
    if (c && std::isfinite(width))
        cairo_set_line_width(qv::CairoContext::cairo(*c), std::max(0.0, width));
}

void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap)
{
    if (!c)
        return;
    cairo_set_line_cap(qv::CairoContext::cairo(*c),
        cap == CGLineCap::Round        ? CAIRO_LINE_CAP_ROUND
            : cap == CGLineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                       : CAIRO_LINE_CAP_BUTT);
}

void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join)
{
    if (!c)
        return;
    cairo_set_line_join(qv::CairoContext::cairo(*c),
        join == CGLineJoin::Round       ? CAIRO_LINE_JOIN_ROUND
            : join == CGLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                        : CAIRO_LINE_JOIN_MITER);
}

void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit)
{
    // The limit is a ratio of miter length to line width, which cannot fall below 1, so smaller
    // values are raised to it.
    if (c && std::isfinite(limit))
        cairo_set_miter_limit(qv::CairoContext::cairo(*c), std::max(1.0, limit));
}

void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const CGFloat* lengths, size_t count)
{
    if (!c)
        return;
    std::vector<double> dashes;
    bool valid = lengths && count > 0 && std::isfinite(phase);
    double total = 0;
    // The loop stops at the first bad length. The list {4, 2} is kept as 4 units on and 2 off,
    // while {0, 0} adds up to 0 and is emptied below, which cairo takes as a solid line.
    for (size_t i = 0; valid && i < count; ++i) {
        valid = std::isfinite(lengths[i]) && lengths[i] >= 0;
        total += lengths[i];
        dashes.push_back(lengths[i]);
    }
    // A pattern cairo would refuse (all zero, negative) means a solid line, not a broken context.
    if (!valid || total <= 0)
        dashes.clear();
    cairo_set_dash(qv::CairoContext::cairo(*c), dashes.data(), int(dashes.size()), dashes.empty() ? 0 : phase);
}

void CGContextSetShouldAntialias(const CGContextRef& c, bool antialias)
{
    if (c)
        c->state().shouldAntialias = antialias;
}

void CGContextSetAllowsAntialiasing(const CGContextRef& c, bool allows)
{
    if (c && !allows)
        c->state().shouldAntialias = false;
}

void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality quality)
{
    if (c)
        c->state().interpolation = quality;
}

CGInterpolationQuality CGContextGetInterpolationQuality(const CGContextRef& c)
{
    return c ? c->state().interpolation : CGInterpolationQuality::Default;
}

void CGContextSetShadow(const CGContextRef& c, CGSize offset, CGFloat blur)
{
    CGContextSetShadowWithColor(c, offset, blur, CGColorCreateGenericRGB(0, 0, 0, 1.0 / 3.0));
}

void CGContextSetShadowWithColor(const CGContextRef& c, CGSize offset, CGFloat blur, const CGColorRef& color)
{
    if (!c)
        return;
    c->state().shadowOffset = offset;
    c->state().shadowBlur = std::max(0.0, blur);
    c->state().shadowColor = color;
}

void CGContextBeginPath(const CGContextRef& c)
{
    if (c)
        cairo_new_path(qv::CairoContext::cairo(*c));
}

// A call with a non-finite coordinate is dropped before it can reach cairo's path. The other path
// functions do the same.
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y)
{
    if (c && finite(x, y))
        cairo_move_to(qv::CairoContext::cairo(*c), x, y);
}

// Without a current point cairo treats the line as a move, so the point becomes the start of a
// subpath.
void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y)
{
    if (c && finite(x, y))
        cairo_line_to(qv::CairoContext::cairo(*c), x, y);
}

void CGContextAddCurveToPoint(
    const CGContextRef& c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y)
{
    if (c && finite(cp1x, cp1y) && finite(cp2x, cp2y) && finite(x, y))
        cairo_curve_to(qv::CairoContext::cairo(*c), cp1x, cp1y, cp2x, cp2y, x, y);
}

void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y)
{
    if (!c || !finite(cpx, cpy) || !finite(x, y))
        return;
    CGPath path;
    double x0 = cpx, y0 = cpy;
    if (cairo_has_current_point(qv::CairoContext::cairo(*c)))
        cairo_get_current_point(qv::CairoContext::cairo(*c), &x0, &y0);
    cairo_move_to(qv::CairoContext::cairo(*c), x0, y0);
    path.moveTo({ x0, y0 });
    path.quadTo({ cpx, cpy }, { x, y });
    qv::appendPathToCairo(qv::CairoContext::cairo(*c), path);
}

namespace {

// Builds an arc with CGPath's geometry, continuing from cairo's current point (in user space).
template<class F> void appendFromCurrentPoint(const CGContextRef& c, F&& build)
{
    cairo_t* cr = qv::CairoContext::cairo(*c);
    CGPath path;
    // Without a current point the path gets no seed, so there is nothing to skip at the end and
    // what `build` adds first is passed on too.
    bool continues = cairo_has_current_point(cr);
    if (continues) {
        double x, y;
        cairo_get_current_point(cr, &x, &y);
        path.moveTo({ x, y });
    }
    build(path);
    // The leading move only seeds the geometry: re-emitting it would split the current subpath in two.
    qv::appendPathToCairo(cr, path, continues ? 1 : 0);
}

} // namespace

void CGContextAddArc(
    const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise)
{
    if (!c || !finite(x, y) || !finite(radius, startAngle) || !std::isfinite(endAngle))
        return;
    appendFromCurrentPoint(c, [&](CGPath& p) { p.arc({ x, y }, radius, startAngle, endAngle, clockwise); });
}

void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius)
{
    if (!c || !finite(x1, y1) || !finite(x2, y2) || !std::isfinite(radius))
        return;
    appendFromCurrentPoint(c, [&](CGPath& p) { p.arcToPoint({ x1, y1 }, { x2, y2 }, radius); });
}

void CGContextAddRect(const CGContextRef& c, CGRect rect)
{
    if (!c || CGRectIsNull(rect) || !finite(rect.origin.x, rect.origin.y) || !finite(rect.size.width, rect.size.height))
        return;
    CGPath path;
    path.addRect(rect);
    qv::appendPathToCairo(qv::CairoContext::cairo(*c), path);
}

// A null array adds nothing, and a rectangle that is turned away does not stop those after it.
void CGContextAddRects(const CGContextRef& c, const CGRect* rects, size_t count)
{
    for (size_t i = 0; rects && i < count; ++i)
        CGContextAddRect(c, rects[i]);
}

// Starts a new subpath at the first point. Points are checked one at a time, so a non-finite one
// in the middle is left out and its neighbours are joined directly.
void CGContextAddLines(const CGContextRef& c, const CGPoint* points, size_t count)
{
    if (!c || !points || count == 0)
        return;
    CGContextMoveToPoint(c, points[0].x, points[0].y);
    for (size_t i = 1; i < count; ++i)
        CGContextAddLineToPoint(c, points[i].x, points[i].y);
}

void CGContextAddEllipseInRect(const CGContextRef& c, CGRect rect)
{
    if (!c || CGRectIsNull(rect) || !finite(rect.origin.x, rect.origin.y) || !finite(rect.size.width, rect.size.height))
        return;
    CGPath path;
    path.addEllipse(rect);
    qv::appendPathToCairo(qv::CairoContext::cairo(*c), path);
}

void CGContextAddPath(const CGContextRef& c, const CGPathRef& path)
{
    if (c && path)
        qv::appendPathToCairo(qv::CairoContext::cairo(*c), *path);
}

void CGContextClosePath(const CGContextRef& c)
{
    if (c)
        cairo_close_path(qv::CairoContext::cairo(*c));
}

// The result is not null even for a null context or a cairo error, when it is empty, so the
// functions below dereference it without a test. Coordinates are in user space under the present
// matrix: after a change of matrix the same path comes back with different numbers.
CGPathRef CGContextCopyPath(const CGContextRef& c)
{
    auto path = std::make_shared<CGPath>();
    if (!c)
        return path;
    std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)> cp(
        cairo_copy_path(qv::CairoContext::cairo(*c)), cairo_path_destroy);
    if (!cp || cp->status != CAIRO_STATUS_SUCCESS)
        return path;
    // An element is a header followed by its points, and header.length counts both: 2 for a move
    // or a line, 4 for a curve and 1 for a close. Stepping by it lands on the next header, and
    // d[1] is the first point.
    for (int i = 0; i < cp->num_data; i += cp->data[i].header.length) {
        const cairo_path_data_t* d = &cp->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            path->moveTo({ d[1].point.x, d[1].point.y });
            break;
        case CAIRO_PATH_LINE_TO:
            path->lineTo({ d[1].point.x, d[1].point.y });
            break;
        case CAIRO_PATH_CURVE_TO:
            path->curveTo(
                { d[1].point.x, d[1].point.y }, { d[2].point.x, d[2].point.y }, { d[3].point.x, d[3].point.y });
            break;
        case CAIRO_PATH_CLOSE_PATH:
            path->close();
            break;
        }
    }
    return path;
}

bool CGContextIsPathEmpty(const CGContextRef& c) { return !c || CGContextCopyPath(c)->isEmpty(); }

// The origin is also the answer when there is no current point, so it does not prove that there is
// one.
CGPoint CGContextGetPathCurrentPoint(const CGContextRef& c)
{
    if (!c || !cairo_has_current_point(qv::CairoContext::cairo(*c)))
        return CGPointZero;
    double x, y;
    cairo_get_current_point(qv::CairoContext::cairo(*c), &x, &y);
    return { x, y };
}

CGRect CGContextGetPathBoundingBox(const CGContextRef& c)
{
    if (!c)
        return CGRectNull;
    return CGContextCopyPath(c)->pathBoundingBox();
}

void CGContextFillPath(const CGContextRef& c)
{
    if (c)
        c->fillCurrentPath(false);
}

void CGContextEOFillPath(const CGContextRef& c)
{
    if (c)
        c->fillCurrentPath(true);
}

void CGContextStrokePath(const CGContextRef& c)
{
    if (c)
        c->strokeCurrentPath();
}

void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode)
{
    if (!c)
        return;
    if (mode == CGPathDrawingMode::Stroke) {
        c->strokeCurrentPath();
        return;
    }
    // Filling uses up the path, so a copy is taken first and put back for the stroke. The stroke
    // comes second and so lies over the edge of the fill.
    auto path = CGContextCopyPath(c);
    c->fillCurrentPath(mode == CGPathDrawingMode::EOFill || mode == CGPathDrawingMode::EOFillStroke);
    if (mode == CGPathDrawingMode::FillStroke || mode == CGPathDrawingMode::EOFillStroke) {
        qv::appendPathToCairo(qv::CairoContext::cairo(*c), *path);
        c->strokeCurrentPath();
    }
}

// Replaces the path that was being built. If the rectangle is turned away the path stays empty and
// nothing is filled.
void CGContextFillRect(const CGContextRef& c, CGRect rect)
{
    if (!c)
        return;
    cairo_new_path(qv::CairoContext::cairo(*c));
    CGContextAddRect(c, rect);
    c->fillCurrentPath(false);
}

// The rectangles are filled as one path, so where they overlap a translucent colour is laid down
// once and does not get darker.
void CGContextFillRects(const CGContextRef& c, const CGRect* rects, size_t count)
{
    if (!c)
        return;
    cairo_new_path(qv::CairoContext::cairo(*c));
    CGContextAddRects(c, rects, count);
    c->fillCurrentPath(false);
}

void CGContextStrokeRect(const CGContextRef& c, CGRect rect)
{
    if (!c)
        return;
    cairo_new_path(qv::CairoContext::cairo(*c));
    CGContextAddRect(c, rect);
    c->strokeCurrentPath();
}

// The save and restore keep the width from reaching later strokes. A non-finite width is ignored,
// and the current one is used.
void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width)
{
    if (!c)
        return;
    c->saveGState();
    CGContextSetLineWidth(c, width);
    CGContextStrokeRect(c, rect);
    c->restoreGState();
}

// Erases what is inside rect, still subject to the clip. Alpha is raised to 1 because with a
// pattern as fill colour the state's alpha goes to cairo_paint_with_alpha(), and a lower value
// would erase only partly. The restore brings back both settings.
void CGContextClearRect(const CGContextRef& c, CGRect rect)
{
    if (!c)
        return;
    c->saveGState();
    c->state().blendMode = CGBlendMode::Clear;
    c->state().alpha = 1;
    CGContextFillRect(c, rect);
    c->restoreGState();
}

void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect)
{
    if (!c)
        return;
    cairo_new_path(qv::CairoContext::cairo(*c));
    CGContextAddEllipseInRect(c, rect);
    c->fillCurrentPath(false);
}

void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect)
{
    if (!c)
        return;
    cairo_new_path(qv::CairoContext::cairo(*c));
    CGContextAddEllipseInRect(c, rect);
    c->strokeCurrentPath();
}

void CGContextStrokeLineSegments(const CGContextRef& c, const CGPoint* points, size_t count)
{
    if (!c || !points)
        return;
    cairo_new_path(qv::CairoContext::cairo(*c));
    // Points are taken in pairs and an odd one at the end is left out, so 5 points give 2
    // segments. The form i + 1 < count also works for a count of 0, where count - 1 would wrap
    // round.
    for (size_t i = 0; i + 1 < count; i += 2) {
        CGContextMoveToPoint(c, points[i].x, points[i].y);
        CGContextAddLineToPoint(c, points[i + 1].x, points[i + 1].y);
    }
    c->strokeCurrentPath();
}

// Narrows the clip to its overlap with the path and empties the path. The clip widens again
// through restoreGState(). The fill rule is set explicitly because cairo_clip() reads it from
// cairo's state.
void CGContextClip(const CGContextRef& c)
{
    if (!c)
        return;
    cairo_set_fill_rule(qv::CairoContext::cairo(*c), CAIRO_FILL_RULE_WINDING);
    cairo_clip(qv::CairoContext::cairo(*c));
}

void CGContextEOClip(const CGContextRef& c)
{
    if (!c)
        return;
    cairo_set_fill_rule(qv::CairoContext::cairo(*c), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(qv::CairoContext::cairo(*c));
    // The rule would stay in cairo's state after the clip, so it is put back to winding for
    // whoever uses the cairo context next.
    cairo_set_fill_rule(qv::CairoContext::cairo(*c), CAIRO_FILL_RULE_WINDING);
}

// If the rectangle is turned away the path stays empty. Clipping to an empty path shuts out later
// drawing until the state is restored.
void CGContextClipToRect(const CGContextRef& c, CGRect rect)
{
    if (!c)
        return;
    cairo_new_path(qv::CairoContext::cairo(*c));
    CGContextAddRect(c, rect);
    CGContextClip(c);
}

// The rectangles go into one path and are clipped in a single step, so separate ones can stay
// visible together. Clipping to them one after another would leave just their common part.
void CGContextClipToRects(const CGContextRef& c, const CGRect* rects, size_t count)
{
    if (!c)
        return;
    cairo_new_path(qv::CairoContext::cairo(*c));
    CGContextAddRects(c, rects, count);
    CGContextClip(c);
}

void CGContextClipToMask(const CGContextRef& c, CGRect rect, const CGImageRef& mask)
{
    if (c && mask)
        c->clipToMask(rect, *mask);
}

// The box is in user space, so it changes with the matrix although the clip stays put, and under a
// rotation it can be larger than the clip itself.
CGRect CGContextGetClipBoundingBox(const CGContextRef& c)
{
    if (!c)
        return CGRectNull;
    double x0, y0, x1, y1;
    cairo_clip_extents(qv::CairoContext::cairo(*c), &x0, &y0, &x1, &y1);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Stretches the whole image over rect. For a 200 by 100 image in (10, 20, 100, 50) the transform
// is a = 0.5, d = -0.5, tx = 10, ty = 70: pixel (0, 0) goes to (10, 70) and the far corner (200,
// 100) to (110, 20).
void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image)
{
    if (!c || !image || CGRectIsNull(rect))
        return;
    // Row 0 at the rectangle's max y.
    c->drawImageMapped(*image,
        CGAffineTransformMake(rect.size.width / CGFloat(image->width()), 0, 0,
            -rect.size.height / CGFloat(image->height()), rect.origin.x, rect.origin.y + rect.size.height));
}

void CGContextDrawTiledImage(const CGContextRef& c, CGRect rect, const CGImageRef& image)
{
    if (c && image && !CGRectIsNull(rect))
        c->drawTiledImage(rect, *image);
}

namespace {

void addStops(cairo_pattern_t* pattern, const CGGradient& gradient)
{
    // The order of the stops matters: where two share a location, cairo keeps them in the order
    // they were added, which decides the sides of a hard edge.
    for (const auto& s : gradient.stops())
        cairo_pattern_add_color_stop_rgba(pattern, s.location, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
}

} // namespace

// The points are in user space and cairo reads the pattern there when it paints, so the gradient
// follows the current transform. The pattern is released on return, after drawGradient() has
// finished with it.
void CGContextDrawLinearGradient(const CGContextRef& c, const CGGradientRef& gradient, CGPoint startPoint,
    CGPoint endPoint, CGGradientDrawingOptions options)
{
    if (!c || !gradient || !finite(startPoint.x, startPoint.y) || !finite(endPoint.x, endPoint.y))
        return;
    qv::CairoPtr<cairo_pattern_t> pattern(
        cairo_pattern_create_linear(startPoint.x, startPoint.y, endPoint.x, endPoint.y));
    addStops(pattern.get(), *gradient);
    qv::CairoContext::drawGradient(*c, pattern.get(), options, startPoint, endPoint, true);
}

void CGContextDrawRadialGradient(const CGContextRef& c, const CGGradientRef& gradient, CGPoint startCenter,
    CGFloat startRadius, CGPoint endCenter, CGFloat endRadius, CGGradientDrawingOptions options)
{
    if (!c || !gradient || !finite(startCenter.x, startCenter.y) || !finite(endCenter.x, endCenter.y)
        || !finite(startRadius, endRadius))
        return;
    // Negative radii become 0.
    qv::CairoPtr<cairo_pattern_t> pattern(cairo_pattern_create_radial(
        startCenter.x, startCenter.y, std::max(0.0, startRadius), endCenter.x, endCenter.y, std::max(0.0, endRadius)));
    addStops(pattern.get(), *gradient);
    // The last argument keeps drawGradient() from cutting along a straight edge between the two
    // centres, which would not fit circles.
    qv::CairoContext::drawGradient(*c, pattern.get(), options, startCenter, endCenter, false);
}
