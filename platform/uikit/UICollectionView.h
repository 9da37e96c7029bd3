#pragma once

#include "platform/runtime/ObjCClass.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UICollectionViewLayout.h"
#include "platform/uikit/UIScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UICollectionView;
class UICollectionViewCell;

enum class UICollectionViewScrollPosition { None, Top, CenteredVertically, Bottom };

// Where a collection view's items come from.
class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual long collectionViewNumberOfItemsInSection(UICollectionView& collectionView, long section) = 0;
    // Usually a dequeued cell. A data source that answers none gets an empty cell in its place.
    virtual std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        UICollectionView& collectionView, const NSIndexPath& indexPath)
        = 0;
    virtual long numberOfSectionsInCollectionView(UICollectionView&) { return 1; }
};

// What a collection view asks of and tells its delegate, besides the scroll view's calls.
class UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void collectionViewDidHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) { }
    virtual void collectionViewDidUnhighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) { }
    virtual bool collectionViewShouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { }
    virtual bool collectionViewShouldDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void collectionViewDidDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { }
    virtual void collectionViewWillDisplayCell(UICollectionView&, UICollectionViewCell& cell, const NSIndexPath&)
    {
        (void)cell;
    }
};

// A scrolling grid of items placed by a layout. Only items in view have cells; cells come from classes or
// factories registered under reuse identifiers and return to a pool when they leave the view. A tap on an item
// (not a drag) highlights it while the finger is down and selects it on lift.
class UICollectionView : public UIScrollView {
    QV_OBJECT(UICollectionView, UIScrollView)
public:
    static constexpr long kMaximumSections = 100000;
    static constexpr long kMaximumItemsPerSection = 1000000;
    using CellFactory = std::function<std::shared_ptr<UICollectionViewCell>()>;

    UICollectionView();
    // A null layout gets a flow layout.
    UICollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout);
    ~UICollectionView() override;

    const std::shared_ptr<UICollectionViewLayout>& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout);

    // Both held weakly.
    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& dataSource);
    std::shared_ptr<UICollectionViewDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& delegate);
    void setDelegate(std::nullptr_t) { UIScrollView::setDelegate(nullptr); }

    // A runtime class (a UICollectionViewCell or a subclass) or a factory per reuse identifier.
    void registerClassForCellWithReuseIdentifier(Class cellClass, const std::string& identifier);
    void registerCellFactory(const std::string& identifier, CellFactory factory);
    // A pooled cell or a new one of the registered kind, already carrying the item's selection state. An identifier
    // registered for nothing gives a plain cell (and a log line) rather than failing.
    std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(
        const std::string& identifier, const NSIndexPath& indexPath);

    void reloadData();
    long numberOfSections();
    long numberOfItemsInSection(long section);

    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& indexPath);
    // In index-path order.
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleItems();
    std::optional<NSIndexPath> indexPathForCell(const UICollectionViewCell* cell);
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point);
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath);
    void scrollToItemAtIndexPath(const NSIndexPath& indexPath, UICollectionViewScrollPosition position, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool value) { m_allowsSelection = value; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool value) { m_allowsMultipleSelection = value; }
    std::vector<NSIndexPath> indexPathsForSelectedItems() const { return m_selected; }
    // By code: the delegate hears nothing. Items out of range are ignored.
    void selectItemAtIndexPath(
        const std::optional<NSIndexPath>& indexPath, bool animated, UICollectionViewScrollPosition position);
    void deselectItemAtIndexPath(const NSIndexPath& indexPath, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    // For layouts: marks the placement stale.
    void invalidateLayout();

protected:
    void contentOffsetDidChange() override;

private:
    void ensureLayout();
    void tile();
    bool isValid(const NSIndexPath& indexPath);
    void enqueue(const std::shared_ptr<UICollectionViewCell>& cell);
    void setItemSelected(const NSIndexPath& indexPath, bool selected);
    void userTapped(const NSIndexPath& indexPath);
    void endPress(bool select);

    std::shared_ptr<UICollectionViewLayout> m_layout;
    std::weak_ptr<UICollectionViewDataSource> m_dataSource;
    std::vector<long> m_itemCounts;
    std::map<std::string, CellFactory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<UICollectionViewCell>>> m_reusePool;
    std::map<NSIndexPath, std::shared_ptr<UICollectionViewCell>> m_visibleCells;
    std::vector<NSIndexPath> m_selected;
    std::weak_ptr<UITouch> m_trackedTouch;
    std::optional<NSIndexPath> m_pressedItem;
    CGSize m_laidOutSize { -1, -1 };
    bool m_countsValid { false };
    bool m_layoutValid { false };
    bool m_tiling { false };
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
};
