#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGColor.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGGradient.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/CGPath.h"

#include <functional>
#include <memory>
#include <vector>

enum class CGBlendMode {
    Normal,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    XOR,
    PlusDarker,
    PlusLighter,
};

enum class CGLineCap { Butt, Round, Square };
enum class CGLineJoin { Miter, Round, Bevel };
enum class CGPathDrawingMode { Fill, EOFill, Stroke, FillStroke, EOFillStroke };

namespace qv {
class ImageSurface;
struct CairoContext;
} // namespace qv

// A drawing destination on Cairo. Device space is the device's: y up, origin at the bottom left of the bitmap, one
// unit per pixel; CGContextGetCTM answers user -> device in those terms. Cairo's own matrix adds the flip to its
// y-down pixel space, so the platform code that draws with Cairo directly works in the same user space as the CG
// calls.
// A context belongs to one thread at a time; different contexts may draw on different threads at once.
class CGContext {
public:
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    // A bitmap context (CGBitmapContextCreate). Supported layouts: premultiplied BGRA (alpha first, 32-bit little),
    // BGRX (skip first, 32-bit little), premultiplied RGBA, RGBX (skip last) and 8-bit device grey. Other layouts
    // draw through a BGRA surface and are written back on CGBitmapContextGetData / CGBitmapContextCreateImage.
    // `data` may be null (the context owns its pixels, zeroed); otherwise the caller's buffer must outlive the
    // context and holds the initial pixels.
    static std::shared_ptr<CGContext> createBitmap(void* data, size_t width, size_t height, size_t bitsPerComponent,
        size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo);
    size_t pixelWidth() const { return m_width; }
    size_t pixelHeight() const { return m_height; }
    // Pixels per point of a UIKit-style context (1 for bitmap contexts).
    CGFloat scale() const { return m_scale; }
    bool isBitmapContext() const { return m_isBitmap; }

    struct ClipMask;
    // Gstate beyond what cairo keeps (cairo's save/restore carries matrix, clip, line style, path operator).
    struct State {
        CGColorRef fillColor;
        CGColorRef strokeColor;
        CGFloat alpha { 1 };
        CGBlendMode blendMode { CGBlendMode::Normal };
        CGInterpolationQuality interpolation { CGInterpolationQuality::Default };
        bool shouldAntialias { true };
        CGSize shadowOffset;
        CGFloat shadowBlur { 0 };
        CGColorRef shadowColor;
        // A singular CTM draws nothing until restored.
        bool degenerate { false };
        // Coverage of CGContextClipToMask, A8 in the surface's pixels; shared between saved states.
        std::shared_ptr<const ClipMask> clipMask;
    };
    State& state() { return m_states.back(); }
    const State& state() const { return m_states.back(); }

    void saveGState();
    void restoreGState();

    // Draws `image` (with its mask, if any) so that image pixel (u, v) lands at `imageToUser` (u, v) in user
    // space, with the gstate's alpha, blend mode, clip and interpolation.
    void drawImageMapped(const CGImage& image, const CGAffineTransform& imageToUser);
    // Fills or strokes cairo's current path with the gstate's colour (or pattern), alpha, blend mode and shadow;
    // the path is consumed.
    void fillCurrentPath(bool evenOdd);
    void strokeCurrentPath();

    // Writes the drawing back into the caller's buffer of a non-native layout; a no-op for native layouts.
    void syncToData();
    void* data() const { return m_data; }
    size_t bytesPerRow() const { return m_bytesPerRow; }
    qv::PixelFormat pixelFormat() const { return m_format; }
    CGColorSpaceRef colorSpace() const { return m_space; }
    CGBitmapInfo bitmapInfo() const { return m_bitmapInfo; }
    // An image of the current pixels in the context's own layout; nullptr once a drawing failed or the pixels went
    // to an image.
    CGImageRef makeImage();
    // The same image, taking the pixels the context drew into its own buffer instead of copying them when nothing
    // else holds its surface (a copy otherwise). The context then draws nothing more, so the image never changes.
    CGImageRef takeImage();
    // A drawing could not be done (an image or mask surface could not be made, memory ran out): the pixels are
    // not what was drawn, so no image is made from them.
    bool drawingFailed() const { return m_drawingFailed; }

    // Applies a transform to the CTM (t first, then the current CTM).
    void concatCTM(const CGAffineTransform& t);
    CGAffineTransform ctm() const;
    void clipToMask(CGRect rect, const CGImage& mask);
    void drawTiledImage(CGRect rect, const CGImage& image);
    // Sets the colour (solid or pattern) as cairo's source with the gstate alpha folded in when solid; answers
    // the alpha still to apply when painting (1 for solid colours).
    double setColorSource(const CGColorRef& color, std::unique_ptr<qv::ImageSurface>& keepAlive);

private:
    friend struct qv::CairoContext;
    // The Cairo surface and context, behind the platform's internal header.
    struct Backend;

    CGContext();
    static std::shared_ptr<CGContext> createBitmapUnguarded(void* data, size_t width, size_t height,
        size_t bitsPerComponent, size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo);
    void prepareDraw();
    // An image in the context's layout over `bytes`.
    CGImageRef imageOfPixels(std::vector<uint8_t> bytes) const;
    // Runs a drawing operation through the clip mask, if one is set.
    void composite(const std::function<void()>& drawOp);
    bool canDraw() const;
    // Draws an image that lands on whole device pixels at its own size, unclipped, as a plain copy of its rows on
    // the worker pool (what compositing it would give); false, having drawn nothing, for any other drawing.
    bool copyImagePixels(const CGImage& image, const CGAffineTransform& imageToUser);

    std::unique_ptr<Backend> m_backend;
    std::vector<State> m_states { State {} };
    std::vector<uint8_t> m_ownedData;
    void* m_data { nullptr };
    size_t m_width { 0 };
    size_t m_height { 0 };
    size_t m_bytesPerRow { 0 };
    CGFloat m_scale { 1 };
    bool m_isBitmap { false };
    // A non-native layout: the buffer is converted into the surface when drawing starts and back when read.
    bool m_converted { false };
    bool m_dataAhead { false };
    bool m_drawingFailed { false };
    bool m_pixelsTaken { false };
    // How many references the context itself holds on a surface over its own pixels; 0 for other surfaces.
    unsigned m_ownSurfaceReferences { 0 };
    qv::PixelFormat m_format { qv::PixelFormat::BGRA };
    CGColorSpaceRef m_space;
    CGBitmapInfo m_bitmapInfo { 0 };
};

using CGContextRef = std::shared_ptr<CGContext>;

// Bitmap contexts. Nullptr when the size gives no pixels, is over the image budget, the layout is unsupported,
// bytesPerRow is too small (0 picks the minimum) or the pixels cannot be allocated. CGBitmapContextCreateImage
// answers nullptr once a drawing into the context failed.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
    const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo);
inline CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
    size_t bytesPerRow, const CGColorSpaceRef& space, CGImageAlphaInfo alphaInfo)
{
    return CGBitmapContextCreate(
        data, width, height, bitsPerComponent, bytesPerRow, space, CGBitmapInfoFromAlpha(alphaInfo));
}
void* CGBitmapContextGetData(const CGContextRef& c);
size_t CGBitmapContextGetWidth(const CGContextRef& c);
size_t CGBitmapContextGetHeight(const CGContextRef& c);
size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c);
size_t CGBitmapContextGetBitsPerComponent(const CGContextRef& c);
size_t CGBitmapContextGetBitsPerPixel(const CGContextRef& c);
CGBitmapInfo CGBitmapContextGetBitmapInfo(const CGContextRef& c);
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(const CGContextRef& c);
CGColorSpaceRef CGBitmapContextGetColorSpace(const CGContextRef& c);
CGImageRef CGBitmapContextCreateImage(const CGContextRef& c);

// Every call below does nothing (or answers a zero value) for a null context.
void CGContextSaveGState(const CGContextRef& c);
void CGContextRestoreGState(const CGContextRef& c);
void CGContextFlush(const CGContextRef& c);

void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(const CGContextRef& c, CGFloat angle);
void CGContextConcatCTM(const CGContextRef& c, const CGAffineTransform& transform);
CGAffineTransform CGContextGetCTM(const CGContextRef& c);
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(const CGContextRef& c);
CGPoint CGContextConvertPointToDeviceSpace(const CGContextRef& c, CGPoint p);
CGPoint CGContextConvertPointToUserSpace(const CGContextRef& c, CGPoint p);
CGRect CGContextConvertRectToDeviceSpace(const CGContextRef& c, CGRect r);

void CGContextSetFillColorWithColor(const CGContextRef& c, const CGColorRef& color);
void CGContextSetStrokeColorWithColor(const CGContextRef& c, const CGColorRef& color);
void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat gray, CGFloat a);
void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat gray, CGFloat a);
void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha);
void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode);
void CGContextSetLineWidth(const CGContextRef& c, CGFloat width);
void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap);
void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join);
void CGContextSetMiterLimit(const CGContextRef& c, CGFloat limit);
void CGContextSetLineDash(const CGContextRef& c, CGFloat phase, const CGFloat* lengths, size_t count);
void CGContextSetShouldAntialias(const CGContextRef& c, bool antialias);
void CGContextSetAllowsAntialiasing(const CGContextRef& c, bool allows);
void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(const CGContextRef& c);
void CGContextSetShadow(const CGContextRef& c, CGSize offset, CGFloat blur);
void CGContextSetShadowWithColor(const CGContextRef& c, CGSize offset, CGFloat blur, const CGColorRef& color);

// Paths are built in user space and fixed in device space as they are added, as on the device.
void CGContextBeginPath(const CGContextRef& c);
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(
    const CGContextRef& c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);
void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
// `clockwise` sweeps toward decreasing angles (clockwise on a y-up screen).
void CGContextAddArc(
    const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
void CGContextAddRect(const CGContextRef& c, CGRect rect);
void CGContextAddRects(const CGContextRef& c, const CGRect* rects, size_t count);
void CGContextAddLines(const CGContextRef& c, const CGPoint* points, size_t count);
void CGContextAddEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextAddPath(const CGContextRef& c, const CGPathRef& path);
void CGContextClosePath(const CGContextRef& c);
bool CGContextIsPathEmpty(const CGContextRef& c);
CGPoint CGContextGetPathCurrentPoint(const CGContextRef& c);
CGRect CGContextGetPathBoundingBox(const CGContextRef& c);
// The current path in user space.
CGPathRef CGContextCopyPath(const CGContextRef& c);

void CGContextFillPath(const CGContextRef& c);
void CGContextEOFillPath(const CGContextRef& c);
void CGContextStrokePath(const CGContextRef& c);
void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode);
void CGContextFillRect(const CGContextRef& c, CGRect rect);
void CGContextFillRects(const CGContextRef& c, const CGRect* rects, size_t count);
void CGContextStrokeRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width);
// Makes the rectangle transparent (clear), whatever the blend mode.
void CGContextClearRect(const CGContextRef& c, CGRect rect);
void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeLineSegments(const CGContextRef& c, const CGPoint* points, size_t count);

void CGContextClip(const CGContextRef& c);
void CGContextEOClip(const CGContextRef& c);
void CGContextClipToRect(const CGContextRef& c, CGRect rect);
void CGContextClipToRects(const CGContextRef& c, const CGRect* rects, size_t count);
// Clips to `mask` mapped onto `rect` like CGContextDrawImage: an image mask lets through where its samples are 0
// (black); a grey image lets through in proportion to its value (white shows); an image with alpha by its alpha.
void CGContextClipToMask(const CGContextRef& c, CGRect rect, const CGImageRef& mask);
CGRect CGContextGetClipBoundingBox(const CGContextRef& c);

// Image row 0 lands at the rectangle's max y in user space: upright in a y-up bitmap context, upside down in a
// UIKit context, as on the device. An image that carries a mask is drawn through it; an image mask itself is
// painted with the fill colour where it lets through.
void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image);
// Tiles the image from the rectangle's origin over the clip.
void CGContextDrawTiledImage(const CGContextRef& c, CGRect rect, const CGImageRef& image);

void CGContextDrawLinearGradient(const CGContextRef& c, const CGGradientRef& gradient, CGPoint startPoint,
    CGPoint endPoint, CGGradientDrawingOptions options);
void CGContextDrawRadialGradient(const CGContextRef& c, const CGGradientRef& gradient, CGPoint startCenter,
    CGFloat startRadius, CGPoint endCenter, CGFloat endRadius, CGGradientDrawingOptions options);
