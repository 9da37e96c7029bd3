#pragma once

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewLayout.h"
#include "platform/uikit/UIGeometry.h"

#include <optional>
#include <vector>

class UICollectionViewFlowLayout;

enum class UICollectionViewScrollDirection { Vertical = 0, Horizontal = 1 };

// A delegate that sizes and spaces a flow layout's items itself. What it does not answer (nullopt) comes from the
// layout's own properties.
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual std::optional<CGSize> collectionViewLayoutSizeForItemAtIndexPath(
        UICollectionView&, UICollectionViewLayout&, const NSIndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<UIEdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        UICollectionView&, UICollectionViewLayout&, long section)
    {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<CGFloat> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        UICollectionView&, UICollectionViewLayout&, long section)
    {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<CGFloat> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        UICollectionView&, UICollectionViewLayout&, long section)
    {
        (void)section;
        return std::nullopt;
    }
};

// Items in lines across the scroll direction, wrapping when a line is full. A full line spreads its items over the
// whole width (first item at the left inset, last at the right one); the last line of a section keeps the minimum
// spacing from the left. Items are centred across their line.
class UICollectionViewFlowLayout : public UICollectionViewLayout {
    QV_OBJECT(UICollectionViewFlowLayout, UICollectionViewLayout)
public:
    CGSize itemSize() const { return m_itemSize; }
    void setItemSize(CGSize size);
    CGFloat minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(CGFloat spacing);
    CGFloat minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(CGFloat spacing);
    UIEdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(UIEdgeInsets insets);
    UICollectionViewScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(UICollectionViewScrollDirection direction);

    void prepareLayout() override;
    CGSize collectionViewContentSize() const override { return m_contentSize; }
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const NSIndexPath& indexPath) const override;

private:
    CGSize m_itemSize { 50, 50 };
    CGFloat m_minimumLineSpacing { 10 };
    CGFloat m_minimumInteritemSpacing { 10 };
    UIEdgeInsets m_sectionInset {};
    UICollectionViewScrollDirection m_scrollDirection { UICollectionViewScrollDirection::Vertical };
    std::vector<std::vector<CGRect>> m_frames;
    CGSize m_contentSize {};
};
