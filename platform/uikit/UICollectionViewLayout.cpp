/*
 * Passes a layout's invalidation to its collection view while that exists.
 */
#include "platform/uikit/UICollectionViewLayout.h"

#include "platform/uikit/UICollectionView.h"

void UICollectionViewLayout::invalidateLayout()
{
    if (auto view = collectionView())
        view->invalidateLayout();
}
