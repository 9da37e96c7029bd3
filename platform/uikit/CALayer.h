#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGContext.h"
#include "platform/runtime/NSObject.h"
#include "platform/uikit/CATransform3D.h"
#include "platform/uikit/CAValue.h"
#include "platform/uikit/MainThreadOnly.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAAnimation;
class UIColor;
class CALayer;

namespace qv {
struct LayerCanvas;
struct RenderNode;
class AnimationEngine;
} // namespace qv

// Content gravity of layer contents (and, through UIView, of contentMode).
enum class CAContentsGravity {
    Resize,
    ResizeAspect,
    ResizeAspectFill,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

// What a layer asks of the object it draws for: the view that owns it.
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Fills the layer's backing store; the context is already in the layer's bounds coordinates.
    virtual void drawLayerInContext(CALayer& layer, const CGContextRef& context) = 0;
    // True when the delegate draws anything at all (a view that overrides drawRect:).
    virtual bool drawsLayerContent(const CALayer& layer) const = 0;
    virtual void layoutSublayersOfLayer(CALayer& layer) = 0;
    // Called before an animatable property changes, so the owner may add an implicit animation.
    virtual void layerPropertyWillChange(CALayer& layer, const std::string& key) = 0;
    virtual void layerBoundsSizeDidChange(CALayer& layer, CGSize oldSize) = 0;
};

// A node of the compositing tree. The geometry of every view lives in its layer: bounds (whose origin is the
// scroll offset of sublayers), position of the anchor point in the superlayer, anchor point and transform about it.
class CALayer : public NSObject {
    QV_OBJECT(CALayer, NSObject)
public:
    CALayer() = default;
    ~CALayer() override;

    // [CALayer layer]
    static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }

    // Geometry
    CGRect bounds() const { return m_bounds; }
    void setBounds(CGRect bounds);
    CGPoint position() const { return m_position; }
    void setPosition(CGPoint position);
    CGPoint anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(CGPoint anchorPoint);
    CGFloat zPosition() const { return m_zPosition; }
    void setZPosition(CGFloat z)
    {
        QV_MAIN_THREAD_ONLY();
        m_zPosition = z;
    }
    const CATransform3D& transform() const { return m_transform; }
    void setTransform(const CATransform3D& transform);
    CGAffineTransform affineTransform() const { return CATransform3DGetAffineTransform(m_transform); }
    void setAffineTransform(const CGAffineTransform& t) { setTransform(CATransform3DMakeAffineTransform(t)); }
    // The bounding box of the bounds under the transform, in the superlayer.
    CGRect frame() const;
    // With an identity transform: sets position and bounds size. Otherwise keeps the transform and solves for
    // the bounds size whose transformed bounding box has the frame's size (kept when no such size exists).
    void setFrame(CGRect frame);

    // Appearance
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    CGFloat cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(CGFloat radius);
    CGFloat borderWidth() const { return m_borderWidth; }
    void setBorderWidth(CGFloat width);
    std::shared_ptr<UIColor> borderColor() const { return m_borderColor; }
    void setBorderColor(std::shared_ptr<UIColor> color);
    std::shared_ptr<UIColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::shared_ptr<UIColor> color);
    std::shared_ptr<UIColor> shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::shared_ptr<UIColor> color);
    float shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity);
    CGSize shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(CGSize offset);
    CGFloat shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(CGFloat radius);

    // Contents: an image drawn into the bounds by the gravity. Drawn content (display) replaces it.
    CGImageRef contents() const { return m_contents; }
    void setContents(CGImageRef image);
    CAContentsGravity contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(CAContentsGravity gravity);
    CGFloat contentsScale() const { return m_contentsScale; }
    void setContentsScale(CGFloat scale);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque)
    {
        QV_MAIN_THREAD_ONLY();
        m_opaque = opaque;
    }
    bool needsDisplayOnBoundsChange() const { return m_needsDisplayOnBoundsChange; }
    void setNeedsDisplayOnBoundsChange(bool value)
    {
        QV_MAIN_THREAD_ONLY();
        m_needsDisplayOnBoundsChange = value;
    }

    // Tree
    CALayer* superlayer() const { return m_superlayer; }
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return m_sublayers; }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index);
    void insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const CALayer* sibling);
    void insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer* sibling);
    void removeFromSuperlayer();

    // Drawing: display() runs drawInContext: into a backing store at contentsScale when marked.
    void setNeedsDisplay();
    bool needsDisplay() const { return m_needsDisplay; }
    void displayIfNeeded();
    virtual void display();
    // Draws the layer's own content; the base asks the delegate (the owning view).
    virtual void drawInContext(const CGContextRef& context);
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // Key-value access for animations: base keys are "bounds", "position", "anchorPoint", "transform",
    // "opacity", "cornerRadius", "borderWidth", "backgroundColor", "borderColor", "shadowOpacity", "zPosition"
    // and the sub-paths "position.x", "bounds.size", "transform.rotation(.z)", "transform.scale(.x|.y)",
    // "transform.translation(.x|.y)". Subclasses add their own keys by overriding both.
    virtual CAValue valueForKeyPath(const std::string& keyPath) const;
    virtual bool setValueForKeyPath(const std::string& keyPath, const CAValue& value);
    // Keys whose change requires a redraw of drawn content (each animation frame redraws the presentation).
    virtual bool needsDisplayForKey(const std::string& key) const;

    // The copy that stands for the layer on screen (initWithLayer:). Subclasses copy their own fields after
    // calling the base. `makeBlankCopy` must answer a fresh instance of the most derived type.
    virtual std::shared_ptr<CALayer> makeBlankCopy() const;
    virtual void initWithLayer(const CALayer& other);
    // The model with every running animation applied at the current time; the model itself when none runs.
    std::shared_ptr<const CALayer> presentationLayer() const;
    std::shared_ptr<CALayer> presentationAt(double time) const;
    // A presentation copy answers its model; a model layer answers itself.
    std::shared_ptr<const CALayer> modelLayer() const;

    // Animations
    void addAnimation(const std::shared_ptr<CAAnimation>& animation, const std::string& key = {});
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }

    // Draws the layer and its sublayers into the context, as the screen shows them (presentation values).
    // Callable off the main thread: it renders a snapshot of the tree taken on the calling thread.
    void renderInContext(const CGContextRef& context);

    // Converts between this layer's coordinates and another layer's of the same tree (nullptr: the root).
    CGPoint convertPointToLayer(CGPoint point, const CALayer* layer) const;
    CGPoint convertPointFromLayer(CGPoint point, const CALayer* layer) const;
    CGRect convertRectToLayer(CGRect rect, const CALayer* layer) const;
    CGRect convertRectFromLayer(CGRect rect, const CALayer* layer) const;
    // The transform from this layer's coordinates into the superlayer's (bounds origin, anchor, transform).
    CGAffineTransform transformToSuperlayer() const;

    // The view or other owner this layer draws for; non-owning, cleared by the owner when it goes away.
    CALayerDelegate* delegate() const { return m_delegate; }
    void setDelegate(CALayerDelegate* delegate)
    {
        QV_MAIN_THREAD_ONLY();
        m_delegate = delegate;
    }

    // The drawn content, kept between frames. Null until displayed or when nothing is drawn.
    struct BackingStore;
    std::shared_ptr<const BackingStore> backingStore() const { return m_backingStore; }

    // A copy of the tree as the screen shows it at `time`: presentation values, drawn content displayed first,
    // hidden layers left out. The copy shares no mutable state with the model, so it may be rendered on any
    // thread. Null when the layer itself is hidden.
    std::shared_ptr<CALayer> makeRenderSnapshot(double time);
    // The same copy for a context of another scale, `scale` pixels per point of this layer (a full-size photo
    // under screen-size views): what the layers draw themselves (text, paths) is drawn again at the scale each one
    // reaches there, under its own transforms, wherever that is finer than its backing store, instead of the
    // screen's store being stretched; image contents keep their own pixels and shape layers their paths. Calls the
    // layers' drawing: main thread.
    std::shared_ptr<CALayer> makeRenderSnapshot(double time, CGFloat scale);
    // Draws a snapshot's own content (background, contents, drawn content); subclasses add theirs after calling
    // the base (a shape layer strokes its path). The context is in the layer's bounds coordinates.
    virtual void renderOwnContent(const qv::LayerCanvas& canvas) const;

protected:
    // Subclasses call this from their setters of animatable properties before the value changes.
    void willChangeValue(const std::string& key);

private:
    friend class qv::AnimationEngine;
    struct RunningAnimation {
        std::string key;
        std::shared_ptr<CAAnimation> animation;
        double beginTime { 0 };
        uint64_t sequence { 0 };
        bool reported { false };
    };
    void removeSublayer(const CALayer* layer);
    void adoptSublayer(const std::shared_ptr<CALayer>& layer);
    void boundsDidChange(CGSize oldSize);
    // The layer's own drawing in a new store of `scale` pixels per point; null when it draws nothing or the store
    // would be empty or absurdly large.
    std::shared_ptr<const BackingStore> drawContent(CGFloat scale);
    // `scale`: pixels per point of the superlayer (of this layer itself when it is the root of the copy); none
    // keeps the screen's backing stores.
    std::shared_ptr<CALayer> makeSnapshot(double time, std::optional<CGFloat> scale, bool root);

    CGRect m_bounds {};
    CGPoint m_position {};
    CGPoint m_anchorPoint { 0.5, 0.5 };
    CGFloat m_zPosition { 0 };
    CATransform3D m_transform {};
    float m_opacity { 1 };
    bool m_hidden { false };
    bool m_masksToBounds { false };
    bool m_opaque { false };
    bool m_needsDisplay { false };
    bool m_needsLayout { false };
    bool m_needsDisplayOnBoundsChange { false };
    CGFloat m_cornerRadius { 0 };
    CGFloat m_borderWidth { 0 };
    std::shared_ptr<UIColor> m_borderColor;
    std::shared_ptr<UIColor> m_backgroundColor;
    std::shared_ptr<UIColor> m_shadowColor;
    float m_shadowOpacity { 0 };
    CGSize m_shadowOffset { 0, -3 };
    CGFloat m_shadowRadius { 3 };
    CGImageRef m_contents;
    CAContentsGravity m_contentsGravity { CAContentsGravity::Resize };
    CGFloat m_contentsScale { 1 };
    CALayer* m_superlayer { nullptr };
    std::vector<std::shared_ptr<CALayer>> m_sublayers;
    CALayerDelegate* m_delegate { nullptr };
    std::weak_ptr<const CALayer> m_modelLayer;
    bool m_isPresentation { false };
    std::vector<RunningAnimation> m_animations;
    std::shared_ptr<const BackingStore> m_backingStore;
};
