/*
 * Shows a list of colours as a grid of square swatches and passes the tapped one to a weakly held
 * delegate. The picker is both data source and flow-layout delegate of an inner collection view,
 * which asks it for cells, sizes and gaps. That grid is made once, by create() or else by the
 * first layout, and the setters only reload it when it exists. Swatch size and gaps are answered
 * separately but must agree, or a row would not hold the wanted number of swatches.
 */
#include "settings/CHColorPickerView.h"

#include "platform/graphics/UIColor.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UICollectionViewCell.h"

#include <cmath>

// Set up in two steps because makeGrid needs a shared pointer to the picker, which does not exist
// while the constructor runs.
std::shared_ptr<CHColorPickerView> CHColorPickerView::create(CGRect frame)
{
    auto picker = std::make_shared<CHColorPickerView>(frame);
    picker->doInitialization();
    return picker;
}

CHColorPickerView::CHColorPickerView(CGRect frame)
    : UIView(frame)
{
}

void CHColorPickerView::doInitialization()
{
    // The setters run before the grid exists; they leave resetting it to when it does.
    setColorsPerRow(4);
    m_colorCellPadding = 2.0;
    m_highlightSelection = true;
    m_selectionBorderColor = UIColor::whiteColor();
    makeGrid();
}

// A picker the runtime made by name gets its grid on its first layout.
void CHColorPickerView::makeGrid()
{
    // Every layout comes through here, so an existing grid has to be kept, along with its scroll
    // position.
    if (m_colorView)
        return;
    m_colorView = std::make_shared<UICollectionView>(CGRectZero, std::make_shared<UICollectionViewFlowLayout>());
    m_colorView->registerClassForCellWithReuseIdentifier(UICollectionViewCell::staticClass(), kCellReuseIdentifier);
    m_colorView->setScrollEnabled(true);
    m_colorView->setAlwaysBounceVertical(true);
    m_colorView->setBackgroundColor(UIColor::clearColor());
    m_colorView->setContentInset(UIEdgeInsets { m_colorCellPadding, 0, m_colorCellPadding, 0 });
    auto self = sharedAs<CHColorPickerView>();
    // The cast goes by way of the flow-layout interface, through which this class is a
    // UICollectionViewDelegate.
    m_colorView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(
        std::static_pointer_cast<UICollectionViewDelegateFlowLayout>(self)));
    m_colorView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
    addSubview(m_colorView);
}

void CHColorPickerView::setColors(std::vector<std::shared_ptr<UIColor>> colors)
{
    m_colors = std::move(colors);
    resetColorPicker();
}

void CHColorPickerView::setColorsPerRow(long count)
{
    m_colorsPerRow = count < 1 ? 1 : count;
    resetColorPicker();
}

void CHColorPickerView::setColorCellPadding(CGFloat padding)
{
    // Infinity becomes 0 as well, which keeps the sum of the gaps in swatchSide finite.
    m_colorCellPadding = std::isfinite(padding) && padding > 0 ? padding : 0;
    resetColorPicker();
}

void CHColorPickerView::setHighlightSelection(bool highlight)
{
    m_highlightSelection = highlight;
    resetColorPicker();
}

void CHColorPickerView::setSelectionBorderColor(std::shared_ptr<UIColor> color)
{
    m_selectionBorderColor = std::move(color);
    resetColorPicker();
}

void CHColorPickerView::resetColorPicker()
{
    if (!m_colorView)
        return;
    m_colorView->setContentOffset(CGPointMake(0, 0));
    m_colorView->reloadData();
}

void CHColorPickerView::layoutSubviews()
{
    makeGrid();
    m_colorView->setFrame(bounds());
}

// Takes the gaps off the width, shares out the rest and rounds down. With a width of 320, 4 to a
// row and a padding of 2, the gaps are 6, and 314 / 4 = 78.5 gives 78. The row then takes 4 * 78 +
// 6 = 318; rounding up to 79 would take 322 and no longer fit.
CGFloat CHColorPickerView::swatchSide() const
{
    const long count = std::max<long>(1, m_colorsPerRow);
    const CGFloat gaps = std::trunc(CGFloat(count - 1) * m_colorCellPadding);
    // Until the grid exists, the picker's own width stands in for it.
    CGFloat available = m_colorView ? m_colorView->bounds().size.width : bounds().size.width;
    if (gaps > 0)
        available -= gaps;
    const float side = std::floor(float(available / CGFloat(count)));
    // A width smaller than the gaps gives a negative side: at width 0 the example above yields
    // floor(-6 / 4) = -2, which is returned as 0.
    return std::isfinite(side) && side > 0 ? side : 0;
}

// Both branches write the border, because a reused cell still carries the one from the swatch it
// showed before.
void CHColorPickerView::setColorCell(UICollectionViewCell& cell, bool selected) const
{
    auto layer = cell.contentView()->layer();
    if (selected && m_highlightSelection) {
        layer->setBorderColor(m_selectionBorderColor);
        layer->setBorderWidth(kSelectionBorderWidth);
    } else {
        layer->setBorderColor(nullptr);
        layer->setBorderWidth(0);
    }
}

long CHColorPickerView::collectionViewNumberOfItemsInSection(UICollectionView&, long) { return long(m_colors.size()); }

std::shared_ptr<UICollectionViewCell> CHColorPickerView::collectionViewCellForItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath)
{
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellReuseIdentifier, indexPath);
    if (!cell)
        return nullptr;
    setColorCell(*cell, cell->isSelected());
    // A row outside m_colors still yields a cell, but its background is left as it was.
    if (indexPath.row() >= 0 && size_t(indexPath.row()) < m_colors.size())
        cell->setBackgroundColor(m_colors[size_t(indexPath.row())]);
    return cell;
}

std::optional<CGSize> CHColorPickerView::collectionViewLayoutSizeForItemAtIndexPath(
    UICollectionView&, UICollectionViewLayout&, const NSIndexPath&)
{
    const CGFloat side = swatchSide();
    return CGSizeMake(side, side);
}

std::optional<UIEdgeInsets> CHColorPickerView::collectionViewLayoutInsetForSectionAtIndex(
    UICollectionView&, UICollectionViewLayout&, long)
{
    // With no section margins, swatchSide can share out the full grid width less the gaps.
    return UIEdgeInsets {};
}

std::optional<CGFloat> CHColorPickerView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    UICollectionView&, UICollectionViewLayout&, long)
{
    return m_colorCellPadding;
}

std::optional<CGFloat> CHColorPickerView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    UICollectionView&, UICollectionViewLayout&, long)
{
    // This is the gap that swatchSide subtracts. Were it larger here, say 3 against 2 in the
    // example there, a row would need 321 of 320 points and its last swatch would wrap.
    return m_colorCellPadding;
}

void CHColorPickerView::collectionViewDidHighlightItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath)
{
    // Dims the swatch while it is pressed; the unhighlight call below must put the alpha back to
    // 1.
    if (auto cell = collectionView.cellForItemAtIndexPath(indexPath))
        cell->setAlpha(0.5);
}

void CHColorPickerView::collectionViewDidUnhighlightItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath)
{
    if (auto cell = collectionView.cellForItemAtIndexPath(indexPath))
        cell->setAlpha(1.0);
}

void CHColorPickerView::collectionViewDidSelectItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath)
{
    if (indexPath.row() < 0 || size_t(indexPath.row()) >= m_colors.size())
        return;
    if (auto cell = collectionView.cellForItemAtIndexPath(indexPath))
        setColorCell(*cell, true);
    // Stored before the delegate is told, so selectedColor() already gives the new colour inside
    // the callback.
    m_selectedColor = m_colors[size_t(indexPath.row())];
    if (auto delegate = m_delegate.lock())
        delegate->colorPickerViewDidSelectColor(*this, m_selectedColor);
}

// Only the border goes. m_selectedColor keeps the last chosen colour until another tap or
// setSelectedColor replaces it.
void CHColorPickerView::collectionViewDidDeselectItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath)
{
    if (auto cell = collectionView.cellForItemAtIndexPath(indexPath))
        setColorCell(*cell, false);
}
