/*
 * Lays drums side by side as columns and stands between them and the picker's own data source and
 * delegate. layoutSubviews asks for the number of components, makes or reuses a drum for each,
 * tags it with its index and reloads it. The drum's questions then come back to the picker, which
 * passes them on with the tag as the component. The picker owns the drums while they hold it
 * weakly, so no ownership cycle arises.
 */
#include "editor/views/QVPickerView.h"

#include "platform/graphics/UIColor.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// Beyond any real column count; a data source answering more is treated as broken rather than allocating drums.
constexpr int64_t kMaxComponents = 64;

} // namespace

QVPickerView::QVPickerView()
    : QVPickerView(CGRectZero)
{
}

QVPickerView::QVPickerView(CGRect frame)
    : UIView(frame)
{
    customInit();
}

void QVPickerView::awakeFromNib() { customInit(); }

void QVPickerView::customInit()
{
    m_didLoad = false;
    // Clearing the vector alone would leave the drums on screen, since a superview keeps its
    // subviews alive.
    for (const auto& drum : m_drums)
        drum->removeFromSuperview();
    m_drums.clear();
}

void QVPickerView::setDataSource(const std::shared_ptr<QVPickerViewDataSource>& dataSource)
{
    // A changed source only marks the columns stale; the next reloadComponent or selectRow then
    // lays them all out first.
    if (dataSource != m_dataSource.lock())
        m_didLoad = false;
    m_dataSource = dataSource;
}

void QVPickerView::setDelegate(const std::shared_ptr<QVPickerViewDelegate>& delegate)
{
    if (delegate != m_delegate.lock())
        m_didLoad = false;
    m_delegate = delegate;
}

std::shared_ptr<QVPickerDrum> QVPickerView::drumAt(int64_t component) const
{
    if (component < 0 || component >= static_cast<int64_t>(m_drums.size()))
        return nullptr;
    return m_drums[static_cast<size_t>(component)];
}

void QVPickerView::reloadComponent(int64_t component)
{
    if (!m_didLoad)
        layoutSubviews();
    if (auto drum = drumAt(component))
        drum->reload();
}

void QVPickerView::selectRow(int64_t row, int64_t component, bool animated)
{
    // The drums have to exist before one can take a row, so a selection made ahead of the first
    // display is not lost.
    if (!m_didLoad)
        layoutSubviews();
    if (auto drum = drumAt(component))
        drum->selectRow(row, animated);
}

int64_t QVPickerView::selectedRowInComponent(int64_t component)
{
    // Runs no layout, unlike reloadComponent and selectRow, so before the first one the answer is
    // 0.
    auto drum = drumAt(component);
    return drum ? drum->selectedRow() : 0;
}

CGFloat QVPickerView::widthForComponent(int64_t component)
{
    if (auto delegate = m_delegate.lock()) {
        if (auto width = delegate->pickerViewWidthForComponent(*this, component))
            return *width;
    }
    // Zero stands for no width of its own; layoutSubviews replaces it with an equal share.
    return 0;
}

void QVPickerView::layoutSubviews()
{
    // The drums are subviews and call back into the picker, which needs the picker shared.
    auto self = std::dynamic_pointer_cast<QVPickerView>(weak_from_this().lock());
    if (!self)
        return;
    auto dataSource = m_dataSource.lock();
    int64_t n = dataSource ? dataSource->numberOfComponentsInPickerView(*this) : 0;
    n = std::clamp<int64_t>(n, 0, kMaxComponents);
    const CGSize size = bounds().size;
    CGFloat x = 0;
    for (int64_t i = 0; i < n; ++i) {
        CGFloat w = widthForComponent(i);
        // The share is the full width over the column count, whatever other columns asked for: 300
        // across 3 columns gives 100.
        if (w == 0 || !std::isfinite(w))
            w = size.width / static_cast<CGFloat>(n);
        const CGRect frame = CGRectMake(x, 0, w, size.height);
        // Reusing a drum keeps its selected row across layouts. A missing one is always next in
        // line, so push_back places it at index i.
        auto drum = drumAt(i);
        if (!drum) {
            drum = QVPickerDrum::create(frame);
            m_drums.push_back(drum);
            addSubview(drum);
        }
        drum->setFrame(frame);
        // Tag, colour, data source and delegate must be set before reload, which draws the veil in
        // that colour and calls back into the picker, where the tag tells the columns apart.
        drum->setTag(static_cast<long>(i));
        drum->setBackgroundColor(UIColor::clearColor());
        drum->setForegroundColor(m_foregroundColor);
        drum->setDataSource(self);
        drum->setDelegate(self);
        drum->reload();
        x += w;
    }
    // Surplus drums go from the end: if 5 columns become 3, the first three keep their selection.
    while (static_cast<int64_t>(m_drums.size()) > n) {
        m_drums.back()->removeFromSuperview();
        m_drums.pop_back();
    }
    m_didLoad = true;
}

int64_t QVPickerView::numberOfRowsInPickerDrum(QVPickerDrum& drum)
{
    auto dataSource = m_dataSource.lock();
    return dataSource ? dataSource->pickerViewNumberOfRowsInComponent(*this, drum.tag()) : 0;
}

std::optional<CGFloat> QVPickerView::rowHeightInPickerDrum(QVPickerDrum& drum)
{
    if (auto delegate = m_delegate.lock()) {
        if (auto height = delegate->pickerViewRowHeightForComponent(*this, drum.tag()))
            return height;
    }
    // Answers even without a delegate, so the drum's own default is not reached while the picker
    // is its delegate.
    return std::ceil(bounds().size.height / 3);
}

std::shared_ptr<UIView> QVPickerView::pickerDrumViewForRow(
    QVPickerDrum& drum, int64_t row, const std::shared_ptr<UIView>& reusingView)
{
    auto delegate = m_delegate.lock();
    // On nullptr the drum shows a label with the text from pickerDrumTitleForRow.
    return delegate ? delegate->pickerViewViewForRow(*this, row, drum.tag(), reusingView) : nullptr;
}

std::optional<std::string> QVPickerView::pickerDrumTitleForRow(QVPickerDrum& drum, int64_t row)
{
    if (auto delegate = m_delegate.lock()) {
        if (auto title = delegate->pickerViewTitleForRow(*this, row, drum.tag()))
            return title;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%ld - %" PRId64, drum.tag(), row);
    return std::string(text);
}

void QVPickerView::pickerDrumDidSelectRow(QVPickerDrum& drum, int64_t row)
{
    // A scroll reports each new row as it reaches the centre, not only the one it rests on.
    if (auto delegate = m_delegate.lock())
        delegate->pickerViewDidSelectRow(*this, row, drum.tag());
}
