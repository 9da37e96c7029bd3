#pragma once

#include "editor/views/QVPickerView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QVFontPickerView;
class UIFont;

// The point size at which the font list is built and fonts are compared.
extern const CGFloat kQVFontPickerViewConstantFontSize;

class QVFontPickerViewDelegate {
public:
    virtual ~QVFontPickerViewDelegate() = default;
    virtual void fontPickerViewDidSelectFont(QVFontPickerView&, const std::shared_ptr<UIFont>& font) { (void)font; }
};

// A two-column drum picker: every installed face (each row a sample in its own face) and a list of point sizes.
// Hiding the size column lays it out beyond the clipped bounds, so only the face is chosen.
class QVFontPickerView : public UIView, public QVPickerViewDataSource, public QVPickerViewDelegate {
    QV_OBJECT(QVFontPickerView, UIView)
public:
    static std::vector<std::shared_ptr<UIFont>> allFontList();
    static std::vector<double> defaultSizes();
    static std::shared_ptr<UIFont> defaultFont();

    // A font picker with its picker view, fonts, sizes and default font. The constructors make an empty shell:
    // adding the picker view needs a shared owner.
    static std::shared_ptr<QVFontPickerView> create(CGRect frame);
    QVFontPickerView();
    explicit QVFontPickerView(CGRect frame);
    ~QVFontPickerView() override;

    std::shared_ptr<QVFontPickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QVFontPickerViewDelegate>& delegate) { m_delegate = delegate; }

    const std::vector<std::shared_ptr<UIFont>>& fontList() const { return m_fontList; }
    void setFontList(std::vector<std::shared_ptr<UIFont>> fontList);
    const std::vector<double>& fontSizes() const { return m_fontSizes; }
    void setFontSizes(std::vector<double> fontSizes);

    // The selected face at the selected size; nullptr while either list is empty. Setting never reports.
    std::shared_ptr<UIFont> font();
    void setFont(const std::shared_ptr<UIFont>& font);

    bool sizeComponentHidden() const { return m_sizeComponentHidden; }
    void setSizeComponentHidden(bool hidden);

    // Shown by rows made or refreshed afterwards.
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    const std::shared_ptr<UIColor>& textColor() const { return m_textColor; }
    void setTextColor(std::shared_ptr<UIColor> color) { m_textColor = std::move(color); }

    std::shared_ptr<UIColor> foregroundColor() const;
    void setForegroundColor(std::shared_ptr<UIColor> color);

    const std::shared_ptr<QVPickerView>& pickerView() const { return m_pickerView; }

    // QVPickerViewDataSource
    int64_t numberOfComponentsInPickerView(QVPickerView& pickerView) override;
    int64_t pickerViewNumberOfRowsInComponent(QVPickerView& pickerView, int64_t component) override;
    // QVPickerViewDelegate
    std::optional<CGFloat> pickerViewRowHeightForComponent(QVPickerView& pickerView, int64_t component) override;
    std::optional<CGFloat> pickerViewWidthForComponent(QVPickerView& pickerView, int64_t component) override;
    std::shared_ptr<UIView> pickerViewViewForRow(
        QVPickerView& pickerView, int64_t row, int64_t component, const std::shared_ptr<UIView>& reusingView) override;
    void pickerViewDidSelectRow(QVPickerView& pickerView, int64_t row, int64_t component) override;

private:
    class Forwarder;

    void initFontPicker();

    std::shared_ptr<QVPickerView> m_pickerView;
    // The picker's data source and delegate: a view cannot hand itself out as shared while being constructed.
    std::shared_ptr<Forwarder> m_forwarder;
    std::weak_ptr<QVFontPickerViewDelegate> m_delegate;
    std::vector<std::shared_ptr<UIFont>> m_fontList;
    std::vector<double> m_fontSizes;
    std::string m_text;
    std::shared_ptr<UIColor> m_textColor;
    bool m_sizeComponentHidden { false };
};
