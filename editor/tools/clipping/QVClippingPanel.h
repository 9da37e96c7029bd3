#pragma once

#include "platform/uikit/UIView.h"

#include <array>
#include <memory>

class QVClippingCircle;
class QVGridLayar;
class QVRatio;
class UIColor;
class UIGestureRecognizer;

namespace qv {

// The crop rectangle's geometry, apart from the views so it can be reasoned about on its own. `panel` is the
// panel's size, `ratio` height over width (0 = free).

// The largest rectangle of that ratio centred in the panel; the whole panel for the free ratio.
CGRect clippingRectFittingRatio(CGSize panel, double ratio);
// The rectangle after a corner handle moved: `tag` 0 left-top, 1 left-bottom, 2 right-top, 3 right-bottom;
// `location` is the finger in the panel, `translation` the gesture's since it began. Anything that would leave
// the panel or lose its area (a rectangle that drifted off its ratio, non-finite input, an unknown tag) keeps
// the rectangle as it is.
CGRect clippingRectAfterCornerDrag(
    long tag, CGRect rect, CGPoint location, CGPoint translation, CGSize panel, double ratio);
// The rectangle moved by `translation` from where it was at the start of the drag, kept inside the panel.
CGRect clippingRectAfterMove(CGRect start, CGSize size, CGPoint translation, CGSize panel);

} // namespace qv

// The crop overlay: lies over the image view, dims outside the crop rectangle, draws the thirds grid inside it,
// and lets the rectangle be resized by its four corner handles or moved by a drag inside it. The handles live in
// the panel's superview, above it, so they can reach past the photo's edge.
class QVClippingPanel : public UIView {
    QV_OBJECT(QVClippingPanel, UIView)
public:
    QVClippingPanel() = default;
    explicit QVClippingPanel(CGRect frame);
    // A panel with the frame, added to `superview`, with its layer and handles; the rectangle is the whole panel.
    static std::shared_ptr<QVClippingPanel> initWithSuperview(const std::shared_ptr<UIView>& superview, CGRect frame);

    std::shared_ptr<QVClippingCircle> clippingCircleWithTag(long tag);
    // Takes the handles along.
    void removeFromSuperview() override;

    void setBgColor(std::shared_ptr<UIColor> color);
    // Also the handles' dots, opaque.
    void setGridColor(std::shared_ptr<UIColor> color);

    CGRect clippingRect() const { return m_clippingRect; }
    void setClippingRect(CGRect rect);
    // Animated: handles and grid travel to the new rectangle in 0.2 s.
    void setClippingRect(CGRect rect, bool animated);

    const std::shared_ptr<QVRatio>& clippingRatio() const { return m_clippingRatio; }
    // A different object (nil included) re-fits the rectangle; the same one again does nothing.
    void setClippingRatio(std::shared_ptr<QVRatio> ratio);
    void clippingRatioDidChange();

    void setNeedsDisplay() override;

    void panCircleView(UIGestureRecognizer* sender);
    void panGridView(UIGestureRecognizer* sender);

    const std::shared_ptr<QVGridLayar>& gridLayer() const { return m_gridLayer; }
    const std::shared_ptr<QVClippingCircle>& ltView() const { return m_handles[0]; }
    const std::shared_ptr<QVClippingCircle>& lbView() const { return m_handles[1]; }
    const std::shared_ptr<QVClippingCircle>& rtView() const { return m_handles[2]; }
    const std::shared_ptr<QVClippingCircle>& rbView() const { return m_handles[3]; }

    static constexpr double kAnimationDuration = 0.2;

private:
    // Handle centres, in the superview, for the corners of `rect`.
    std::array<CGPoint, 4> handleCenters(CGRect rect) const;
    void placeHandles(CGRect rect);

    // One inner drag at a time in the whole process, so its state is shared by all panels.
    static inline bool s_dragBeganInside { false };
    static inline CGRect s_dragStartRect {};

    std::shared_ptr<QVGridLayar> m_gridLayer;
    // Left-top, left-bottom, right-top, right-bottom: tags 0 to 3.
    std::array<std::shared_ptr<QVClippingCircle>, 4> m_handles;
    std::shared_ptr<QVRatio> m_clippingRatio;
    CGRect m_clippingRect {};
};
