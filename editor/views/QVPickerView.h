#pragma once

#include "editor/views/QVPickerDrum.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVPickerView;

class QVPickerViewDataSource {
public:
    virtual ~QVPickerViewDataSource() = default;
    virtual int64_t numberOfComponentsInPickerView(QVPickerView& pickerView) = 0;
    virtual int64_t pickerViewNumberOfRowsInComponent(QVPickerView& pickerView, int64_t component) = 0;
};

// Optional methods: nullopt / nullptr means "does not answer".
class QVPickerViewDelegate {
public:
    virtual ~QVPickerViewDelegate() = default;
    virtual std::optional<CGFloat> pickerViewWidthForComponent(QVPickerView&, int64_t component)
    {
        (void)component;
        return std::nullopt;
    }
    virtual std::optional<std::string> pickerViewTitleForRow(QVPickerView&, int64_t row, int64_t component)
    {
        (void)row;
        (void)component;
        return std::nullopt;
    }
    virtual std::shared_ptr<UIView> pickerViewViewForRow(
        QVPickerView&, int64_t row, int64_t component, const std::shared_ptr<UIView>& reusingView)
    {
        (void)row;
        (void)component;
        (void)reusingView;
        return nullptr;
    }
    virtual std::optional<CGFloat> pickerViewRowHeightForComponent(QVPickerView&, int64_t component)
    {
        (void)component;
        return std::nullopt;
    }
    virtual void pickerViewDidSelectRow(QVPickerView&, int64_t row, int64_t component)
    {
        (void)row;
        (void)component;
    }
};

// Drums side by side, one per component, each drum's tag its component; the picker forwards between them and its
// own data source and delegate.
class QVPickerView : public UIView, public QVPickerDrumDataSource, public QVPickerDrumDelegate {
    QV_OBJECT(QVPickerView, UIView)
public:
    static std::shared_ptr<QVPickerView> create(CGRect frame) { return std::make_shared<QVPickerView>(frame); }
    QVPickerView();
    explicit QVPickerView(CGRect frame);
    void awakeFromNib();

    // Held weakly; a different object asks for a new layout.
    std::shared_ptr<QVPickerViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<QVPickerViewDataSource>& dataSource);
    std::shared_ptr<QVPickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QVPickerViewDelegate>& delegate);

    // Components outside the columns are ignored.
    void reloadComponent(int64_t component);
    void selectRow(int64_t row, int64_t component, bool animated);
    // 0 for a component outside the columns.
    int64_t selectedRowInComponent(int64_t component);
    CGFloat widthForComponent(int64_t component);

    // Drums receive it at the next layout.
    const std::shared_ptr<UIColor>& foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(std::shared_ptr<UIColor> color) { m_foregroundColor = std::move(color); }

    const std::vector<std::shared_ptr<QVPickerDrum>>& drums() const { return m_drums; }
    bool didLoad() const { return m_didLoad; }

    // UIView
    void layoutSubviews() override;

    // QVPickerDrumDataSource, QVPickerDrumDelegate: forwarded with the drum's tag as the component.
    int64_t numberOfRowsInPickerDrum(QVPickerDrum& drum) override;
    std::optional<CGFloat> rowHeightInPickerDrum(QVPickerDrum& drum) override;
    std::shared_ptr<UIView> pickerDrumViewForRow(
        QVPickerDrum& drum, int64_t row, const std::shared_ptr<UIView>& reusingView) override;
    std::optional<std::string> pickerDrumTitleForRow(QVPickerDrum& drum, int64_t row) override;
    void pickerDrumDidSelectRow(QVPickerDrum& drum, int64_t row) override;

private:
    void customInit();
    std::shared_ptr<QVPickerDrum> drumAt(int64_t component) const;

    std::vector<std::shared_ptr<QVPickerDrum>> m_drums;
    std::weak_ptr<QVPickerViewDataSource> m_dataSource;
    std::weak_ptr<QVPickerViewDelegate> m_delegate;
    std::shared_ptr<UIColor> m_foregroundColor;
    bool m_didLoad { false };
};
