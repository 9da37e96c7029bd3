/*
 * Keeps a cell on screen for each valid item the layout places in view, and turns touches into
 * highlights and selection. Changes to data, layout or size only mark the counts or the placement
 * stale; ensureLayout rebuilds them, and tile then matches m_visibleCells to the bounds, pooling
 * cells that left and asking the data source for those that came in. Layout passes, scrolling and
 * cell queries go through tile. m_selected is a sorted list of index paths held apart from the
 * cells, so selection outlives a cell's recycling. Data source and delegate calls can lead back
 * into the view, which shapes the order of many steps.
 */
#include "platform/uikit/UICollectionView.h"

#include "platform/foundation/NSLog.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>
#include <utility>

UICollectionView::UICollectionView()
    : UICollectionView(CGRectZero, nullptr)
{
}

UICollectionView::UICollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout)
    : UIScrollView(frame)
    , m_layout(layout ? std::move(layout) : std::make_shared<UICollectionViewFlowLayout>())
{
}

UICollectionView::~UICollectionView() = default;

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout)
{
    // The other methods use m_layout without a null check and the constructor fills it too, so a
    // null is ignored here to keep it set.
    if (!layout)
        return;
    // The old layout lets go of the view at once; the new one is given the view when ensureLayout
    // next runs.
    if (m_layout)
        m_layout->setCollectionView({});
    m_layout = std::move(layout);
    invalidateLayout();
}

void UICollectionView::setDataSource(const std::shared_ptr<UICollectionViewDataSource>& dataSource)
{
    m_dataSource = dataSource;
    // Cells on screen and the selection stay, unlike in reloadData. Items beyond the new counts
    // lose their cells at the next tile.
    m_countsValid = false;
    invalidateLayout();
}

std::shared_ptr<UICollectionViewDelegate> UICollectionView::delegate() const
{
    // Gives null when the scroll view's delegate is of another kind, so callers check the result
    // before each use.
    return std::dynamic_pointer_cast<UICollectionViewDelegate>(UIScrollView::delegate());
}

void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& delegate)
{
    UIScrollView::setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(delegate));
    invalidateLayout();
}

void UICollectionView::invalidateLayout()
{
    // The counts stay valid, so a change of layout alone does not question the data source again.
    // The work waits for the layout pass or for the next query.
    m_layoutValid = false;
    setNeedsLayout();
}

// Cells

void UICollectionView::registerClassForCellWithReuseIdentifier(Class cellClass, const std::string& identifier)
{
    if (!cellClass) {
        m_factories.erase(identifier);
        return;
    }
    // An instance that is not a cell casts to null, which dequeuing answers with a plain cell.
    registerCellFactory(identifier,
        [cellClass] { return std::dynamic_pointer_cast<UICollectionViewCell>(cellClass->createInstance()); });
}

void UICollectionView::registerCellFactory(const std::string& identifier, CellFactory factory)
{
    if (factory)
        m_factories[identifier] = std::move(factory);
    else
        m_factories.erase(identifier);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const NSIndexPath& indexPath)
{
    std::shared_ptr<UICollectionViewCell> cell;
    // The pool works as a stack, the cell put in last coming out first. Only pooled cells get
    // prepareForReuse; new ones do not.
    auto pooled = m_reusePool.find(identifier);
    if (pooled != m_reusePool.end() && !pooled->second.empty()) {
        cell = pooled->second.back();
        pooled->second.pop_back();
        cell->prepareForReuse();
    } else {
        auto factory = m_factories.find(identifier);
        if (factory != m_factories.end())
            cell = factory->second();
        // Reached both when nothing is registered and when the factory itself answered null.
        if (!cell) {
            qv::logLine("UICollectionView: no cell class or factory for the reuse identifier '" + identifier + "'");
            cell = std::make_shared<UICollectionViewCell>();
        }
    }
    // Stamped on plain and new cells as well, because enqueue files a cell under this name.
    cell->m_reuseIdentifier = identifier;
    if (auto attributes = layoutAttributesForItemAtIndexPath(indexPath))
        cell->setFrame(attributes->frame);
    // Binary search relies on m_selected being sorted. The setter, which subclasses may override,
    // runs only when the state differs.
    bool selected = std::binary_search(m_selected.begin(), m_selected.end(), indexPath);
    if (cell->isSelected() != selected)
        cell->setSelected(selected);
    return cell;
}

void UICollectionView::enqueue(const std::shared_ptr<UICollectionViewCell>& cell)
{
    if (cell->superview().get() == this)
        cell->removeFromSuperview();
    // A cell made without dequeuing has no identifier to be asked for by, so it is let go instead
    // of pooled.
    if (cell->reuseIdentifier().empty())
        return;
    auto& pool = m_reusePool[cell->reuseIdentifier()];
    // A cell pooled twice could be handed out for two items at once.
    if (std::find(pool.begin(), pool.end(), cell) == pool.end())
        pool.push_back(cell);
}

// Data and layout

long UICollectionView::numberOfSections()
{
    if (!m_countsValid) {
        // Set before the data source is called, so that a data source asking for the counts from
        // inside these calls gets those gathered so far instead of recursing.
        m_countsValid = true;
        m_itemCounts.clear();
        if (auto ds = dataSource()) {
            // A negative answer counts as zero and a huge one is cut to the limit: -3 sections
            // become 0. With no data source there are no sections.
            long sections = std::clamp(ds->numberOfSectionsInCollectionView(*this), 0L, kMaximumSections);
            for (long s = 0; s < sections; ++s)
                m_itemCounts.push_back(
                    std::clamp(ds->collectionViewNumberOfItemsInSection(*this, s), 0L, kMaximumItemsPerSection));
        }
    }
    return long(m_itemCounts.size());
}

long UICollectionView::numberOfItemsInSection(long section)
{
    // The call to numberOfSections also fills m_itemCounts, so it must come before the indexing
    // below.
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_itemCounts[size_t(section)];
}

bool UICollectionView::isValid(const NSIndexPath& indexPath)
{
    return indexPath.item() >= 0 && indexPath.item() < numberOfItemsInSection(indexPath.section());
}

void UICollectionView::ensureLayout()
{
    // Only the size is compared, so scrolling, which moves the origin of the bounds, does not
    // prepare the layout again.
    if (m_layoutValid && m_laidOutSize == bounds().size)
        return;
    // Marked valid before calling out, so a layout that queries the view while preparing does not
    // start a second round, and an invalidation made during these calls stays in force.
    m_layoutValid = true;
    m_laidOutSize = bounds().size;
    numberOfSections();
    m_layout->setCollectionView(sharedAs<UICollectionView>());
    m_layout->prepareLayout();
    setContentSize(m_layout->collectionViewContentSize());
}

std::optional<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& indexPath)
{
    ensureLayout();
    return m_layout->layoutAttributesForItemAtIndexPath(indexPath);
}

void UICollectionView::reloadData()
{
    // Callbacks below may release the last outside owner; this keeps the view alive until the end.
    auto keep = sharedAs<UICollectionView>();
    // The map is emptied first, so code run by the cells' setters does not find cells that are on
    // their way to the pool.
    auto cells = std::exchange(m_visibleCells, {});
    for (auto& [indexPath, cell] : cells) {
        cell->setHighlighted(false);
        enqueue(cell);
    }
    // The delegate is not told. Dropping the press as well means that a finger now down selects
    // nothing on lift.
    m_selected.clear();
    m_pressedItem.reset();
    m_trackedTouch.reset();
    m_countsValid = false;
    m_layoutValid = false;
    tile();
}

void UICollectionView::tile()
{
    // Setting the content size or calling the data source can lead back here. The inner call
    // returns at once, so a query made from such a callback sees the map as filled so far.
    if (m_tiling)
        return;
    m_tiling = true;
    auto keep = sharedAs<UICollectionView>();
    ensureLayout();
    CGRect visible = bounds();
    std::vector<UICollectionViewLayoutAttributes> needed;
    // An empty view needs no items, so every cell goes back to the pool.
    if (visible.size.width > 0 && visible.size.height > 0)
        needed = m_layout->layoutAttributesForElementsInRect(visible);
    // A layout may still place items that the data source no longer has.
    std::erase_if(needed, [this](auto& a) { return !isValid(a.indexPath); });
    std::sort(needed.begin(), needed.end(), [](auto& a, auto& b) { return a.indexPath < b.indexPath; });
    // Leaving cells are pooled before new ones are requested, so that the data source can dequeue
    // them straight away: when a row of three leaves as another row of three enters, the same
    // three cells can serve it.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        bool stays = std::any_of(needed.begin(), needed.end(), [&](auto& a) { return a.indexPath == it->first; });
        if (stays) {
            ++it;
            continue;
        }
        // Copied first, since erasing may drop the last other reference to the cell.
        auto cell = it->second;
        it = m_visibleCells.erase(it);
        cell->setHighlighted(false);
        enqueue(cell);
    }
    auto ds = dataSource();
    for (auto& attributes : needed) {
        auto found = m_visibleCells.find(attributes.indexPath);
        if (found != m_visibleCells.end()) {
            found->second->setFrame(attributes.frame);
            continue;
        }
        std::shared_ptr<UICollectionViewCell> cell;
        if (ds)
            cell = ds->collectionViewCellForItemAtIndexPath(*this, attributes.indexPath);
        // One view cannot stand in two places, so a cell already showing another item is refused
        // and a plain one takes its place.
        bool shownElsewhere = cell
            && std::any_of(m_visibleCells.begin(), m_visibleCells.end(), [&](auto& v) { return v.second == cell; });
        if (!cell || shownElsewhere) {
            qv::logLine(
                "UICollectionView: the data source gave no usable cell for item " + attributes.indexPath.description());
            cell = std::make_shared<UICollectionViewCell>();
        }
        cell->setFrame(attributes.frame);
        // Repeated here because the data source may return a cell it did not dequeue.
        bool selected = std::binary_search(m_selected.begin(), m_selected.end(), attributes.indexPath);
        if (cell->isSelected() != selected)
            cell->setSelected(selected);
        // Recorded before the delegate hears of it, so indexPathForCell already works inside that
        // call.
        m_visibleCells[attributes.indexPath] = cell;
        if (auto d = delegate())
            d->collectionViewWillDisplayCell(*this, *cell, attributes.indexPath);
        // The delegate may have reloaded the view, leaving this cell out of the map or replaced;
        // it must then not become a subview.
        auto again = m_visibleCells.find(attributes.indexPath);
        if (again == m_visibleCells.end() || again->second != cell)
            continue;
        // Index 0 puts cells behind the view's other subviews. Laying out at once gives the cell's
        // contents their frames before tile goes on.
        insertSubviewAtIndex(cell, 0);
        cell->attachSubviews();
        cell->layoutIfNeeded();
    }
    m_tiling = false;
}

void UICollectionView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    tile();
}

void UICollectionView::contentOffsetDidChange()
{
    // With a stale layout the pending layout pass does the tiling instead.
    if (m_layoutValid)
        tile();
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& indexPath)
{
    // Tiling first makes the answer fit the current offset. An item out of view has no cell and
    // gives null.
    tile();
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells()
{
    tile();
    std::vector<std::shared_ptr<UICollectionViewCell>> result;
    for (auto& [indexPath, cell] : m_visibleCells)
        result.push_back(cell);
    return result;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems()
{
    tile();
    std::vector<NSIndexPath> result;
    for (auto& [indexPath, cell] : m_visibleCells)
        result.push_back(indexPath);
    return result;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const UICollectionViewCell* cell)
{
    // Searches without tiling, by address, so a pooled cell gives nullopt.
    for (auto& [indexPath, visible] : m_visibleCells)
        if (visible.get() == cell)
            return indexPath;
    return std::nullopt;
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return std::nullopt;
    ensureLayout();
    // The unit square only narrows the candidates. For x = 99.5 it reaches 100.5 and may bring in
    // an item starting at 100, which the exact test then rejects.
    for (auto& attributes : m_layout->layoutAttributesForElementsInRect(CGRectMake(point.x, point.y, 1, 1)))
        if (CGRectContainsPoint(attributes.frame, point) && isValid(attributes.indexPath))
            return attributes.indexPath;
    return std::nullopt;
}

void UICollectionView::scrollToItemAtIndexPath(
    const NSIndexPath& indexPath, UICollectionViewScrollPosition position, bool animated)
{
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes)
        return;
    CGRect item = attributes->frame;
    CGRect visible = bounds();
    CGFloat y = visible.origin.y;
    // For an item at y 500, 100 high, in a view 400 high: Top gives 500, CenteredVertically 550 -
    // 200 = 350, Bottom 600 - 400 = 200.
    switch (position) {
    case UICollectionViewScrollPosition::Top:
        y = item.origin.y;
        break;
    case UICollectionViewScrollPosition::CenteredVertically:
        y = CGRectGetMidY(item) - visible.size.height / 2;
        break;
    case UICollectionViewScrollPosition::Bottom:
        y = CGRectGetMaxY(item) - visible.size.height;
        break;
    case UICollectionViewScrollPosition::None:
        scrollRectToVisible(item, animated);
        return;
    }
    // Items near either end cannot reach the wanted place, so the offset stops at the limit. The
    // horizontal offset is kept.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    if (y != visible.origin.y)
        setContentOffset({ contentOffset().x, y }, animated);
}

// Selection

void UICollectionView::setItemSelected(const NSIndexPath& indexPath, bool selected)
{
    // One search gives both membership and the insertion point, which keeps the list sorted and
    // free of duplicates.
    auto it = std::lower_bound(m_selected.begin(), m_selected.end(), indexPath);
    bool present = it != m_selected.end() && *it == indexPath;
    if (selected && !present)
        m_selected.insert(it, indexPath);
    else if (!selected && present)
        m_selected.erase(it);
    // An item without a cell is only recorded; its cell takes on the state when tile brings it in.
    auto cell = m_visibleCells.find(indexPath);
    if (cell != m_visibleCells.end())
        cell->second->setSelected(selected);
}

void UICollectionView::selectItemAtIndexPath(
    const std::optional<NSIndexPath>& indexPath, bool animated, UICollectionViewScrollPosition position)
{
    if (!indexPath) {
        // Walks a copy, because setItemSelected erases from m_selected.
        for (auto& selected : std::vector<NSIndexPath>(m_selected))
            setItemSelected(selected, false);
        return;
    }
    if (!isValid(*indexPath))
        return;
    // The target is skipped, so an item already selected is not switched off and on again.
    if (!m_allowsMultipleSelection)
        for (auto& selected : std::vector<NSIndexPath>(m_selected))
            if (selected != *indexPath)
                setItemSelected(selected, false);
    setItemSelected(*indexPath, true);
    if (position != UICollectionViewScrollPosition::None)
        scrollToItemAtIndexPath(*indexPath, position, animated);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& indexPath, bool)
{
    setItemSelected(indexPath, false);
}

void UICollectionView::userTapped(const NSIndexPath& indexPath)
{
    auto keep = sharedAs<UICollectionView>();
    auto d = delegate();
    bool selected = std::binary_search(m_selected.begin(), m_selected.end(), indexPath);
    // A second tap deselects only in multiple mode. In single mode it selects again, and the
    // delegate hears of it again.
    if (m_allowsMultipleSelection && selected) {
        if (d && !d->collectionViewShouldDeselectItemAtIndexPath(*this, indexPath))
            return;
        setItemSelected(indexPath, false);
        if (d)
            d->collectionViewDidDeselectItemAtIndexPath(*this, indexPath);
        return;
    }
    // Asked before anything changes, so a refusal leaves the earlier selection in place.
    if (d && !d->collectionViewShouldSelectItemAtIndexPath(*this, indexPath))
        return;
    if (!m_allowsMultipleSelection) {
        // With A selected and B tapped, the delegate is told of A's deselection first and then of
        // B's selection.
        for (auto& other : std::vector<NSIndexPath>(m_selected)) {
            if (other == indexPath)
                continue;
            setItemSelected(other, false);
            if (d)
                d->collectionViewDidDeselectItemAtIndexPath(*this, other);
        }
    }
    setItemSelected(indexPath, true);
    if (d)
        d->collectionViewDidSelectItemAtIndexPath(*this, indexPath);
}

// Touches reaching the collection view highlight the item under the finger and select it on lift; a drag that
// turns into a scroll cancels them first.

void UICollectionView::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    // One touch is followed at a time. The weak pointer means that a touch which no longer exists
    // does not block the next one.
    if (!m_trackedTouch.expired() || touches.empty() || !m_allowsSelection)
        return;
    auto& touch = touches.front();
    auto indexPath = indexPathForItemAtPoint(touch->locationInView(this));
    if (!indexPath)
        return;
    auto d = delegate();
    m_trackedTouch = touch;
    // A refused highlight still records the press, so a lift over the item goes on to userTapped;
    // the cell stays unlit and endPress then reports no unhighlight.
    if (d && !d->collectionViewShouldHighlightItemAtIndexPath(*this, *indexPath)) {
        m_pressedItem = indexPath;
        return;
    }
    m_pressedItem = indexPath;
    if (auto cell = cellForItemAtIndexPath(*indexPath))
        cell->setHighlighted(true);
    if (d)
        d->collectionViewDidHighlightItemAtIndexPath(*this, *indexPath);
}

// Movement leaves the highlight alone; endPress compares positions on lift.
void UICollectionView::touchesMoved(const UITouchSet&, UIEvent*) { }

void UICollectionView::endPress(bool select)
{
    // The press is taken out before any callback, so ending it twice does nothing.
    auto pressed = std::exchange(m_pressedItem, std::nullopt);
    auto touch = m_trackedTouch.lock();
    m_trackedTouch.reset();
    if (!pressed)
        return;
    auto cell = cellForItemAtIndexPath(*pressed);
    if (cell && cell->isHighlighted()) {
        cell->setHighlighted(false);
        if (auto d = delegate())
            d->collectionViewDidUnhighlightItemAtIndexPath(*this, *pressed);
    }
    // Selects only if the finger lifts over the item it pressed; a lift between items gives
    // nullopt, which never equals the pressed path.
    if (select && touch && indexPathForItemAtPoint(touch->locationInView(this)) == pressed)
        userTapped(*pressed);
}

void UICollectionView::touchesEnded(const UITouchSet& touches, UIEvent*)
{
    // Other fingers lifting do not end the press.
    auto tracked = m_trackedTouch.lock();
    if (tracked && std::find(touches.begin(), touches.end(), tracked) != touches.end())
        endPress(true);
}

void UICollectionView::touchesCancelled(const UITouchSet& touches, UIEvent*)
{
    auto tracked = m_trackedTouch.lock();
    if (tracked && std::find(touches.begin(), touches.end(), tracked) != touches.end())
        endPress(false);
}
