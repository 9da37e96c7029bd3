#pragma once

#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QVPickerDrum;
class UIColor;
class UIImage;
class UIImageView;

class QVPickerDrumDataSource {
public:
    virtual ~QVPickerDrumDataSource() = default;
    virtual int64_t numberOfRowsInPickerDrum(QVPickerDrum& drum) = 0;
};

// Optional methods: nullopt / nullptr means "does not answer", and the drum falls back to its own default.
class QVPickerDrumDelegate {
public:
    virtual ~QVPickerDrumDelegate() = default;
    virtual std::optional<CGFloat> rowHeightInPickerDrum(QVPickerDrum&) { return std::nullopt; }
    virtual std::shared_ptr<UIView> pickerDrumViewForRow(
        QVPickerDrum&, int64_t row, const std::shared_ptr<UIView>& reusingView)
    {
        (void)row;
        (void)reusingView;
        return nullptr;
    }
    virtual std::optional<std::string> pickerDrumTitleForRow(QVPickerDrum&, int64_t row)
    {
        (void)row;
        return std::nullopt;
    }
    virtual void pickerDrumDidSelectRow(QVPickerDrum&, int64_t row) { (void)row; }
};

// One endless column: a ring of a few row views recycled over a tall scroll surface, a veil over all but the
// centre band, and a snap to the nearest row when a scroll ends. The row in the centre band is the selection.
class QVPickerDrum : public UIView, public UIScrollViewDelegate {
    QV_OBJECT(QVPickerDrum, UIView)
public:
    // Rows of the scroll surface; the ring rests in its middle after every layout.
    static constexpr int64_t kSurfaceRows = 10000;
    static constexpr double kSnapDuration = 0.25;

    // A drum ready to use. Subviews need a shared owner, so a drum made by a constructor adds them at its first
    // layout.
    static std::shared_ptr<QVPickerDrum> create(CGRect frame);
    QVPickerDrum();
    explicit QVPickerDrum(CGRect frame);
    void awakeFromNib();

    // Held weakly; a different object than the one held asks for a new build of the ring.
    std::shared_ptr<QVPickerDrumDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<QVPickerDrumDataSource>& dataSource);
    std::shared_ptr<QVPickerDrumDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QVPickerDrumDelegate>& delegate);

    void reload();
    // Shows the row at once (the flag is kept for callers); a row out of range wraps and the wrapped row is reported.
    void selectRow(int64_t row, bool animated);
    int64_t selectedRow() const { return m_centerContentIndex; }
    int64_t centerContentIndex() const { return m_centerContentIndex; }
    // Brings the index into the rows and reports a change to the delegate.
    void setCenterContentIndex(int64_t index);

    // The veil picks a new colour up at the next layout.
    const std::shared_ptr<UIColor>& foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(std::shared_ptr<UIColor> color) { m_foregroundColor = std::move(color); }

    CGFloat rowHeight();
    // The veil: the drum's size in the foreground colour with the centre band cleared. nullptr for an empty drum.
    std::shared_ptr<UIImage> foregroundImage() const;

    // The data row shown at a content index of the ring.
    int64_t rowNumberFromIndex(int64_t index) const;
    std::shared_ptr<UIView> viewForIndex(int64_t index, const std::shared_ptr<UIView>& reusingView);
    std::string titleForIndex(int64_t index);

    // State of the last layout, for callers that line views up with the rows.
    CGFloat viewWidth() const { return m_viewWidth; }
    CGFloat viewHeight() const { return m_viewHeight; }
    int64_t viewCount() const { return m_viewNum; }
    int64_t rowCount() const { return m_rowNum; }
    int64_t topContentIndex() const { return m_topContentIndex; }
    bool didLoad() const { return m_didLoad; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<UIImageView>& veilView() const { return m_imageView; }
    // The row view of each ring slot, top slot first after a build.
    std::shared_ptr<UIView> viewInSlot(int64_t slot) const;

    void refreshViews();
    void scrollWithDirection(bool up);
    void adjustContentOffset();

    // UIView
    void layoutSubviews() override;

    // UIScrollViewDelegate
    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

private:
    void customInit();
    void attachSubviews();
    int64_t calcViewIndex(int64_t index, int64_t step) const;

    std::weak_ptr<QVPickerDrumDataSource> m_dataSource;
    std::weak_ptr<QVPickerDrumDelegate> m_delegate;
    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<UIScrollView> m_scrollView;
    std::shared_ptr<UIColor> m_foregroundColor;
    // Ring slots; m_ring[i] is the view of slot i.
    std::vector<std::shared_ptr<UIView>> m_ring;
    CGFloat m_viewWidth { 0 };
    CGFloat m_viewHeight { 0 };
    int64_t m_viewNum { 0 };
    int64_t m_rowNum { 0 };
    int64_t m_topContentIndex { 0 };
    int64_t m_topViewIndex { 0 };
    int64_t m_bottomViewIndex { 0 };
    int64_t m_centerContentIndex { 0 };
    bool m_didLoad { false };
};
