#pragma once

#include "editor/framework/BoxHandles.h"
#include "platform/graphics/text/TextAttributes.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class QVCircleView;
class QVImageToolBase;
class QVTextLabel;
class UIButton;
class UIColor;
class UIFont;

// One text box on the photo: an outlined label in a 16-point transparent margin, a delete button on the label's
// top-left corner and a rotate-and-scale handle on its bottom-right corner. One box of the process is active at a
// time; only it shows its handles and a thin frame.
class QVTextView : public UIView {
    QV_OBJECT(QVTextView, UIView)
public:
    static constexpr const char* kActiveViewDidChangeNotification = "QVTextViewActiveViewDidChangeNotificationString";
    static constexpr const char* kActiveViewDidTapNotification = "QVTextViewActiveViewDidTapNotificationString";

    // Makes `view` (or none) the active box: the old one hides its handles, the new one shows them and comes to the
    // front of its superview. The change is announced on the main queue, after the caller has returned.
    static void setActiveTextView(const std::shared_ptr<QVTextView>& view);
    static const std::shared_ptr<QVTextView>& activeTextView() { return activeView(); }
    static double referenceRadius() { return s_reference.radius; }
    static double referenceAngle() { return s_reference.angle; }

    // Builds the box with an empty text. The tool lends its delete image and is not kept; it may be null. Call
    // once, on a box held by a shared_ptr.
    void initWithTool(const QVImageToolBase* tool);
    void initGestures();

    // The margin answers nothing, so touches there reach whatever lies beneath.
    std::shared_ptr<UIView> hitTest(CGPoint point, UIEvent* event) override;

    // The selector keeps its historical spelling.
    void setAvtive(bool active);
    bool active() const;

    void setScale(double scale);
    // Never wider than `maxWidth`, one line never taller than `lineHeight`.
    void sizeToFitWithMaxWidth(double maxWidth, double lineHeight);

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    std::shared_ptr<UIFont> font() const;
    // Takes the face only: the box always draws at 50 points.
    void setFont(const std::shared_ptr<UIFont>& font);
    std::shared_ptr<UIColor> fillColor() const;
    void setFillColor(std::shared_ptr<UIColor> color);
    std::shared_ptr<UIColor> borderColor() const;
    void setBorderColor(std::shared_ptr<UIColor> color);
    double borderWidth() const;
    void setBorderWidth(double width);
    NSTextAlignment textAlignment() const;
    void setTextAlignment(NSTextAlignment alignment);

    void pushedDeleteBtn(UIButton* sender);
    void viewDidTap(UIGestureRecognizer* sender);
    void viewDidPan(UIGestureRecognizer* sender);
    void circleViewDidPan(UIGestureRecognizer* sender);
    // The pans' work, from a state and the translation in the superview.
    void moveWithPan(UIGestureRecognizerState state, CGPoint translation);
    void rotateAndScaleWithPan(UIGestureRecognizerState state, CGPoint translation);

    const std::shared_ptr<QVTextLabel>& label() const { return m_label; }
    const std::shared_ptr<UIButton>& deleteButton() const { return m_handles.deleteButton(); }
    const std::shared_ptr<QVCircleView>& circleView() const { return m_handles.circleView(); }
    double scale() const { return m_scale; }
    double arg() const { return m_arg; }

    static constexpr CGFloat kMargin = qv::BoxHandles::kMargin;
    static constexpr CGFloat kHandleSide = qv::BoxHandles::kHandleSide;
    static constexpr CGFloat kFontSize = 50;
    static constexpr double kMinimumScale = 0.3;
    // Text wraps only beyond the fitting width divided by this.
    static constexpr double kWrapFactor = 0.3;

private:
    static void post(const char* name, const std::shared_ptr<QVTextView>& view);

    // Held by the platform context, which lets go of it at a reset between tests.
    static std::shared_ptr<QVTextView>& activeView();
    static inline qv::BoxHandles::Reference s_reference;

    std::shared_ptr<QVTextLabel> m_label;
    qv::BoxHandles m_handles { kMinimumScale };
    double m_scale { 1.0 };
    double m_arg { 0 };
    std::string m_text;
    // The first text always reaches the label, also an empty one, so a new box shows its placeholder.
    bool m_textSet { false };
};
