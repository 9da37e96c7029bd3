#pragma once

#include "platform/uikit/UIGeometry.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>

class UIGestureRecognizer;
class UIGestureRecognizerDelegate;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIScrollView;

// How much of its speed a flick keeps per millisecond.
inline constexpr CGFloat UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr CGFloat UIScrollViewDecelerationRateFast = 0.99;

enum class UIScrollViewIndicatorStyle { Default, Black, White };

// What a scroll view tells the object that follows it. Every method is optional and does nothing by default;
// a scroll view zooms only while viewForZoomingInScrollView answers a view.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView&) { }
    virtual void scrollViewDidZoom(UIScrollView&) { }
    virtual void scrollViewWillBeginDragging(UIScrollView&) { }
    // The velocity is in points per millisecond; the delegate may move the target where the scroll will rest.
    virtual void scrollViewWillEndDragging(UIScrollView&, CGPoint velocity, CGPoint& targetContentOffset)
    {
        (void)velocity;
        (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(UIScrollView&, bool decelerate) { (void)decelerate; }
    virtual void scrollViewWillBeginDecelerating(UIScrollView&) { }
    virtual void scrollViewDidEndDecelerating(UIScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView&) { }
    virtual std::shared_ptr<UIView> viewForZoomingInScrollView(UIScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(UIScrollView&, UIView* view) { (void)view; }
    virtual void scrollViewDidEndZooming(UIScrollView&, UIView* view, CGFloat scale)
    {
        (void)view;
        (void)scale;
    }
    virtual bool scrollViewShouldScrollToTop(UIScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(UIScrollView&) { }
};

// A view whose bounds origin is the content offset: it scrolls its subviews over a content area of contentSize,
// follows one-finger (or more) drags with rubber-banding at the edges, decelerates after a flick on the run loop
// clock, snaps to pages, and zooms the view its delegate names by scaling that view's transform.
//
// Offsets set by code are taken as given (not clamped) and reach scrollViewDidScroll at once; they also stop a
// deceleration in progress. Animated changes (offset, zoom) update the model at once; only what the screen shows
// moves over time.
class UIScrollView : public UIView {
    QV_OBJECT(UIScrollView, UIView)
public:
    // Length of animated offset and zoom changes, in seconds.
    static constexpr double kAnimationDuration = 0.3;
    // A release faster than this (points per second) turns the page in the direction of the flick.
    static constexpr CGFloat kPagingFlickVelocity = 200;

    UIScrollView();
    explicit UIScrollView(CGRect frame);
    ~UIScrollView() override;

    // Held weakly.
    std::shared_ptr<UIScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { m_delegate = delegate; }
    void setDelegate(std::nullptr_t) { m_delegate.reset(); }

    // Content. Negative or non-finite sizes count as 0.
    CGSize contentSize() const { return m_contentSize; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    // Non-finite coordinates are ignored.
    void setContentOffset(CGPoint offset);
    void setContentOffset(CGPoint offset, bool animated);
    UIEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(UIEdgeInsets insets);
    UIEdgeInsets scrollIndicatorInsets() const { return m_scrollIndicatorInsets; }
    void setScrollIndicatorInsets(UIEdgeInsets insets) { m_scrollIndicatorInsets = insets; }
    // Scrolls the least distance that shows the rectangle (content coordinates), within the content.
    void scrollRectToVisible(CGRect rect, bool animated);
    // The offsets at which the content rests: from minus the leading insets to the content's far edge.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;

    // Behaviour
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool value) { m_alwaysBounceHorizontal = value; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool value) { m_alwaysBounceVertical = value; }
    bool isDirectionalLockEnabled() const { return m_directionalLockEnabled; }
    void setDirectionalLockEnabled(bool value) { m_directionalLockEnabled = value; }
    CGFloat decelerationRate() const { return m_decelerationRate; }
    // Kept within (0, 1); other values are ignored.
    void setDecelerationRate(CGFloat rate);
    // Content touches reach their views at once; the scroll view takes them back (touchesCancelled) when a drag
    // turns into a scroll and canCancelContentTouches is set. The delay flag is kept for callers that read it.
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool value) { m_delaysContentTouches = value; }
    bool canCancelContentTouches() const { return m_canCancelContentTouches; }
    void setCanCancelContentTouches(bool value);
    // Whether a scroll may take a touch that began in the view; a control that keeps its own drag (a slider's
    // thumb) is asked as well.
    virtual bool touchesShouldCancelInContentView(UIView* view);
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool value) { m_scrollsToTop = value; }
    // The status bar's tap: scrolls to the top when scrollsToTop and the delegate agree. Answers whether it did.
    bool scrollToTopFromStatusBar();

    // Indicators: kept as flags; a scroll view shows no indicator views of its own, so its subviews are exactly
    // the ones added to it.
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalScrollIndicator; }
    void setShowsHorizontalScrollIndicator(bool value) { m_showsHorizontalScrollIndicator = value; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalScrollIndicator; }
    void setShowsVerticalScrollIndicator(bool value) { m_showsVerticalScrollIndicator = value; }
    UIScrollViewIndicatorStyle indicatorStyle() const { return m_indicatorStyle; }
    void setIndicatorStyle(UIScrollViewIndicatorStyle style) { m_indicatorStyle = style; }
    void flashScrollIndicators() { }

    // State of the user's interaction.
    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return m_zooming; }
    bool isZoomBouncing() const { return m_zoomBouncing; }

    // Zoom. The zoomed view's transform becomes a scale by zoomScale; its frame keeps its origin and the
    // content size follows its frame. setZoomScale clamps to [minimum, maximum] and needs a view to zoom.
    CGFloat zoomScale() const { return m_zoomScale; }
    void setZoomScale(CGFloat scale) { setZoomScale(scale, false); }
    void setZoomScale(CGFloat scale, bool animated);
    CGFloat minimumZoomScale() const { return m_minimumZoomScale; }
    // Positive finite values only.
    void setMinimumZoomScale(CGFloat scale);
    CGFloat maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(CGFloat scale);
    // Zooms so the rectangle (in the zoomed view's coordinates) fills the bounds, centred.
    void zoomToRect(CGRect rect, bool animated);
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool value) { m_bouncesZoom = value; }

    // The recognisers the scroll view drags and zooms with. Callers may change their touch counts and delays.
    // The pinch recogniser exists only while zooming is possible (minimum and maximum zoom differ).
    std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer();
    std::shared_ptr<UIPinchGestureRecognizer> pinchGestureRecognizer();

    // UIView
    void setBounds(CGRect bounds) override;
    void willMoveToSuperview(UIView* newSuperview) override;
    void didMoveToWindow() override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

protected:
    // After every change of the offset, before the delegate hears of it; subclasses lay out what came into view.
    virtual void contentOffsetDidChange() { }
    // Whether the content can move along an axis under a finger (the content is larger, or bounces always).
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

private:
    class GestureDelegate;

    void ensureRecognizers();
    void handlePan(UIPanGestureRecognizer& pan);
    void handlePinch(UIPinchGestureRecognizer& pinch);
    void beginDragging(UIPanGestureRecognizer& pan);
    void moveContentTo(CGPoint offset);
    void endDragging(UIPanGestureRecognizer& pan, bool cancelled);
    CGPoint restingTarget(CGPoint velocityPerSecond) const;
    CGPoint clampedOffset(CGPoint offset) const;
    CGPoint rubberBandedOffset(CGPoint unclamped) const;
    void startMotion(CGPoint target, CGFloat rate);
    void stopMotion();
    void motionFrame();
    void notifyDidScroll();
    // Applies the scale to the zoomed view and moves the offset so that the zoomed view's point `anchorInView`
    // shows at `anchorOnScreen` (relative to the visible area's top left).
    void applyZoom(CGFloat scale, CGPoint anchorInView, CGPoint anchorOnScreen, bool clampOffset);
    std::shared_ptr<UIView> zoomView();
    CGFloat clampedZoom(CGFloat scale) const;

    std::weak_ptr<UIScrollViewDelegate> m_delegate;
    std::shared_ptr<GestureDelegate> m_gestureDelegate;
    std::shared_ptr<UIPanGestureRecognizer> m_pan;
    std::shared_ptr<UIPinchGestureRecognizer> m_pinch;
    CGSize m_contentSize {};
    UIEdgeInsets m_contentInset {};
    UIEdgeInsets m_scrollIndicatorInsets {};
    CGFloat m_decelerationRate { UIScrollViewDecelerationRateNormal };
    CGFloat m_zoomScale { 1 };
    CGFloat m_minimumZoomScale { 1 };
    CGFloat m_maximumZoomScale { 1 };
    UIScrollViewIndicatorStyle m_indicatorStyle { UIScrollViewIndicatorStyle::Default };

    // Dragging: where the finger would have the content without resistance at the edges.
    CGPoint m_dragUnclamped {};
    CGPoint m_lastDragOffset {};
    CGPoint m_lastTranslation {};
    CGPoint m_dragStartOffset {};
    bool m_lockHorizontal { false };
    bool m_lockVertical { false };
    bool m_lockDecided { false };

    // Pinching: the zoomed view's point under the fingers when the pinch began.
    CGPoint m_pinchAnchor {};
    CGPoint m_pinchScreenPoint {};
    CGFloat m_pinchStartZoom { 1 };

    // Deceleration and bouncing on the run loop clock.
    CGPoint m_motionStart {};
    CGPoint m_motionTarget {};
    CGFloat m_motionRate { UIScrollViewDecelerationRateNormal };
    double m_motionStartTime { 0 };
    uint64_t m_frameSource { 0 };
    // Counts animated offset changes, so only the last one's end is reported.
    uint64_t m_scrollAnimation { 0 };

    bool m_scrollEnabled { true };
    bool m_pagingEnabled { false };
    bool m_bounces { true };
    bool m_alwaysBounceHorizontal { false };
    bool m_alwaysBounceVertical { false };
    bool m_directionalLockEnabled { false };
    bool m_delaysContentTouches { true };
    bool m_canCancelContentTouches { true };
    bool m_scrollsToTop { true };
    bool m_showsHorizontalScrollIndicator { true };
    bool m_showsVerticalScrollIndicator { true };
    bool m_bouncesZoom { true };
    bool m_tracking { false };
    bool m_dragging { false };
    bool m_decelerating { false };
    bool m_zooming { false };
    bool m_zoomBouncing { false };
};
