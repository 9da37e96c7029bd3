/*
 * Keeps a tree of layers with their geometry, appearance and drawn content, and produces the
 * copies that are shown on screen. Setters tell the delegate before most animatable changes, so it
 * can add an animation while the old value is still readable. Running animations leave the model
 * fields alone: presentationAt applies them to a copy by key path. makeSnapshot displays pending
 * content, copies the visible tree with animated values, and hands it to the renderer. Parents own
 * their sublayers, while the pointers to superlayer and delegate are raw and must be cleared by
 * hand.
 */
#include "platform/uikit/CALayer.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/runtime/ObjCClass.h"
#include "platform/uikit/AnimationEngine.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/MainThreadOnly.h"
#include "platform/uikit/UIKitScheduler.h"
#include "platform/uikit/internal/CairoLayers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A backing store's largest size: 8192 x 8192 pixels.
constexpr double kMaxBackingStorePixels = 64.0 * 1024 * 1024;

using qv::largestStretch;

} // namespace

// Sublayers can outlive this layer when someone else holds them, so their raw back-pointers are
// cleared before they could dangle.
CALayer::~CALayer()
{
    for (auto& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
}

// Must run before the field is assigned, because the delegate may want the old value as an
// animation's start. Presentation copies stay silent; otherwise applying an animated value could
// set off another animation.
void CALayer::willChangeValue(const std::string& key)
{
    if (m_delegate && !m_isPresentation)
        m_delegate->layerPropertyWillChange(*this, key);
}

void CALayer::setBounds(CGRect bounds)
{
    QV_MAIN_THREAD_ONLY();
    // A null rect becomes zero and negative sizes are flipped before the comparison: {10, 10, -4,
    // 5} is stored as {6, 10, 4, 5}.
    bounds = CGRectIsNull(bounds) ? CGRectZero : CGRectStandardize(bounds);
    if (bounds == m_bounds)
        return;
    willChangeValue("bounds");
    CGSize old = m_bounds.size;
    m_bounds = bounds;
    // A change of origin alone, which is scrolling, asks for neither layout nor redraw. The new
    // bounds are already stored here, so the delegate reads the new size and is handed the old
    // one.
    if (old != bounds.size)
        boundsDidChange(old);
}

void CALayer::boundsDidChange(CGSize oldSize)
{
    if (m_needsDisplayOnBoundsChange)
        setNeedsDisplay();
    setNeedsLayout();
    if (m_delegate && !m_isPresentation)
        m_delegate->layerBoundsSizeDidChange(*this, oldSize);
}

void CALayer::setPosition(CGPoint position)
{
    QV_MAIN_THREAD_ONLY();
    // A NaN or infinite coordinate is dropped and the old position kept, since it would spoil
    // every transform built from it.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || position == m_position)
        return;
    willChangeValue("position");
    m_position = position;
}

void CALayer::setAnchorPoint(CGPoint anchorPoint)
{
    QV_MAIN_THREAD_ONLY();
    if (anchorPoint == m_anchorPoint || !std::isfinite(anchorPoint.x) || !std::isfinite(anchorPoint.y))
        return;
    willChangeValue("anchorPoint");
    m_anchorPoint = anchorPoint;
}

void CALayer::setTransform(const CATransform3D& transform)
{
    QV_MAIN_THREAD_ONLY();
    if (transform == m_transform)
        return;
    willChangeValue("transform");
    m_transform = transform;
}

// Lays the box out around the anchor, applies the transform, then moves it to the position. The
// bounds origin is left out, so scrolling the content does not move the frame.
CGRect CALayer::frame() const
{
    CGSize size = m_bounds.size;
    CGRect local = CGRectMake(-m_anchorPoint.x * size.width, -m_anchorPoint.y * size.height, size.width, size.height);
    auto m = affineTransform();
    m.tx += m_position.x;
    m.ty += m_position.y;
    return CGRectApplyAffineTransform(local, m);
}

void CALayer::setFrame(CGRect frame)
{
    QV_MAIN_THREAD_ONLY();
    if (CGRectIsNull(frame))
        return;
    frame = CGRectStandardize(frame);
    auto m = affineTransform();
    CGSize size = frame.size;
    // Inverts the bounding-box formula. Under a quarter turn a = d = 0 and b = c = 1, so det is -1
    // and a 100 x 50 frame gives w = 50, h = 100. At 45 degrees all four are equal, det is about 0
    // and no single answer exists, so the old size stays; it also stays when a solved side is
    // negative.
    if (!CATransform3DIsIdentity(m_transform)) {
        // Solve |a| w + |c| h = W, |b| w + |d| h = H for the bounds size.
        CGFloat a = std::fabs(m.a), b = std::fabs(m.b), c = std::fabs(m.c), d = std::fabs(m.d);
        CGFloat det = a * d - b * c;
        if (std::fabs(det) > 1e-12) {
            CGFloat w = (frame.size.width * d - c * frame.size.height) / det;
            CGFloat h = (a * frame.size.height - b * frame.size.width) / det;
            size = (w >= 0 && h >= 0) ? CGSizeMake(w, h) : m_bounds.size;
        } else {
            size = m_bounds.size;
        }
    }
    CGRect bounds = m_bounds;
    bounds.size = size;
    setBounds(bounds);
    // Place the anchor so that the transformed box lands on the frame's origin.
    CGRect local = CGRectMake(-m_anchorPoint.x * size.width, -m_anchorPoint.y * size.height, size.width, size.height);
    // The box is measured with the anchor at the origin, so its origin is the offset from anchor
    // to corner. With an identity transform, a centred anchor and size 100 x 50 that is (-50,
    // -25); a frame at (10, 20) then gives position (60, 45).
    CGRect box = CGRectApplyAffineTransform(local, CGAffineTransformMake(m.a, m.b, m.c, m.d, 0, 0));
    setPosition({ frame.origin.x - box.origin.x, frame.origin.y - box.origin.y });
}

void CALayer::setOpacity(float opacity)
{
    QV_MAIN_THREAD_ONLY();
    if (!std::isfinite(opacity))
        return;
    // Clamping comes before the comparison, so setting 1.5 on a fully opaque layer counts as no
    // change and the delegate hears nothing.
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == m_opacity)
        return;
    willChangeValue("opacity");
    m_opacity = opacity;
}

// Changes without telling the delegate, so no implicit animation can start from it. The same holds
// for masksToBounds, the contents setters, and the shadow's color, offset and radius.
void CALayer::setHidden(bool hidden)
{
    QV_MAIN_THREAD_ONLY();
    m_hidden = hidden;
}
void CALayer::setMasksToBounds(bool masks)
{
    QV_MAIN_THREAD_ONLY();
    m_masksToBounds = masks;
}

void CALayer::setCornerRadius(CGFloat radius)
{
    QV_MAIN_THREAD_ONLY();
    if (!std::isfinite(radius) || radius == m_cornerRadius)
        return;
    willChangeValue("cornerRadius");
    m_cornerRadius = std::max<CGFloat>(radius, 0);
}

void CALayer::setBorderWidth(CGFloat width)
{
    QV_MAIN_THREAD_ONLY();
    if (!std::isfinite(width) || width == m_borderWidth)
        return;
    willChangeValue("borderWidth");
    m_borderWidth = std::max<CGFloat>(width, 0);
}

// Colors are not compared with the current one, so setting the same color again still notifies the
// delegate.
void CALayer::setBorderColor(std::shared_ptr<UIColor> color)
{
    QV_MAIN_THREAD_ONLY();
    willChangeValue("borderColor");
    m_borderColor = std::move(color);
}

void CALayer::setBackgroundColor(std::shared_ptr<UIColor> color)
{
    QV_MAIN_THREAD_ONLY();
    willChangeValue("backgroundColor");
    m_backgroundColor = std::move(color);
}

void CALayer::setShadowColor(std::shared_ptr<UIColor> color)
{
    QV_MAIN_THREAD_ONLY();
    m_shadowColor = std::move(color);
}

void CALayer::setShadowOpacity(float opacity)
{
    QV_MAIN_THREAD_ONLY();
    if (!std::isfinite(opacity))
        return;
    willChangeValue("shadowOpacity");
    m_shadowOpacity = std::clamp(opacity, 0.0f, 1.0f);
}

void CALayer::setShadowOffset(CGSize offset)
{
    QV_MAIN_THREAD_ONLY();
    m_shadowOffset = offset;
}
void CALayer::setShadowRadius(CGFloat radius)
{
    QV_MAIN_THREAD_ONLY();
    // A non-finite radius resets the shadow to 0, whereas cornerRadius and borderWidth ignore such
    // a value and keep the old one.
    m_shadowRadius = std::isfinite(radius) ? std::max<CGFloat>(radius, 0) : 0;
}
void CALayer::setContents(CGImageRef image)
{
    QV_MAIN_THREAD_ONLY();
    m_contents = std::move(image);
}
void CALayer::setContentsGravity(CAContentsGravity gravity)
{
    QV_MAIN_THREAD_ONLY();
    m_contentsGravity = gravity;
}

void CALayer::setContentsScale(CGFloat scale)
{
    QV_MAIN_THREAD_ONLY();
    if (!std::isfinite(scale) || scale <= 0 || scale == m_contentsScale)
        return;
    m_contentsScale = scale;
    // Only a layer that already has drawn content needs a new store for the new scale. The old
    // store stays in use until the next display.
    if (m_backingStore)
        setNeedsDisplay();
}

// Tree

void CALayer::adoptSublayer(const std::shared_ptr<CALayer>& layer)
{
    if (layer->m_superlayer)
        layer->m_superlayer->removeSublayer(layer.get());
    layer->m_superlayer = this;
}

// The back-pointer is cleared before the erase, because the vector may hold the last reference and
// erasing would then destroy the layer.
void CALayer::removeSublayer(const CALayer* layer)
{
    QV_MAIN_THREAD_ONLY();
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == layer; });
    if (it == m_sublayers.end())
        return;
    (*it)->m_superlayer = nullptr;
    m_sublayers.erase(it);
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer)
{
    QV_MAIN_THREAD_ONLY();
    insertSublayer(layer, m_sublayers.size());
}

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index)
{
    QV_MAIN_THREAD_ONLY();
    // Null, the layer itself and its ancestors are refused silently. An ancestor as a child would
    // close a loop of owning pointers, and the walks up the tree would not end.
    if (!layer || layer.get() == this)
        return;
    // A layer cannot hold one of its own ancestors.
    for (const CALayer* up = m_superlayer; up; up = up->m_superlayer)
        if (up == layer.get())
            return;
    auto keep = layer;
    adoptSublayer(layer);
    // The index counts positions after the layer has left its old place. Adding A again to [A, B,
    // C] passes 3, adoption leaves two entries, and the clamp to 2 puts A last.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(index), layer);
}

void CALayer::insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const CALayer* sibling)
{
    QV_MAIN_THREAD_ONLY();
    if (!layer)
        return;
    auto keep = layer;
    // Removed first so that the sibling's index is taken from the shortened list. Moving A above B
    // in [A, B, C] leaves [B, C], finds B at 0 and inserts at 1, giving [B, A, C]; with the index
    // taken earlier, A would land after C.
    if (layer->m_superlayer == this)
        removeSublayer(layer.get());
    // An unknown sibling puts the layer on top.
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == sibling; });
    insertSublayer(layer, it == m_sublayers.end() ? m_sublayers.size() : size_t(it - m_sublayers.begin()) + 1);
}

void CALayer::insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer* sibling)
{
    QV_MAIN_THREAD_ONLY();
    if (!layer)
        return;
    auto keep = layer;
    if (layer->m_superlayer == this)
        removeSublayer(layer.get());
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == sibling; });
    // An unknown sibling puts the layer at the very bottom, the opposite end from
    // insertSublayerAbove.
    insertSublayer(layer, it == m_sublayers.end() ? 0 : size_t(it - m_sublayers.begin()));
}

void CALayer::removeFromSuperlayer()
{
    QV_MAIN_THREAD_ONLY();
    // The superlayer may hold the last reference, so this layer can be gone when the call returns;
    // touch no member after it.
    if (m_superlayer)
        m_superlayer->removeSublayer(this);
}

// Drawing and layout

void CALayer::setNeedsDisplay()
{
    QV_MAIN_THREAD_ONLY();
    m_needsDisplay = true;
}

void CALayer::displayIfNeeded()
{
    if (m_needsDisplay)
        display();
}

void CALayer::display()
{
    // Cleared before drawing, so a setNeedsDisplay made while drawing survives for the next pass.
    // A null result also drops the previous store.
    m_needsDisplay = false;
    m_backingStore = drawContent(m_contentsScale);
}

std::shared_ptr<const CALayer::BackingStore> CALayer::drawContent(CGFloat scale)
{
    // Without a delegate the drawing goes ahead, since a subclass may draw by overriding
    // drawInContext.
    if (m_delegate && !m_delegate->drawsLayerContent(*this))
        return nullptr;
    CGSize size = m_bounds.size;
    // Rounds up so that a partly covered last pixel is kept: 10.2 points at scale 3 need 31
    // pixels. The area is multiplied as double because the int product could overflow.
    int width = int(std::ceil(size.width * scale)), height = int(std::ceil(size.height * scale));
    if (width <= 0 || height <= 0 || double(width) * height > kMaxBackingStorePixels)
        return nullptr;
    auto store = std::make_shared<BackingStore>();
    store->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(store->surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Records the size in points before rounding, so it can be slightly smaller than the surface's
    // pixels divided by the scale.
    store->size = size;
    store->scale = scale;
    auto context = qv::CairoContext::createForSurface(store->surface.get(), scale);
    if (context) {
        // Drawing happens in bounds coordinates.
        CGContextTranslateCTM(context, -m_bounds.origin.x, -m_bounds.origin.y);
        // Makes this the current context for drawing code that takes none as an argument; push and
        // pop must stay paired around the call.
        UIGraphicsPushContext(context);
        drawInContext(context);
        UIGraphicsPopContext();
        // Cairo requires a flush before a surface's pixels are read directly.
        cairo_surface_flush(store->surface.get());
    }
    return store;
}

void CALayer::drawInContext(const CGContextRef& context)
{
    if (m_delegate)
        m_delegate->drawLayerInContext(*this, context);
}

void CALayer::setNeedsLayout()
{
    QV_MAIN_THREAD_ONLY();
    m_needsLayout = true;
}

void CALayer::layoutIfNeeded()
{
    QV_MAIN_THREAD_ONLY();
    if (!m_needsLayout)
        return;
    // Cleared before the call, so a layer that asks for layout during its own layout is laid out
    // on the next call rather than looping here. Sublayers are not visited.
    m_needsLayout = false;
    layoutSublayers();
}

void CALayer::layoutSublayers()
{
    if (m_delegate)
        m_delegate->layoutSublayersOfLayer(*this);
}

// Key paths

CAValue CALayer::valueForKeyPath(const std::string& key) const
{
    auto affine = affineTransform();
    if (key == "bounds")
        return m_bounds;
    if (key == "bounds.size")
        return m_bounds.size;
    if (key == "bounds.origin")
        return m_bounds.origin;
    if (key == "position")
        return m_position;
    if (key == "position.x")
        return m_position.x;
    if (key == "position.y")
        return m_position.y;
    if (key == "anchorPoint")
        return m_anchorPoint;
    if (key == "transform")
        return m_transform;
    // Rotation is the angle of the transformed x axis, in radians. The scales below are lengths of
    // the transformed axes, so a mirrored layer still reads as positive, and plain
    // "transform.scale" reports the x axis.
    if (key == "transform.rotation" || key == "transform.rotation.z")
        return std::atan2(affine.b, affine.a);
    if (key == "transform.scale" || key == "transform.scale.x")
        return std::hypot(affine.a, affine.b);
    if (key == "transform.scale.y")
        return std::hypot(affine.c, affine.d);
    if (key == "transform.translation.x")
        return m_transform.m41;
    if (key == "transform.translation.y")
        return m_transform.m42;
    if (key == "opacity")
        return double(m_opacity);
    if (key == "cornerRadius")
        return m_cornerRadius;
    if (key == "borderWidth")
        return m_borderWidth;
    if (key == "shadowOpacity")
        return double(m_shadowOpacity);
    if (key == "zPosition")
        return m_zPosition;
    if (key == "backgroundColor")
        return m_backgroundColor;
    if (key == "borderColor")
        return m_borderColor;
    return {};
}

// Both the key and the type of value must match; otherwise nothing changes and the answer is
// false. Colors also accept an empty value, which clears them. Going through the setters keeps
// their clamping and notifications.
bool CALayer::setValueForKeyPath(const std::string& key, const CAValue& value)
{
    auto number = qv::asNumber(value);
    auto* point = std::get_if<CGPoint>(&value);
    auto* rect = std::get_if<CGRect>(&value);
    auto* color = std::get_if<std::shared_ptr<UIColor>>(&value);
    if (key == "bounds" && rect)
        setBounds(*rect);
    else if (key == "bounds.size" && std::holds_alternative<CGSize>(value))
        setBounds({ m_bounds.origin, std::get<CGSize>(value) });
    else if (key == "bounds.origin" && point)
        setBounds({ *point, m_bounds.size });
    else if (key == "position" && point)
        setPosition(*point);
    else if (key == "position.x" && number)
        setPosition({ *number, m_position.y });
    else if (key == "position.y" && number)
        setPosition({ m_position.x, *number });
    else if (key == "anchorPoint" && point)
        setAnchorPoint(*point);
    else if (key == "transform" && std::holds_alternative<CATransform3D>(value))
        setTransform(std::get<CATransform3D>(value));
    else if (key == "transform" && std::holds_alternative<CGAffineTransform>(value))
        setAffineTransform(std::get<CGAffineTransform>(value));
    else if ((key == "transform.rotation" || key == "transform.rotation.z") && number) {
        // The transform is turned by the difference from the present angle: going from 0.5 to 2.0
        // rotates by 1.5.
        double current = *qv::asNumber(valueForKeyPath(key));
        setTransform(CATransform3DRotate(m_transform, *number - current, 0, 0, 1));
    } else if ((key == "transform.scale" || key == "transform.scale.x" || key == "transform.scale.y") && number) {
        // Scales by the ratio of wanted to present size: from 2 to 3 multiplies by 1.5. Plain
        // "transform.scale" works out each axis from its own present scale, so both reach the same
        // number.
        double sx = key == "transform.scale.y"
            ? 1
            : *number / std::max(1e-12, *qv::asNumber(valueForKeyPath("transform.scale.x")));
        double sy = key == "transform.scale.x"
            ? 1
            : *number / std::max(1e-12, *qv::asNumber(valueForKeyPath("transform.scale.y")));
        setTransform(CATransform3DScale(m_transform, sx, sy, 1));
    } else if (key == "transform.translation.x" && number) {
        auto t = m_transform;
        t.m41 = *number;
        setTransform(t);
    } else if (key == "transform.translation.y" && number) {
        auto t = m_transform;
        t.m42 = *number;
        setTransform(t);
    } else if (key == "opacity" && number)
        setOpacity(float(*number));
    else if (key == "cornerRadius" && number)
        setCornerRadius(*number);
    else if (key == "borderWidth" && number)
        setBorderWidth(*number);
    else if (key == "shadowOpacity" && number)
        setShadowOpacity(float(*number));
    else if (key == "zPosition" && number)
        setZPosition(*number);
    else if (key == "backgroundColor" && (color || qv::isEmpty(value)))
        setBackgroundColor(color ? *color : nullptr);
    else if (key == "borderColor" && (color || qv::isEmpty(value)))
        setBorderColor(color ? *color : nullptr);
    else
        return false;
    // True says that a setter was called, which may still have ignored the value as unchanged or
    // not finite.
    return true;
}

// By default an animated key reuses the model's drawn content. A subclass answers true for keys
// its drawing depends on, at the price of a redraw in each presentation.
bool CALayer::needsDisplayForKey(const std::string&) const { return false; }

// Presentation

std::shared_ptr<CALayer> CALayer::makeBlankCopy() const
{
    Class cls = getClass();
    if (cls) {
        auto object = std::dynamic_pointer_cast<CALayer>(cls->createInstance());
        if (object) {
            const CALayer& made = *object;
            // The class object may create an instance of another type than this layer's own. Such
            // an instance is dropped for a plain CALayer, because a subclass's initWithLayer
            // expects its own fields.
            if (typeid(made) == typeid(*this))
                return object;
        }
    }
    return std::make_shared<CALayer>();
}

// Leaves out the delegate, sublayers, animations and pending flags, so a copy cannot call back
// into the view. The backing store is shared rather than duplicated, which its const type allows.
// A new field that affects rendering must be added here, or it will be missing on screen.
void CALayer::initWithLayer(const CALayer& other)
{
    m_bounds = other.m_bounds;
    m_position = other.m_position;
    m_anchorPoint = other.m_anchorPoint;
    m_zPosition = other.m_zPosition;
    m_transform = other.m_transform;
    m_opacity = other.m_opacity;
    m_hidden = other.m_hidden;
    m_masksToBounds = other.m_masksToBounds;
    m_opaque = other.m_opaque;
    m_cornerRadius = other.m_cornerRadius;
    m_borderWidth = other.m_borderWidth;
    m_borderColor = other.m_borderColor;
    m_backgroundColor = other.m_backgroundColor;
    m_shadowColor = other.m_shadowColor;
    m_shadowOpacity = other.m_shadowOpacity;
    m_shadowOffset = other.m_shadowOffset;
    m_shadowRadius = other.m_shadowRadius;
    m_contents = other.m_contents;
    m_contentsGravity = other.m_contentsGravity;
    m_contentsScale = other.m_contentsScale;
    m_needsDisplayOnBoundsChange = other.m_needsDisplayOnBoundsChange;
    m_backingStore = other.m_backingStore;
}

std::shared_ptr<const CALayer> CALayer::modelLayer() const
{
    // The link is weak, so a presentation that outlives its model answers null.
    if (m_isPresentation)
        return m_modelLayer.lock();
    return std::dynamic_pointer_cast<const CALayer>(shared_from_this());
}

std::shared_ptr<CALayer> CALayer::presentationAt(double time) const
{
    auto copy = makeBlankCopy();
    copy->initWithLayer(*this);
    copy->m_isPresentation = true;
    copy->m_modelLayer = std::dynamic_pointer_cast<const CALayer>(weak_from_this().lock());
    bool redraw = false;
    for (auto& running : m_animations) {
        auto* property = dynamic_cast<CAPropertyAnimation*>(running.animation.get());
        if (!property)
            continue;
        // With a begin time of 10, time 9.5 gives -0.5: the animation has not begun and shows only
        // if it fills backwards.
        double local = time - running.beginTime;
        const std::string& fill = property->fillMode();
        bool fillsBackwards = fill == kCAFillModeBackwards || fill == kCAFillModeBoth;
        bool fillsForwards = fill == kCAFillModeForwards || fill == kCAFillModeBoth;
        if (local < 0 && !fillsBackwards)
            continue;
        if (local > property->activeDuration() && !fillsForwards)
            continue;
        std::string key = property->keyPath();
        // Reads the copy rather than the model, so animations on one key path build on each other
        // in the order they were added.
        copy->setValueForKeyPath(key, property->valueAt(local, copy->valueForKeyPath(key)));
        redraw = redraw || needsDisplayForKey(key);
    }
    // Waits until the loop is done, so the content is drawn once with the final values.
    if (redraw)
        copy->display();
    return copy;
}

std::shared_ptr<const CALayer> CALayer::presentationLayer() const
{
    // With nothing running the model itself is returned without copying, so callers must not count
    // on a separate object.
    if (m_animations.empty() || m_isPresentation)
        return std::dynamic_pointer_cast<const CALayer>(weak_from_this().lock());
    return presentationAt(qv::uikit::now());
}

// Animations

void CALayer::addAnimation(const std::shared_ptr<CAAnimation>& animation, const std::string& key)
{
    QV_MAIN_THREAD_ONLY();
    if (!animation || m_isPresentation)
        return;
    auto copy = animation->copy();
    double now = qv::uikit::now();
    // A begin time of zero or less means now.
    double begin = copy->beginTime() > 0 ? copy->beginTime() : now;
    if (auto* basic = dynamic_cast<CABasicAnimation*>(copy.get())) {
        // A missing start is the value on screen now.
        if (qv::isEmpty(basic->fromValue()) && !qv::isEmpty(basic->toValue()) && qv::isEmpty(basic->byValue()))
            basic->setFromValue(presentationLayer()->valueForKeyPath(basic->keyPath()));
    }
    std::vector<RunningAnimation> replaced;
    // Animations added without a key do not replace one another, and removeAnimationForKey cannot
    // reach them.
    if (!key.empty()) {
        auto it = std::find_if(m_animations.begin(), m_animations.end(), [&](auto& r) { return r.key == key; });
        if (it != m_animations.end()) {
            replaced.push_back(*it);
            m_animations.erase(it);
        }
    }
    m_animations.push_back({ key, copy, begin, qv::AnimationEngine::shared().nextSequence() });
    // The list and the engine are up to date before any callback runs, so a delegate that inspects
    // or changes this layer's animations finds the new state.
    qv::AnimationEngine::shared().layerDidAddAnimation(*this);
    if (copy->delegate())
        copy->delegate()->animationDidStart(*copy);
    // The replaced entry was copied out of the list, which keeps its animation alive here. It
    // hears of its stop after the new one has started.
    for (auto& r : replaced) {
        if (r.animation->delegate())
            r.animation->delegate()->animationDidStop(*r.animation, false);
        if (r.animation->didStop)
            r.animation->didStop(false);
    }
}

// Answers the layer's own copy, not the object that was passed to addAnimation.
std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const
{
    for (auto& r : m_animations)
        if (!key.empty() && r.key == key)
            return r.animation;
    return nullptr;
}

void CALayer::removeAnimationForKey(const std::string& key)
{
    QV_MAIN_THREAD_ONLY();
    auto it = std::find_if(m_animations.begin(), m_animations.end(), [&](auto& r) { return r.key == key; });
    if (key.empty() || it == m_animations.end())
        return;
    // Taken out of the list before the callbacks, so a delegate may add a new animation under the
    // same key from its stop message.
    auto removed = *it;
    m_animations.erase(it);
    if (removed.animation->delegate())
        removed.animation->delegate()->animationDidStop(*removed.animation, false);
    if (removed.animation->didStop)
        removed.animation->didStop(false);
}

void CALayer::removeAllAnimations()
{
    QV_MAIN_THREAD_ONLY();
    // Empties the list first: an animation added by a stop callback goes into the fresh list and
    // neither disturbs this loop nor is removed by it.
    auto removed = std::exchange(m_animations, {});
    for (auto& r : removed) {
        if (r.animation->delegate())
            r.animation->delegate()->animationDidStop(*r.animation, false);
        if (r.animation->didStop)
            r.animation->didStop(false);
    }
}

std::vector<std::string> CALayer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto& r : m_animations)
        if (!r.key.empty())
            keys.push_back(r.key);
    return keys;
}

// Coordinates

CGAffineTransform CALayer::transformToSuperlayer() const
{
    // Moves the anchor to the origin, transforms about it, then moves it to the position. With
    // bounds {0, 100, 100, 50}, a centred anchor, an identity transform and position (60, 45), the
    // point (0, 100) goes to (-50, -25) and then to (10, 20).
    CGSize size = m_bounds.size;
    auto toAnchor = CGAffineTransformMakeTranslation(
        -m_bounds.origin.x - m_anchorPoint.x * size.width, -m_bounds.origin.y - m_anchorPoint.y * size.height);
    auto m = CGAffineTransformConcat(toAnchor, affineTransform());
    return CGAffineTransformConcat(m, CGAffineTransformMakeTranslation(m_position.x, m_position.y));
}

namespace {

CGAffineTransform toRoot(const CALayer* layer)
{
    CGAffineTransform m = CGAffineTransformIdentity;
    // Stops at the layer without a superlayer, whose own transform is not applied, so results are
    // in the root's bounds coordinates. A null layer or a root gives identity.
    for (const CALayer* l = layer; l && l->superlayer(); l = l->superlayer())
        m = CGAffineTransformConcat(m, l->transformToSuperlayer());
    return m;
}

} // namespace

CGPoint CALayer::convertPointToLayer(CGPoint point, const CALayer* layer) const
{
    // Goes up to the shared root and down again, so the result has meaning only when both layers
    // hang from the same root.
    CGPoint root = CGPointApplyAffineTransform(point, toRoot(this));
    return layer ? CGPointApplyAffineTransform(root, CGAffineTransformInvert(toRoot(layer))) : root;
}

CGPoint CALayer::convertPointFromLayer(CGPoint point, const CALayer* layer) const
{
    CGPoint root = layer ? CGPointApplyAffineTransform(point, toRoot(layer)) : point;
    return CGPointApplyAffineTransform(root, CGAffineTransformInvert(toRoot(this)));
}

CGRect CALayer::convertRectToLayer(CGRect rect, const CALayer* layer) const
{
    // Joins both ways into one transform before taking a bounding box. Boxing at the root as well
    // would enlarge rotated rects: between two siblings both turned by 45 degrees, a 100-point
    // square would come out about 200 points wide.
    auto m = toRoot(this);
    if (layer)
        m = CGAffineTransformConcat(m, CGAffineTransformInvert(toRoot(layer)));
    return CGRectApplyAffineTransform(rect, m);
}

CGRect CALayer::convertRectFromLayer(CGRect rect, const CALayer* layer) const
{
    auto m = layer ? toRoot(layer) : CGAffineTransformIdentity;
    m = CGAffineTransformConcat(m, CGAffineTransformInvert(toRoot(this)));
    return CGRectApplyAffineTransform(rect, m);
}

// Snapshots

std::shared_ptr<CALayer> CALayer::makeRenderSnapshot(double time) { return makeSnapshot(time, std::nullopt, true); }

std::shared_ptr<CALayer> CALayer::makeRenderSnapshot(double time, CGFloat scale)
{
    // An unusable scale falls back to the copy that keeps the screen's stores.
    if (!std::isfinite(scale) || scale <= 0)
        return makeRenderSnapshot(time);
    return makeSnapshot(time, scale, true);
}

std::shared_ptr<CALayer> CALayer::makeSnapshot(double time, std::optional<CGFloat> scale, bool root)
{
    // A null result makes the parent skip this layer, and with it the whole subtree.
    if (m_hidden)
        return nullptr;
    // Before the copy is made, so that the copy shares the fresh store and not an outdated one.
    displayIfNeeded();
    auto copy = m_animations.empty() ? [&] {
        auto c = makeBlankCopy();
        c->initWithLayer(*this);
        c->m_isPresentation = true;
        return c;
    }() : presentationAt(time);
    // The root's scale is already given for the root itself. Below it the factor builds up: where
    // largestStretch answers 2, a parent's 3 becomes 6. The value is passed by copy, so siblings
    // do not affect each other.
    if (scale && !root)
        *scale *= largestStretch(copy->affineTransform());
    if (scale && copy->m_backingStore) {
        const CGSize size = copy->m_bounds.size;
        const double pixels = double(size.width) * double(size.height);
        // Largest scale that keeps the area within the limit: 4096 x 4096 points allow 2, so a
        // request for 3 is drawn at 2.
        const CGFloat fitting = pixels > 0 ? CGFloat(std::sqrt(kMaxBackingStorePixels / pixels)) : *scale;
        const CGFloat target = std::min(*scale, fitting);
        // A store at least as fine as the context serves as it is, as it does on the screen; for a finer context the
        // content is drawn anew rather than stretched. A presentation that redrew its animated content draws itself;
        // otherwise the model (with the view that draws it) does.
        if (target > copy->m_backingStore->scale * (1 + 1e-6)) {
            // The copy started out sharing the model's store, so a different pointer means that it
            // redrew itself. The new store goes to the copy alone and the screen's store stays as
            // it was.
            CALayer& painter = copy->m_backingStore != m_backingStore ? *copy : *this;
            copy->m_backingStore = painter.drawContent(target);
        }
    }
    for (auto& sublayer : m_sublayers) {
        if (auto child = sublayer->makeSnapshot(time, scale, false)) {
            // A raw pointer is enough, since the copy owns the child and its destructor clears the
            // link. Children keep their order, which the renderer receives as it stands.
            child->m_superlayer = copy.get();
            copy->m_sublayers.push_back(std::move(child));
        }
    }
    return copy;
}

void CALayer::renderInContext(const CGContextRef& context)
{
    // Does nothing for a missing context or one without a cairo target; a hidden layer gives no
    // snapshot and so draws nothing either.
    if (!context || !qv::CairoContext::cairo(*context))
        return;
    if (auto snapshot = makeRenderSnapshot(qv::uikit::now(), qv::contextScale(context)))
        qv::renderLayerInContext(*snapshot, context);
}
