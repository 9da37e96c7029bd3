#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class NSNotification;
class QVImageToolBase;
class UIButton;
class UILabel;

// The translucent panel over the image while resizing: the original size, the new width and height fields and the
// chain that locks their ratio. The two fields are the only store of the new size.
class QVResizePanel : public UIView, public UITextFieldDelegate, public UIGestureRecognizerDelegate {
    QV_OBJECT(QVResizePanel, UIView)
public:
    // The tool only lends the chain images; it may be null.
    static std::shared_ptr<QVResizePanel> initWithFrame(
        CGRect frame, CGSize originalSize, const std::shared_ptr<QVImageToolBase>& tool);
    explicit QVResizePanel(CGRect frame);
    ~QVResizePanel() override;

    // Lowered to at least 1; then the current width is applied again under the new limit.
    void setLimitSize(double limit);
    void setImageWidth(double width);
    void setImageHeight(double height);
    // The float values of the two fields' texts.
    CGSize imageSize() const;

    void chainBtnDidPush(UIButton* sender);
    void textFieldDidChanged(UITextField* sender);
    void viewDidTap(UIGestureRecognizer* recognizer);
    void keyBoardWillChange(const std::shared_ptr<NSNotification>& notification);

    // Deletions pass; otherwise at most four characters, ASCII digits only, no leading "0" in an empty field.
    bool textFieldShouldChangeCharactersInRange(
        UITextField& textField, NSRange range, const std::string& replacementString) override;
    // The fields and the chain keep their own touches, so a tap on them never closes the keyboard.
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) override;
    // Non-empty, ASCII digits only, and not starting with "0" when `emptyField`.
    static bool isNumber(const std::string& text, bool emptyField);

    double limitSize() const { return m_limitSize; }
    CGSize originalSize() const { return m_originalSize; }
    const std::shared_ptr<UIView>& infoPanel() const { return m_infoPanel; }
    const std::shared_ptr<UITextField>& fieldW() const { return m_fieldW; }
    const std::shared_ptr<UITextField>& fieldH() const { return m_fieldH; }
    const std::shared_ptr<UIButton>& chainBtn() const { return m_chainBtn; }
    const std::shared_ptr<UILabel>& originalSizeLabel() const { return m_originalSizeLabel; }

private:
    void initWithFrame();
    void initInfoPanelWithTool(const std::shared_ptr<QVImageToolBase>& tool);
    // setImageWidth / setImageHeight; `mayRecurse` bounds the partner's clamp to one step.
    void setSide(double value, bool width, bool mayRecurse = true);
    bool chained() const;

    std::shared_ptr<UIView> m_infoPanel;
    std::shared_ptr<UILabel> m_originalSizeLabel;
    CGSize m_originalSize {};
    double m_limitSize { 3200 };
    std::shared_ptr<UITextField> m_fieldW;
    std::shared_ptr<UITextField> m_fieldH;
    std::shared_ptr<UIButton> m_chainBtn;
};
