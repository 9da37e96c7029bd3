#pragma once

#include "editor/views/QVColorPickerView.h"
#include "editor/views/QVFontPickerView.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class NSNotification;
class QVCircleView;
class QVTextSettingView;
class UIColor;
class UIFont;
class UIGestureRecognizer;
class UIScrollView;
class UISlider;

// What the panel tells about changes a person made; every method is optional.
class QVTextSettingViewDelegate {
public:
    virtual ~QVTextSettingViewDelegate() = default;
    virtual void textSettingViewDidChangeText(QVTextSettingView&, const std::string& text) { (void)text; }
    virtual void textSettingViewDidChangeFillColor(QVTextSettingView&, const std::shared_ptr<UIColor>& color)
    {
        (void)color;
    }
    virtual void textSettingViewDidChangeBorderColor(QVTextSettingView&, const std::shared_ptr<UIColor>& color)
    {
        (void)color;
    }
    virtual void textSettingViewDidChangeBorderWidth(QVTextSettingView&, double width) { (void)width; }
    virtual void textSettingViewDidChangeFont(QVTextSettingView&, const std::shared_ptr<UIFont>& font) { (void)font; }
};

// Three pages side by side, one shown at a time: a text field, the colours (a picker that edits either the fill
// or the outline, chosen by two discs, and an outline-width slider) and a face picker. It keeps the settings a new
// box starts with and climbs above the keyboard while the text is edited.
class QVTextSettingView : public UIView,
                          public QVColorPickerViewDelegate,
                          public QVFontPickerViewDelegate,
                          public UITextViewDelegate {
    QV_OBJECT(QVTextSettingView, UIView)
public:
    // Built and wired: the pages need a shared owner to report to.
    static std::shared_ptr<QVTextSettingView> create(CGRect frame);
    QVTextSettingView() = default;
    explicit QVTextSettingView(CGRect frame)
        : UIView(frame)
    {
    }
    ~QVTextSettingView() override;
    // Runs once, on a panel held by a shared_ptr.
    void customInit();
    void setColorPanel();

    std::shared_ptr<QVTextSettingViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QVTextSettingViewDelegate>& delegate) { m_delegate = delegate; }

    const std::shared_ptr<UIView>& selectedMode() const { return m_selectedMode; }
    void setSelectedMode(const std::shared_ptr<UIView>& mode);
    void modeViewTapped(UIGestureRecognizer* sender);

    // Setting the text or the width reports nothing; a colour set for the mode shown comes back from the picker.
    std::string selectedText() const;
    void setSelectedText(const std::string& text);
    std::shared_ptr<UIColor> selectedFillColor() const;
    void setSelectedFillColor(const std::shared_ptr<UIColor>& color);
    std::shared_ptr<UIColor> selectedBorderColor() const;
    void setSelectedBorderColor(const std::shared_ptr<UIColor>& color);
    double selectedBorderWidth() const;
    void setSelectedBorderWidth(double width);
    std::shared_ptr<UIFont> selectedFont() const;
    void setSelectedFont(const std::shared_ptr<UIFont>& font);

    void setTextColor(const std::shared_ptr<UIColor>& color);
    void setFontPickerForegroundColor(const std::shared_ptr<UIColor>& color);
    void showSettingMenuWithIndex(int64_t index, bool animated);

    // The text field answers: the panel itself never takes the keyboard.
    bool isFirstResponder() const;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void keyBoardWillShow(const std::shared_ptr<NSNotification>& notification);
    void keyBoardWillHide(const std::shared_ptr<NSNotification>& notification);
    void keyBoardWillChange(const std::shared_ptr<NSNotification>& notification, CGFloat textViewHeight);

    void pathSliderDidChange(UISlider* slider);
    void colorPickerViewColorDidChange(QVColorPickerView&, const std::shared_ptr<UIColor>& color) override;
    void fontPickerViewDidSelectFont(QVFontPickerView&, const std::shared_ptr<UIFont>& font) override;
    void textViewDidChange(UITextView& textView) override;

    const std::shared_ptr<UIScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<UITextView>& textView() const { return m_textView; }
    const std::shared_ptr<UIView>& colorPanel() const { return m_colorPanel; }
    const std::shared_ptr<QVColorPickerView>& colorPickerView() const { return m_colorPickerView; }
    const std::shared_ptr<UISlider>& pathSlider() const { return m_pathSlider; }
    const std::shared_ptr<QVCircleView>& fillCircle() const { return m_fillCircle; }
    const std::shared_ptr<QVCircleView>& pathCircle() const { return m_pathCircle; }
    const std::shared_ptr<QVFontPickerView>& fontPickerView() const { return m_fontPickerView; }

    static constexpr CGFloat kTextViewEditingHeight = 80;

private:
    std::shared_ptr<UIScrollView> m_scrollView;
    std::shared_ptr<UITextView> m_textView;
    std::shared_ptr<UIView> m_colorPanel;
    std::shared_ptr<QVColorPickerView> m_colorPickerView;
    std::shared_ptr<UISlider> m_pathSlider;
    std::shared_ptr<QVCircleView> m_fillCircle;
    std::shared_ptr<QVCircleView> m_pathCircle;
    std::shared_ptr<QVFontPickerView> m_fontPickerView;
    std::weak_ptr<QVTextSettingViewDelegate> m_delegate;
    std::shared_ptr<UIView> m_selectedMode;
};
