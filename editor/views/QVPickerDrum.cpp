/*
 * Shows one endless column of rows by recycling a handful of views over a tall scroll surface. A
 * layout measures the row height and count, draws the veil and rebuilds the ring of views around
 * the selected row in the middle of the surface. After that, scrollViewDidScroll turns the offset
 * into whole row steps, and each step carries one view from one end of the ring to the other,
 * refills it and updates the selection. The scroll offset, m_topContentIndex and the two end slots
 * are reset together by a rebuild, and stepping relies on them agreeing.
 */
#include "editor/views/QVPickerDrum.h"

#include "editor/framework/UIView+Frame.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <cmath>

namespace {

// Wraps any index into [0, count): negative indices far below zero land on a real row too, so a short list
// never shows blank rows in the endless wheel.
int64_t wrapped(int64_t index, int64_t count)
{
    // The remainder takes the sign of the index: -7 % 5 is -2, which becomes 3. The count must be
    // above zero, and callers check that first.
    const int64_t r = index % count;
    return r < 0 ? r + count : r;
}

} // namespace

std::shared_ptr<QVPickerDrum> QVPickerDrum::create(CGRect frame)
{
    auto drum = std::make_shared<QVPickerDrum>(frame);
    drum->attachSubviews();
    return drum;
}

QVPickerDrum::QVPickerDrum()
    : QVPickerDrum(CGRectZero)
{
}

QVPickerDrum::QVPickerDrum(CGRect frame)
    : UIView(frame)
{
    customInit();
}

void QVPickerDrum::awakeFromNib()
{
    customInit();
    attachSubviews();
}

// awakeFromNib runs this again on a drum the constructor has set up, so the earlier veil and
// scroll view are taken out before new ones replace them. The selection goes back to row 0.
void QVPickerDrum::customInit()
{
    m_didLoad = false;
    m_centerContentIndex = 0;
    m_foregroundColor = UIColor::colorWithWhite(1.0, 0.5);
    if (m_imageView)
        m_imageView->removeFromSuperview();
    if (m_scrollView)
        m_scrollView->removeFromSuperview();
    m_ring.clear();

    const uint32_t flexible = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    m_imageView = std::make_shared<UIImageView>(bounds());
    m_imageView->setAutoresizingMask(flexible);
    // The veil only shades; touches go through to the surface below.
    m_imageView->setUserInteractionEnabled(false);

    m_scrollView = std::make_shared<UIScrollView>(bounds());
    m_scrollView->setAutoresizingMask(flexible);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    // Paging would stop at multiples of the scroll view's own height; adjustContentOffset snaps to
    // rows instead.
    m_scrollView->setPagingEnabled(false);
}

void QVPickerDrum::attachSubviews()
{
    // Only a drum that lives in a shared_ptr can be a superview and hand itself out as the scroll delegate.
    auto self = std::dynamic_pointer_cast<QVPickerDrum>(weak_from_this().lock());
    if (!self)
        return;
    // Each step checks first, so running this on every layout and refresh adds nothing twice.
    if (m_imageView->superview().get() != this)
        addSubview(m_imageView);
    // Index 0 puts the scroll view beneath the veil, which was added before it.
    if (m_scrollView->superview().get() != this)
        insertSubviewAtIndex(m_scrollView, 0);
    if (!m_scrollView->delegate())
        m_scrollView->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self));
}

void QVPickerDrum::setDataSource(const std::shared_ptr<QVPickerDrumDataSource>& dataSource)
{
    // Clearing the flag rebuilds nothing by itself. It makes the next selectRow run a full layout,
    // which counts the rows again, instead of the shorter refresh.
    if (dataSource != m_dataSource.lock())
        m_didLoad = false;
    m_dataSource = dataSource;
}

void QVPickerDrum::setDelegate(const std::shared_ptr<QVPickerDrumDelegate>& delegate)
{
    if (delegate != m_delegate.lock())
        m_didLoad = false;
    m_delegate = delegate;
}

void QVPickerDrum::reload()
{
    m_didLoad = false;
    layoutSubviews();
}

void QVPickerDrum::selectRow(int64_t row, bool animated)
{
    (void)animated;
    // Stored unwrapped and without a report. refreshViews then passes it through
    // setCenterContentIndex, which sees no change for a row in range and stays silent; with 10
    // rows, 12 becomes 2 there and is reported.
    m_centerContentIndex = row;
    if (m_didLoad) {
        m_didLoad = false;
        refreshViews();
    } else {
        layoutSubviews();
    }
}

// Changes the number only and moves no view. The new value is stored before the delegate is told,
// so selectedRow() is already right inside the callback. Without rows the index is 0.
void QVPickerDrum::setCenterContentIndex(int64_t index)
{
    const int64_t value = m_rowNum >= 1 ? wrapped(index, m_rowNum) : 0;
    if (value == m_centerContentIndex)
        return;
    m_centerContentIndex = value;
    if (auto delegate = m_delegate.lock())
        delegate->pickerDrumDidSelectRow(*this, value);
}

CGFloat QVPickerDrum::rowHeight()
{
    if (auto delegate = m_delegate.lock()) {
        if (auto height = delegate->rowHeightInPickerDrum(*this))
            return *height;
    }
    // A third of the height, rounded up: a drum 200 high gets rows of 67.
    return std::ceil(bounds().size.height / 3);
}

std::shared_ptr<UIImage> QVPickerDrum::foregroundImage() const
{
    const CGSize size = frame().size;
    // Written as a negated test so that a NaN size is turned away too.
    if (!(size.width > 0 && size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    auto context = UIGraphicsGetCurrentContext();
    if (context) {
        if (m_foregroundColor) {
            CGContextSetFillColorWithColor(context, m_foregroundColor->CGColor());
            CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
        }
        // Clearing after the fill cuts the window: a drum 150 high with rows of 50 is left clear
        // from 50 to 100.
        CGContextClearRect(context, CGRectMake(0, (size.height - m_viewHeight) / 2, size.width, m_viewHeight));
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

int64_t QVPickerDrum::rowNumberFromIndex(int64_t index) const
{
    // Without rows the index passes through as it is, and the range checks in viewForIndex and
    // titleForIndex then reject it.
    return m_rowNum == 0 ? index : wrapped(index, m_rowNum);
}

std::shared_ptr<UIView> QVPickerDrum::viewForIndex(int64_t index, const std::shared_ptr<UIView>& reusingView)
{
    const int64_t row = rowNumberFromIndex(index);
    if (row < 0 || row >= m_rowNum)
        return nullptr;
    auto delegate = m_delegate.lock();
    return delegate ? delegate->pickerDrumViewForRow(*this, row, reusingView) : nullptr;
}

std::string QVPickerDrum::titleForIndex(int64_t index)
{
    const int64_t row = rowNumberFromIndex(index);
    if (row < 0 || row >= m_rowNum)
        return {};
    if (auto delegate = m_delegate.lock()) {
        if (auto title = delegate->pickerDrumTitleForRow(*this, row))
            return *title;
    }
    return {};
}

std::shared_ptr<UIView> QVPickerDrum::viewInSlot(int64_t slot) const
{
    if (slot < 0 || slot >= static_cast<int64_t>(m_ring.size()))
        return nullptr;
    return m_ring[static_cast<size_t>(slot)];
}

int64_t QVPickerDrum::calcViewIndex(int64_t index, int64_t step) const
{
    // Keeps slot numbers circular: with 5 slots, one step back from slot 0 is slot 4.
    return m_viewNum > 0 ? wrapped(index + step + m_viewNum, m_viewNum) : 0;
}

void QVPickerDrum::layoutSubviews()
{
    attachSubviews();
    // The scroll view's bounds origin is its offset: taking the drum's origin would scroll the built ring by
    // thousands of rows and report each one. Only the size follows; the ring is rebuilt below anyway.
    const CGPoint offset = m_scrollView->contentOffset();
    m_scrollView->setBounds(CGRectMake(offset.x, offset.y, bounds().size.width, bounds().size.height));
    m_viewNum = 0;
    m_viewWidth = bounds().size.width;
    // The height has to be known before the veil is drawn, since its clear band is that high, and
    // the row count before refreshViews, which wraps the selection by it.
    m_viewHeight = rowHeight();
    auto dataSource = m_dataSource.lock();
    // A negative count is no data.
    m_rowNum = dataSource ? std::max<int64_t>(0, dataSource->numberOfRowsInPickerDrum(*this)) : 0;
    m_imageView->setImage(foregroundImage());
    refreshViews();
}

void QVPickerDrum::refreshViews()
{
    attachSubviews();
    // Walks a copy, because removing a view changes the scroll view's own list.
    for (const auto& view : std::vector<std::shared_ptr<UIView>>(m_scrollView->subviews()))
        view->removeFromSuperview();
    // The ring stays empty while the offset is set below, so a scrollViewDidScroll raised by that
    // jump returns early instead of recycling rows.
    m_ring.clear();
    // Fits the selection to the current count: if 10 rows shrink to 4, row 7 becomes 3 and is
    // reported.
    setCenterContentIndex(m_centerContentIndex);

    // Without a usable row height there is nothing to lay out, and scrolling is not followed until there is.
    const bool usable = m_viewHeight > 0 && std::isfinite(m_viewHeight);
    const CGFloat height = bounds().size.height;
    // The result is odd, so one slot is the middle. Height 150 with rows of 50 gives 2 * ceil(100
    // / 100) + 3 = 5: three rows in view and a spare at each end.
    m_viewNum = usable
        ? 2 * static_cast<int64_t>(std::ceil(std::max<CGFloat>(0, height - m_viewHeight) / (2 * m_viewHeight))) + 3
        : 0;
    const CGFloat surface = usable ? m_viewHeight * kSurfaceRows : 0;
    m_scrollView->setContentOffset(CGPointMake(0, surface * 0.5));
    m_scrollView->setContentSize(CGSizeMake(0, surface));

    const int64_t half = m_viewNum / 2;
    // Puts the middle slot in the centre band. In the same example the offset is 250000, so slots
    // start at 249950 and the middle one stands at 250050, 50 below the visible top.
    CGFloat y = m_scrollView->contentOffset().y + (m_scrollView->bounds().size.height - m_viewHeight) / 2
        - static_cast<CGFloat>(half) * m_viewHeight;
    for (int64_t i = 0; i < m_viewNum; ++i) {
        // May be negative or past the end; the lookups wrap it. With 3 rows around row 0 the five
        // slots show rows 1, 2, 0, 1, 2.
        const int64_t k = m_centerContentIndex - half + i;
        auto view = viewForIndex(k, nullptr);
        if (!view) {
            auto label = std::make_shared<UILabel>();
            label->setTextAlignment(NSTextAlignment::Center);
            label->setText(titleForIndex(k));
            view = label;
        }
        view->setFrame(CGRectMake(0, y, m_viewWidth, m_viewHeight));
        m_scrollView->addSubview(view);
        m_ring.push_back(view);
        y += m_viewHeight;
    }
    m_topContentIndex = kSurfaceRows / 2;
    m_topViewIndex = 0;
    m_bottomViewIndex = m_viewNum - 1;
    m_didLoad = true;
}

void QVPickerDrum::scrollViewDidScroll(UIScrollView& scrollView)
{
    if (!(m_viewHeight > 0) || !std::isfinite(m_viewHeight) || m_ring.empty())
        return;
    // Rows travelled since the last step, negative when the offset shrinks. A row counts once half
    // of it has passed: with rows of 50 and top index 5000, offset 250080 gives 1.6 and two steps,
    // 250020 gives 0.4 and none.
    const double p = scrollView.contentOffset().y / m_viewHeight - static_cast<double>(m_topContentIndex);
    if (!std::isfinite(p))
        return;
    // Bounded by the ring's surface, so an absurd offset cannot spin here for long.
    const double crossings = std::floor(std::fabs(p) + 0.5);
    const int64_t n = static_cast<int64_t>(std::min<double>(crossings, kSurfaceRows * 2));
    for (int64_t i = 0; i < n; ++i)
        scrollWithDirection(p < 0);
}

void QVPickerDrum::scrollWithDirection(bool up)
{
    const int64_t s = up ? m_bottomViewIndex : m_topViewIndex;
    const int64_t d = up ? -1 : 1;
    if (s < 0 || s >= static_cast<int64_t>(m_ring.size()))
        return;
    m_topContentIndex += d;
    setCenterContentIndex(m_centerContentIndex + d);

    const int64_t m = m_centerContentIndex;
    const int64_t half = m_viewNum / 2;
    // The row entering at the far end, counted from the centre already moved: with 5 slots and
    // centre 5 it is 3 going up and 7 going down.
    const int64_t k = up ? m - half : m - half + m_viewNum - 1;

    auto old = m_ring[static_cast<size_t>(s)];
    auto view = viewForIndex(k, old);
    // With no view from the delegate the old one stays in its slot, and a label gets the new
    // title. A different view takes over the old frame first, because the move below is relative
    // to it.
    if (!view) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(old))
            label->setText(titleForIndex(k));
        view = old;
    } else if (view != old) {
        view->setFrame(old->frame());
        old->removeFromSuperview();
        m_scrollView->addSubview(view);
        m_ring[static_cast<size_t>(s)] = view;
    }
    // Shifts by the whole ring: 5 slots of 50 take the top view from 249950 to 250200, just under
    // the last one at 250150.
    setTop(view, top(view) + static_cast<CGFloat>(d) * m_viewHeight * static_cast<CGFloat>(m_viewNum));

    // Both ends advance together: going down from top 0 and bottom 4 gives top 1 and bottom 0, the
    // slot just recycled.
    m_topViewIndex = calcViewIndex(m_topViewIndex, d);
    m_bottomViewIndex = calcViewIndex(m_bottomViewIndex, d);
}

void QVPickerDrum::adjustContentOffset()
{
    // The animation block holds the scroll view itself, so it does not depend on the drum staying
    // alive. The target is the nearest row because scrollViewDidScroll keeps m_topContentIndex
    // within half a row of the offset.
    auto scrollView = m_scrollView;
    const CGPoint target = CGPointMake(0, m_viewHeight * static_cast<CGFloat>(m_topContentIndex));
    UIView::animateWithDuration(kSnapDuration, 0, UIViewAnimationOptionBeginFromCurrentState,
        [scrollView, target] { scrollView->setContentOffset(target); });
}

void QVPickerDrum::scrollViewDidEndDragging(UIScrollView&, bool decelerate)
{
    (void)decelerate;
    // Snaps as the finger lifts, whether or not the scroll would coast; a coast that does run is
    // snapped again when it ends.
    adjustContentOffset();
}

void QVPickerDrum::scrollViewDidEndDecelerating(UIScrollView&) { adjustContentOffset(); }
