/*
 * Draws a tree of layers with cairo. renderLayer applies a layer's placement and passes on to
 * renderLayerContent, which paints shadow, own content, sublayers and border in that order and
 * recurses through renderLayer. renderLayerInContext enters at the content step, so the top
 * layer's own transform plays no part. Colours and images become cairo sources whose pixels belong
 * to a PixelSurface, which must outlive the painting call. Cairo's state is saved and restored
 * around each layer, so clips and transforms do not leak to siblings.
 */
#include "platform/uikit/LayerRenderer.h"

#include "platform/graphics/UIColor.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/internal/CairoLayers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// An image's pixels as a cairo surface; the pixels stay alive with the returned holder.
struct PixelSurface {
    CairoPtr<cairo_surface_t> surface;
    std::shared_ptr<const std::vector<uint8_t>> pixels;
};

// Callers test `surface`, not `pixels`: it stays null for an empty image, a buffer shorter than
// width * height * 4 bytes, or a cairo error.
PixelSurface surfaceForImage(const CGImage& image)
{
    PixelSurface result;
    int width = int(image.width()), height = int(image.height());
    if (width <= 0 || height <= 0)
        return result;
    result.pixels = image.premultipliedBGRA();
    if (!result.pixels || result.pixels->size() < size_t(width) * size_t(height) * 4)
        return result;
    // Cairo uses this buffer in place without copying it. The const_cast holds because the surface
    // serves purely as a source and is not drawn into.
    result.surface.reset(cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(result.pixels->data()), CAIRO_FORMAT_ARGB32, width, height, width * 4));
    if (cairo_surface_status(result.surface.get()) != CAIRO_STATUS_SUCCESS)
        result.surface.reset();
    return result;
}

// Appends to the current path instead of replacing it, which lets the border put two outlines into
// one fill. The radius is cut to half the shorter side, so 15 on a 100 by 20 rectangle becomes 10.
void roundedRectPath(cairo_t* cr, CGRect r, CGFloat radius)
{
    radius = std::min({ radius, r.size.width / 2, r.size.height / 2 });
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    // Without a new subpath, cairo would draw a line from the current point to the start of the
    // first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Sets the colour as cairo's source; false when there is nothing to paint.
bool setSourceColor(cairo_t* cr, const std::shared_ptr<UIColor>& color, PixelSurface& holder, double alpha = 1)
{
    if (!color || !color->CGColor())
        return false;
    const auto& cg = color->CGColor();
    if (cg->isPattern()) {
        if (!cg->patternImage())
            return false;
        // Cairo's pattern keeps the surface alive but not the pixel buffer behind it, so the
        // caller must hold `holder` until its fill is done.
        holder = surfaceForImage(*cg->patternImage());
        if (!holder.surface)
            return false;
        CairoPtr<cairo_pattern_t> pattern(cairo_pattern_create_for_surface(holder.surface.get()));
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        double scale = cg->patternScale() > 0 ? cg->patternScale() : 1;
        // A pattern matrix maps user space to pattern space, so a scale of 2 makes a 20 pixel tile
        // repeat every 10 points.
        cairo_matrix_init_scale(&m, scale, scale);
        cairo_pattern_set_matrix(pattern.get(), &m);
        cairo_set_source(cr, pattern.get());
        return true;
    }
    CGFloat rgba[4];
    cg->getRGBA(rgba);
    if (rgba[3] * alpha <= 0)
        return false;
    cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3] * alpha);
    return true;
}

// Where contents of the given size (points) land inside the bounds under the gravity.
CGRect gravityRect(CAContentsGravity gravity, CGSize content, CGRect bounds)
{
    CGFloat bw = bounds.size.width, bh = bounds.size.height, cw = content.width, ch = content.height;
    CGFloat x = bounds.origin.x, y = bounds.origin.y;
    switch (gravity) {
    case CAContentsGravity::Resize:
        return bounds;
    case CAContentsGravity::ResizeAspect:
    case CAContentsGravity::ResizeAspectFill: {
        // Content without a size has no aspect ratio, and the divisions below would be by zero.
        if (cw <= 0 || ch <= 0)
            return bounds;
        CGFloat sx = bw / cw, sy = bh / ch;
        // Content of 100 by 50 in bounds of 100 by 100 gives factors 1 and 2. Fitting takes 1 and
        // lands at y 25 with height 50; filling takes 2 and lands at x -50 with width 200.
        CGFloat s = gravity == CAContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        CGFloat w = cw * s, h = ch * s;
        return CGRectMake(x + (bw - w) / 2, y + (bh - h) / 2, w, h);
    }
    default:
        break;
    }
    // The remaining gravities keep the content's size. Wider content gives offsets before the left
    // edge: 140 in 100 puts midX at -20 and right at -40 from the bounds' origin.
    CGFloat left = x, right = x + bw - cw, midX = x + (bw - cw) / 2;
    CGFloat top = y, bottom = y + bh - ch, midY = y + (bh - ch) / 2;
    switch (gravity) {
    case CAContentsGravity::Center:
        return CGRectMake(midX, midY, cw, ch);
    case CAContentsGravity::Top:
        return CGRectMake(midX, top, cw, ch);
    case CAContentsGravity::Bottom:
        return CGRectMake(midX, bottom, cw, ch);
    case CAContentsGravity::Left:
        return CGRectMake(left, midY, cw, ch);
    case CAContentsGravity::Right:
        return CGRectMake(right, midY, cw, ch);
    case CAContentsGravity::TopLeft:
        return CGRectMake(left, top, cw, ch);
    case CAContentsGravity::TopRight:
        return CGRectMake(right, top, cw, ch);
    case CAContentsGravity::BottomLeft:
        return CGRectMake(left, bottom, cw, ch);
    case CAContentsGravity::BottomRight:
        return CGRectMake(right, bottom, cw, ch);
    default:
        return bounds;
    }
}

// `width` x `height` of the surface's pixels fill `dest`; a reduced copy passes its source's size over its factor.
void paintSurface(cairo_t* cr, cairo_surface_t* surface, double width, double height, CGRect dest,
    cairo_filter_t filter = CAIRO_FILTER_GOOD)
{
    if (width <= 0 || height <= 0 || dest.size.width <= 0 || dest.size.height <= 0)
        return;
    cairo_save(cr);
    // The clip bounds the painting, since a padded source would otherwise spread its edge pixels
    // over the whole target. It has to be set before the translate and scale, while `dest` is
    // still in the caller's coordinates.
    cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
    cairo_clip(cr);
    cairo_translate(cr, dest.origin.x, dest.origin.y);
    cairo_scale(cr, dest.size.width / width, dest.size.height / height);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Pad so that scaled edges do not fade into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
    cairo_restore(cr);
}

// How much smaller than itself a picture may be made before it is painted into `dest` under the current transform:
// the largest power of two that still leaves at least a pixel of it for every device pixel (cairo's own filter
// then shrinks it by less than two), or 1 when it is drawn at half its size or larger.
unsigned reductionFactor(cairo_t* cr, const CGImage& image, CGRect dest)
{
    // Both sides of `dest` go through the transform as vectors, so their device lengths are right
    // under rotation too. An 800 by 600 picture on 100 by 100 device pixels gives ratios 8 and 6;
    // the smaller is used so that neither direction loses too much detail.
    double wx = dest.size.width, wy = 0, hx = 0, hy = dest.size.height;
    cairo_user_to_device_distance(cr, &wx, &wy);
    cairo_user_to_device_distance(cr, &hx, &hy);
    const double across = std::hypot(wx, wy), down = std::hypot(hx, hy);
    // Written as a negated comparison so that NaN is caught along with zero.
    if (!(across > 0) || !(down > 0))
        return 1;
    return CGImage::reductionFactor(std::min(double(image.width()) / across, double(image.height()) / down));
}

// Paints a picture much larger than its place on screen from its reduced copy, made once per picture; false when
// it is not much larger or the copy cannot be made.
bool paintReduced(cairo_t* cr, const CGImage& image, CGRect dest)
{
    const unsigned factor = reductionFactor(cr, image, dest);
    if (factor < 2)
        return false;
    auto reduced = image.reducedBGRA(factor);
    if (!reduced)
        return false;
    // `reduced` owns the pixels and stays in scope until the painting is done. A source 101 pixels
    // wide reduced by 4 is passed as 25.25, not as the copy's whole pixel count, so the picture
    // keeps its exact scale.
    CairoPtr<cairo_surface_t> surface(cairo_image_surface_create_for_data(const_cast<uint8_t*>(reduced->pixels.data()),
        CAIRO_FORMAT_ARGB32, int(reduced->width), int(reduced->height), int(reduced->width * 4)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    // What is left to shrink is less than half: interpolating between the averaged pixels is enough.
    paintSurface(cr, surface.get(), double(image.width()) / factor, double(image.height()) / factor, dest,
        CAIRO_FILTER_BILINEAR);
    return true;
}

bool toCairoMatrix(const CGAffineTransform& t, cairo_matrix_t& m)
{
    // A matrix without an inverse would put the cairo context into an error state and stop all
    // later drawing, so such a layer is skipped. A scale of (0, 1) has determinant 0, and one of
    // 1e-7 both ways has 1e-14; neither would show anything.
    double det = t.a * t.d - t.b * t.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(t.tx) || !std::isfinite(t.ty))
        return false;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return true;
}

} // namespace

void renderLayer(const CALayer& layer, cairo_t* cr)
{
    // Below 1/512 even full white comes to less than half a step of an 8-bit channel, so the whole
    // subtree is skipped.
    if (layer.isHidden() || layer.opacity() < 1.0f / 512)
        return;
    cairo_matrix_t m;
    if (!toCairoMatrix(layer.transformToSuperlayer(), m))
        return;
    cairo_save(cr);
    cairo_transform(cr, &m);
    renderLayerContent(layer, cr);
    cairo_restore(cr);
}

void renderLayerContent(const CALayer& layer, cairo_t* cr)
{
    // Checked again because renderLayerInContext comes here directly.
    if (layer.isHidden())
        return;
    // A translucent layer is drawn opaque into a group and faded once as a whole. Fading its parts
    // separately would let the background show through the sublayers.
    bool group = layer.opacity() < 1;
    cairo_save(cr);
    if (group)
        cairo_push_group(cr);
    CGRect bounds = layer.bounds();
    CGFloat radius = layer.cornerRadius();

    // The shadow is a hard-edged copy of the bounds' rounded outline, drawn just for layers with a
    // background colour. It comes before the clip below, so masksToBounds does not cut it off.
    if (layer.shadowOpacity() > 0 && layer.shadowColor() && layer.backgroundColor()) {
        PixelSurface holder;
        if (setSourceColor(cr, layer.shadowColor(), holder, layer.shadowOpacity())) {
            roundedRectPath(cr, CGRectOffset(bounds, layer.shadowOffset().width, layer.shadowOffset().height), radius);
            cairo_fill(cr);
        }
    }

    // This inner save limits the mask to own content and sublayers; it is undone before the
    // border.
    cairo_save(cr);
    if (layer.masksToBounds()) {
        roundedRectPath(cr, bounds, radius);
        cairo_clip(cr);
    }
    layer.renderOwnContent(LayerCanvas { cr });
    if (!layer.sublayers().empty()) {
        std::vector<const CALayer*> order;
        for (auto& sublayer : layer.sublayers())
            order.push_back(sublayer.get());
        // Pointers are sorted, so the layer's own list stays untouched. The sort must be stable:
        // sublayers with equal zPosition keep their list order, later ones on top.
        std::stable_sort(order.begin(), order.end(),
            [](const CALayer* a, const CALayer* b) { return a->zPosition() < b->zPosition(); });
        for (auto* sublayer : order)
            renderLayer(*sublayer, cr);
    }
    cairo_restore(cr);

    // The border lies inside the bounds, over the content and the sublayers.
    CGFloat width = std::min({ layer.borderWidth(), bounds.size.width / 2, bounds.size.height / 2 });
    if (width > 0) {
        PixelSurface holder;
        if (setSourceColor(cr, layer.borderColor() ? layer.borderColor() : UIColor::blackColor(), holder)) {
            // Even-odd filling of an outer and an inner outline leaves the ring between them. For
            // width 2 and radius 5 the inner radius is 3, which keeps the ring equally thick round
            // the corners. A border as wide as half the shorter side fills the whole shape.
            roundedRectPath(cr, bounds, radius);
            roundedRectPath(cr, CGRectInset(bounds, width, width), std::max<CGFloat>(radius - width, 0));
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
        }
    }

    if (group) {
        // Pairs with the push above under the same flag; a return added between the two would
        // leave later drawing inside the group.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, layer.opacity());
    }
    cairo_restore(cr);
}

void renderLayerInContext(const CALayer& snapshot, const CGContextRef& context)
{
    cairo_t* cr = context ? qv::CairoContext::cairo(*context) : nullptr;
    if (!cr)
        return;
    cairo_save(cr);
    const CGRect bounds = snapshot.bounds();
    // Moves the bounds' origin to the context's origin: with bounds starting at y 40, content at y
    // 40 lands at 0.
    cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
    renderLayerContent(snapshot, cr);
    cairo_restore(cr);
}

CGFloat contextScale(const CGContextRef& context)
{
    if (!context)
        return 1;
    const CGFloat stretch = largestStretch(CGContextGetUserSpaceToDeviceSpaceTransform(context));
    // Without a context, or with a collapsed or non-finite transform, the answer is 1, so callers
    // can divide by it.
    return std::isfinite(stretch) && stretch > 0 ? stretch : 1;
}

CGFloat largestStretch(const CGAffineTransform& t)
{
    // sqrt of the largest eigenvalue of M^T M, M = [a c; b d].
    const double p = t.a * t.a + t.b * t.b, q = t.c * t.c + t.d * t.d, r = t.a * t.c + t.b * t.d;
    const double spread = std::sqrt((p - q) * (p - q) + 4 * r * r);
    return CGFloat(std::sqrt(std::max(0.0, (p + q + spread) / 2)));
}

} // namespace qv

// Paints the background, then either the backing store or the contents image; the backing store
// wins when both exist.
void CALayer::renderOwnContent(const qv::LayerCanvas& canvas) const
{
    cairo_t* cr = canvas.cr;
    CGRect bounds = m_bounds;
    {
        qv::PixelSurface holder;
        if (qv::setSourceColor(cr, m_backgroundColor, holder)) {
            qv::roundedRectPath(cr, bounds, m_cornerRadius);
            cairo_fill(cr);
        }
    }
    if (m_backingStore && m_backingStore->surface) {
        int w = cairo_image_surface_get_width(m_backingStore->surface.get());
        int h = cairo_image_surface_get_height(m_backingStore->surface.get());
        // The size comes from the stored pixels, not from the bounds, so 101 pixels at scale 2
        // cover 50.5 points from the bounds' origin and are not stretched when the bounds change.
        CGRect dest
            = CGRectMake(bounds.origin.x, bounds.origin.y, w / m_backingStore->scale, h / m_backingStore->scale);
        qv::paintSurface(cr, m_backingStore->surface.get(), w, h, dest);
    } else if (m_contents) {
        CGFloat scale = m_contentsScale > 0 ? m_contentsScale : 1;
        // Pixels become points here: 200 pixels at scale 2 are laid out by the gravity as 100.
        CGSize size { m_contents->width() / scale, m_contents->height() / scale };
        CGRect dest = qv::gravityRect(m_contentsGravity, size, bounds);
        // Contents overflow the bounds unless the layer masks to them, as on the device.
        if (qv::paintReduced(cr, *m_contents, dest))
            return;
        // Reached when no reduced copy was painted. If this surface fails as well, the background
        // alone remains.
        auto image = qv::surfaceForImage(*m_contents);
        if (image.surface)
            qv::paintSurface(cr, image.surface.get(), double(m_contents->width()), double(m_contents->height()), dest);
    }
}
