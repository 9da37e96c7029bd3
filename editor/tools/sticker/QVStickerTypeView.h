#pragma once

#include "editor/framework/BoxHandles.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

#include <memory>

class QVCircleView;
class QVImageToolBase;
class UIButton;
class UIGestureRecognizer;
class UIImage;
class UIImageView;

// A picture sticker laid on the photo: the image at its natural size times the scale, a 16-point margin on every
// side, a delete button on the image's top-left corner and a rotate-and-scale handle on its bottom-right corner.
// Each sticker tool has its own subclass with its own class-level state (active view, reference radius and
// angle), so stickers of one tool never touch those of another.
class QVStickerTypeView : public UIView {
    QV_OBJECT(QVStickerTypeView, UIView)
public:
    // What each subclass keeps for the whole class.
    struct ClassState {
        std::shared_ptr<QVStickerTypeView> activeView;
        qv::BoxHandles::Reference reference;
    };

    // Builds the view around `image` (may be null: then only the handles show). The tool lends its delete image and
    // is not kept. Call once, on a view held by a shared_ptr.
    void initWithImage(const std::shared_ptr<UIImage>& image, const QVImageToolBase* tool);
    void initGestures();

    // Makes `view` (or none) the active view of `state`: the old one hides its handles, the new one shows them and
    // comes to the front of its superview.
    static void setActiveView(ClassState& state, const std::shared_ptr<QVStickerTypeView>& view);
    // Makes this view the active one of its own class.
    void makeActive();

    // The margin answers nothing, so touches there reach whatever lies beneath.
    std::shared_ptr<UIView> hitTest(CGPoint point, UIEvent* event) override;

    const std::shared_ptr<UIImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<UIButton>& deleteButton() const { return m_handles.deleteButton(); }
    const std::shared_ptr<QVCircleView>& circleView() const { return m_handles.circleView(); }
    double scale() const { return m_scale; }
    double arg() const { return m_arg; }

    void pushedDeleteBtn(UIButton* sender);
    // The selector keeps its historical spelling.
    void setAvtive(bool active);
    void setScale(double scale);
    void viewDidTap(UIGestureRecognizer* sender);
    void viewDidPan(UIGestureRecognizer* sender);
    void circleViewDidPan(UIGestureRecognizer* sender);
    // The pans' work, from a state and the translation in the superview.
    void moveWithPan(UIGestureRecognizerState state, CGPoint translation);
    void rotateAndScaleWithPan(UIGestureRecognizerState state, CGPoint translation);

    static constexpr CGFloat kMargin = qv::BoxHandles::kMargin;
    static constexpr CGFloat kHandleSide = qv::BoxHandles::kHandleSide;
    static constexpr double kMinimumScale = 0.2;

protected:
    virtual ClassState& classState() const = 0;

private:
    std::shared_ptr<UIImageView> m_imageView;
    qv::BoxHandles m_handles { kMinimumScale };
    double m_scale { 1.0 };
    double m_arg { 0 };
};
