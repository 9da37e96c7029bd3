#pragma once

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <vector>

class CHColorPickerView;
class UICollectionViewCell;

class CHColorPickerViewDelegate {
public:
    virtual ~CHColorPickerViewDelegate() = default;
    virtual void colorPickerViewDidSelectColor(CHColorPickerView&, const std::shared_ptr<UIColor>& color)
    {
        (void)color;
    }
};

// A grid of colour swatches, `colorsPerRow` square swatches to a row with `colorCellPadding` points between them,
// scrolling when there are more rows than fit. A tap chooses a swatch: it gets a border (when highlightSelection is
// on) and the delegate hears of its colour. Every setter of the grid's look stores its value and starts the grid
// afresh from the top, also while the grid is still being made.
class CHColorPickerView : public UIView, public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
    QV_OBJECT(CHColorPickerView, UIView)
public:
    static constexpr const char* kCellReuseIdentifier = "CHColorPickerViewColorCellReuseIdentifier";
    static constexpr CGFloat kSelectionBorderWidth = 5;

    static std::shared_ptr<CHColorPickerView> create(CGRect frame = CGRectZero);
    CHColorPickerView() = default;
    explicit CHColorPickerView(CGRect frame);

    std::shared_ptr<CHColorPickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<CHColorPickerViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::vector<std::shared_ptr<UIColor>>& colors() const { return m_colors; }
    void setColors(std::vector<std::shared_ptr<UIColor>> colors);
    const std::shared_ptr<UIColor>& selectedColor() const { return m_selectedColor; }
    void setSelectedColor(std::shared_ptr<UIColor> color) { m_selectedColor = std::move(color); }
    const std::shared_ptr<UICollectionView>& colorView() const { return m_colorView; }
    long colorsPerRow() const { return m_colorsPerRow; }
    // Below 1 stores 1.
    void setColorsPerRow(long count);
    CGFloat colorCellPadding() const { return m_colorCellPadding; }
    // Negative (or not a number) stores 0.
    void setColorCellPadding(CGFloat padding);
    bool highlightSelection() const { return m_highlightSelection; }
    void setHighlightSelection(bool highlight);
    const std::shared_ptr<UIColor>& selectionBorderColor() const { return m_selectionBorderColor; }
    void setSelectionBorderColor(std::shared_ptr<UIColor> color);

    void resetColorPicker();
    void setColorCell(UICollectionViewCell& cell, bool selected) const;
    // The side of a swatch for the grid's width: never negative, whatever the width, count and gap.
    CGFloat swatchSide() const;

    void layoutSubviews() override;

    long collectionViewNumberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    std::optional<CGSize> collectionViewLayoutSizeForItemAtIndexPath(
        UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) override;
    std::optional<UIEdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        UICollectionView&, UICollectionViewLayout&, long section) override;
    std::optional<CGFloat> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        UICollectionView&, UICollectionViewLayout&, long section) override;
    std::optional<CGFloat> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        UICollectionView&, UICollectionViewLayout&, long section) override;
    void collectionViewDidHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void collectionViewDidUnhighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void collectionViewDidDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;

private:
    void doInitialization();
    void makeGrid();

    std::weak_ptr<CHColorPickerViewDelegate> m_delegate;
    std::vector<std::shared_ptr<UIColor>> m_colors;
    std::shared_ptr<UIColor> m_selectedColor;
    std::shared_ptr<UICollectionView> m_colorView;
    long m_colorsPerRow { 4 };
    CGFloat m_colorCellPadding { 2 };
    bool m_highlightSelection { true };
    std::shared_ptr<UIColor> m_selectionBorderColor { UIColor::whiteColor() };
};
