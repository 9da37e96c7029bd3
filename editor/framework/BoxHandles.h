#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QVCircleView;
class QVImageToolBase;
class UIEvent;
class UIView;

namespace qv {

// The handles of a box laid on the photo (a sticker, a text box) and the drags that move, turn and scale it. The
// box's content (a picture, a label) sits in a 16-point transparent margin; the delete button sits on the content's
// top-left corner and the round turn-and-scale handle on its bottom-right corner, both 32 points square and never
// scaled. Dragging the content moves the box; dragging the handle turns the box about its centre by the angle the
// handle sweeps and scales the content by the handle's distance from the centre, both counted from where the drag
// began. A member of its box. Main thread only.
class BoxHandles {
public:
    // Where a handle drag began: the handle's distance from the box's centre and its angle (atan2 of y over x). A
    // box class keeps one for all its boxes.
    struct Reference {
        double radius { 1.0 };
        double angle { 0 };
    };
    // A box's turn (radians) and its content's scale.
    struct Turn {
        double arg { 0 };
        double scale { 1.0 };
    };

    static constexpr CGFloat kMargin = 16;
    static constexpr CGFloat kHandleSide = 32;

    // A handle drag never scales the content to `minimumScale` or below: it stops there.
    explicit BoxHandles(double minimumScale)
        : m_minimumScale(minimumScale)
    {
    }

    // Adds both handles to `box` on the corners of `contentFrame`: the delete button, with the tool's delete image
    // (none without a tool), sends its press to the box's pushedDeleteBtn; the handle, a white disc in a black ring,
    // keeps to its corner when the box is resized.
    template<class Box> void add(const std::shared_ptr<Box>& box, CGRect contentFrame, const QVImageToolBase* tool)
    {
        add(*box, contentFrame, tool);
        m_deleteButton->addTarget(box, &Box::pushedDeleteBtn, UIControlEventTouchUpInside);
    }
    // A tap and a drag on the content and a drag on the handle, sent to the box's viewDidTap, viewDidPan and
    // circleViewDidPan. The content takes touches from now on.
    template<class Box> void addGestures(const std::shared_ptr<Box>& box, UIView& content) const
    {
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->addTarget(box, &Box::viewDidTap);
        auto pan = std::make_shared<UIPanGestureRecognizer>();
        pan->addTarget(box, &Box::viewDidPan);
        auto handlePan = std::make_shared<UIPanGestureRecognizer>();
        handlePan->addTarget(box, &Box::circleViewDidPan);
        addGestures(content, tap, pan, handlePan);
    }

    const std::shared_ptr<UIButton>& deleteButton() const { return m_deleteButton; }
    const std::shared_ptr<QVCircleView>& circleView() const { return m_circleView; }
    // Whether the handles show.
    bool isShown() const;
    // Shows or hides both handles; while they show, the content's frame is 1 point wide on screen.
    void setShown(bool shown, UIView& content, double scale) const;

    // Makes `view` (or none) the active box that `active` holds: the old one hides its handles, the new one shows
    // them and comes to the front of its superview. False, and nothing changes, when it was the active one already.
    template<class Box> static bool activate(std::shared_ptr<Box>& active, const std::shared_ptr<Box>& view)
    {
        if (view == active)
            return false;
        if (active)
            active->setAvtive(false);
        active = view;
        if (view) {
            view->setAvtive(true);
            if (auto superview = view->superview())
                superview->bringSubviewToFront(view);
        }
        return true;
    }
    // The box to make active when `box` is deleted: the nearest sibling above it that `isBox` takes, else the
    // nearest one beneath it; none when there is none or no superview.
    static std::shared_ptr<UIView> boxAfterDeleting(const UIView& box, const std::function<bool(const UIView&)>& isBox);
    // The box's answer to a hit test: the margin answers nothing, so touches there reach whatever lies beneath.
    static std::shared_ptr<UIView> hitOutsideMargin(const UIView& box, std::shared_ptr<UIView> hit);

    // Scales the content (`contentSize` unscaled) by `scale` through its own transform, resizes the box about its
    // centre to hold it and the margin, centres the content and turns the box by `arg`. The content's frame and
    // corners stay 1 and 3 points on screen.
    static void applyScale(UIView& box, UIView& content, CGSize contentSize, double scale, double arg);

    // A drag's state and its translation in the box's superview; none when `sender` is no pan.
    static std::optional<std::pair<UIGestureRecognizerState, CGPoint>> drag(
        UIGestureRecognizer* sender, const UIView& box);
    // The box's centre for a drag of its content by `translation`, counted from its centre as the drag began.
    CGPoint movedCentre(const UIView& box, UIGestureRecognizerState state, CGPoint translation);
    // The box's turn and scale for a drag of the handle by `translation`, from `current` as the drag began; the
    // class's `reference` is taken then. None without a superview or handle.
    std::optional<Turn> turned(
        const UIView& box, UIGestureRecognizerState state, CGPoint translation, Turn current, Reference& reference);

private:
    void add(UIView& box, CGRect contentFrame, const QVImageToolBase* tool);
    void addGestures(UIView& content, const std::shared_ptr<UIGestureRecognizer>& tap,
        const std::shared_ptr<UIGestureRecognizer>& pan, const std::shared_ptr<UIGestureRecognizer>& handlePan) const;

    double m_minimumScale { 0 };
    std::shared_ptr<UIButton> m_deleteButton;
    std::shared_ptr<QVCircleView> m_circleView;
    // Where the current drag began: the box's centre (move) or the handle's centre in the superview (turn).
    CGPoint m_initialPoint {};
    double m_initialArg { 0 };
    double m_initialScale { 1.0 };
};

} // namespace qv
