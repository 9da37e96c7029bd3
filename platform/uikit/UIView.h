#pragma once

#include "platform/graphics/CGAffineTransform.h"
#include "platform/graphics/CGContext.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/MainThreadOnly.h"
#include "platform/uikit/UIResponder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIColor;
class UIGestureRecognizer;
class UIWindow;

enum class UIViewContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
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

// Bit flags, combined with |.
enum UIViewAutoresizing : uint32_t {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum UIViewAnimationOptions : uint32_t {
    UIViewAnimationOptionNone = 0,
    UIViewAnimationOptionLayoutSubviews = 1 << 0,
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionRepeat = 1 << 3,
    UIViewAnimationOptionAutoreverse = 1 << 4,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
};

// A rectangle on screen that draws, lays out its subviews and takes touches. Its geometry lives in its layer.
// Subclasses override drawRect:, layoutSubviews, sizeThatFits:, hitTest:/pointInside: and the move hooks.
class UIView : public UIResponder, public CALayerDelegate {
    QV_OBJECT(UIView, UIResponder)
public:
    UIView();
    explicit UIView(CGRect frame);
    ~UIView() override;

    // Geometry (the layer's). frame is the bounding box of the bounds under the transform about the centre.
    CGRect frame() const { return m_layer->frame(); }
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return m_layer->bounds(); }
    virtual void setBounds(CGRect bounds);
    CGPoint center() const { return m_layer->position(); }
    virtual void setCenter(CGPoint center);
    CGAffineTransform transform() const { return m_layer->affineTransform(); }
    virtual void setTransform(const CGAffineTransform& transform);

    // Appearance
    CGFloat alpha() const { return m_layer->opacity(); }
    void setAlpha(CGFloat alpha);
    bool isHidden() const { return m_layer->isHidden(); }
    virtual void setHidden(bool hidden);
    std::shared_ptr<UIColor> backgroundColor() const { return m_layer->backgroundColor(); }
    virtual void setBackgroundColor(std::shared_ptr<UIColor> color);
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer->setMasksToBounds(clips); }
    bool isOpaque() const { return m_layer->isOpaque(); }
    void setOpaque(bool opaque) { m_layer->setOpaque(opaque); }
    UIViewContentMode contentMode() const { return m_contentMode; }
    virtual void setContentMode(UIViewContentMode mode);
    // The own tint, else the nearest ancestor's, else the system blue. Setting it, or a move that changes what a
    // view inherits, calls tintColorDidChange on the view and every descendant that inherits it (and redraws
    // the ones that draw themselves), so controls made before they joined a tinted bar follow its tint.
    std::shared_ptr<UIColor> tintColor() const;
    void setTintColor(std::shared_ptr<UIColor> color);
    virtual void tintColorDidChange() { }
    CGFloat contentScaleFactor() const { return m_layer->contentsScale(); }
    void setContentScaleFactor(CGFloat scale) { m_layer->setContentsScale(scale); }

    long tag() const { return m_tag; }
    void setTag(long tag)
    {
        QV_MAIN_THREAD_ONLY();
        m_tag = tag;
    }
    // Image views and labels answer NO until set: they override defaultUserInteractionEnabled.
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled.value_or(defaultUserInteractionEnabled()); }
    void setUserInteractionEnabled(bool enabled)
    {
        QV_MAIN_THREAD_ONLY();
        m_userInteractionEnabled = enabled;
    }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled)
    {
        QV_MAIN_THREAD_ONLY();
        m_multipleTouchEnabled = enabled;
    }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive)
    {
        QV_MAIN_THREAD_ONLY();
        m_exclusiveTouch = exclusive;
    }

    uint32_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(uint32_t mask)
    {
        QV_MAIN_THREAD_ONLY();
        m_autoresizingMask = mask;
    }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool value)
    {
        QV_MAIN_THREAD_ONLY();
        m_autoresizesSubviews = value;
    }

    // Hierarchy. Adding a view that already has a superview moves it; adding a view to itself or to one of its
    // own subviews is refused.
    std::shared_ptr<UIView> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_subviews; }
    std::shared_ptr<UIWindow> window() const;
    void addSubview(const std::shared_ptr<UIView>& view);
    // Indices beyond the end append.
    void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, size_t index);
    // A sibling that is not a subview appends (above) or inserts at the start (below).
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    void exchangeSubviewAtIndex(size_t index1, size_t index2);
    virtual void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;
    // Depth first, the receiver included; nullptr when none carries the tag.
    std::shared_ptr<UIView> viewWithTag(long tag);

    // Hooks around moves, in the device's order: willMoveToSuperview, willMoveToWindow, (move), didMoveToWindow,
    // didMoveToSuperview. Windows pass through subviews too.
    virtual void willMoveToSuperview(UIView* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() { }
    virtual void willMoveToWindow(UIWindow* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() { }
    virtual void didAddSubview(UIView* subview) { (void)subview; }
    virtual void willRemoveSubview(UIView* subview) { (void)subview; }

    // Layout: a layout pass runs before each render, top down.
    virtual void layoutSubviews() { }
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();
    virtual CGSize intrinsicContentSize() const { return { -1, -1 }; }

    // Drawing: drawRect: fills a backing store at the screen scale; it runs again only after setNeedsDisplay
    // (or a bounds size change with the Redraw content mode). A view draws content only when it declares so.
    virtual void drawRect(CGRect rect);
    virtual bool overridesDrawRect() const { return false; }
    virtual void setNeedsDisplay();
    void setNeedsDisplayInRect(CGRect rect);

    // Coordinates. A nil view means the window's base coordinates.
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(CGRect rect, const UIView* view) const;
    CGRect convertRectFromView(CGRect rect, const UIView* view) const;

    // Touch targeting. Hidden views, views under alpha 0.01 and views that take no interaction are skipped;
    // subviews are asked front to back. pointInside answers whether the point lies in the bounds.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, UIEvent* event);
    virtual bool pointInside(CGPoint point, UIEvent* event);

    // Gesture recognisers attached to this view, in the order added.
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    // Answering NO makes a recogniser on this view fail before it begins.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer)
    {
        (void)recognizer;
        return true;
    }

    // Responder chain: the view's controller (when one owns it) comes next, then the superview.
    std::shared_ptr<UIResponder> nextResponder() const override;
    void setViewDelegate(std::weak_ptr<UIResponder> controller)
    {
        QV_MAIN_THREAD_ONLY();
        m_viewDelegate = std::move(controller);
    }
    std::shared_ptr<UIResponder> viewDelegate() const { return m_viewDelegate.lock(); }

    bool endEditing(bool force);

    std::string accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label)
    {
        QV_MAIN_THREAD_ONLY();
        m_accessibilityLabel = std::move(label);
    }
    std::string accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string identifier)
    {
        QV_MAIN_THREAD_ONLY();
        m_accessibilityIdentifier = std::move(identifier);
    }

    const std::shared_ptr<CALayer>& layer() const { return m_layer; }

    // Animations. Changes made in the animations function animate from the shown value to the new model
    // value; the model changes at once. The completion receives true when every animation of the call ran to
    // its end, false when one was replaced or its view left the window; a call that animates nothing completes
    // on the next run loop turn.
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    static void animateWithDuration(double duration, Animations animations, Completion completion = {});
    static void animateWithDuration(
        double duration, double delay, uint32_t options, Animations animations, Completion completion = {});
    static void performWithoutAnimation(const Animations& actions);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    // CALayerDelegate
    void drawLayerInContext(CALayer& layer, const CGContextRef& context) override;
    bool drawsLayerContent(const CALayer& layer) const override;
    void layoutSublayersOfLayer(CALayer& layer) override;
    void layerPropertyWillChange(CALayer& layer, const std::string& key) override;
    void layerBoundsSizeDidChange(CALayer& layer, CGSize oldSize) override;

    // Walks the tree to apply pending layouts (top down); the window calls it before each render.
    void layoutTreeIfNeeded();

protected:
    // Views that own a special layer (a shape layer, a drawing layer) pass it here.
    UIView(CGRect frame, std::shared_ptr<CALayer> layer);
    virtual bool defaultUserInteractionEnabled() const { return true; }
    // Autoresizing of subviews after this view's bounds size changed.
    void resizeSubviewsWithOldSize(CGSize oldSize);

private:
    void attach(const std::shared_ptr<UIView>& view, size_t index);
    void detachFromSuperview(UIView* newSuperview);
    void resizeWithOldSuperviewSize(CGSize oldSize);
    void propagateWillMoveToWindow(UIWindow* window);
    void propagateDidMoveToWindow();
    void propagateTintColorDidChange();
    // After a move: tells the moved view's inheriting tree when the tint it inherits is another colour now.
    void inheritedTintMayHaveChanged(const std::shared_ptr<UIColor>& before);
    void cancelAnimationsInTree();

    std::shared_ptr<CALayer> m_layer;
    std::weak_ptr<UIView> m_superview;
    std::vector<std::shared_ptr<UIView>> m_subviews;
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_gestureRecognizers;
    std::weak_ptr<UIResponder> m_viewDelegate;
    std::shared_ptr<UIColor> m_tintColor;
    std::string m_accessibilityLabel;
    std::string m_accessibilityIdentifier;
    UIViewContentMode m_contentMode { UIViewContentMode::ScaleToFill };
    std::optional<bool> m_userInteractionEnabled;
    uint32_t m_autoresizingMask { UIViewAutoresizingNone };
    long m_tag { 0 };
    bool m_autoresizesSubviews { true };
    bool m_multipleTouchEnabled { false };
    bool m_exclusiveTouch { false };
    bool m_needsLayout { true };
};
