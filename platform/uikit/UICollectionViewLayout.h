#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"
#include "platform/uikit/NSIndexPath.h"

#include <memory>
#include <optional>
#include <vector>

class UICollectionView;

// Where one item stands, in the collection view's content coordinates.
struct UICollectionViewLayoutAttributes {
    NSIndexPath indexPath;
    CGRect frame {};
};

// Places the items of a collection view. The collection view calls prepareLayout whenever its data or its width
// changed, then asks for the content size and for the items in the visible area.
class UICollectionViewLayout : public NSObject {
    QV_OBJECT(UICollectionViewLayout, NSObject)
public:
    std::shared_ptr<UICollectionView> collectionView() const { return m_collectionView.lock(); }

    virtual void prepareLayout() { }
    virtual CGSize collectionViewContentSize() const { return {}; }
    // In index-path order.
    virtual std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const
    {
        (void)rect;
        return {};
    }
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const NSIndexPath& indexPath) const
    {
        (void)indexPath;
        return std::nullopt;
    }
    // Asks the collection view for a fresh prepareLayout before its next layout.
    void invalidateLayout();

    // Set by the collection view that uses the layout.
    void setCollectionView(const std::weak_ptr<UICollectionView>& collectionView) { m_collectionView = collectionView; }

private:
    std::weak_ptr<UICollectionView> m_collectionView;
};
