/*
 * Breaks each section's items into lines and stores one frame per item, which later queries read
 * without computing again. prepareLayout asks the view for counts and the delegate for sizes and
 * spacing, falls back on the properties set here, and fills m_frames and m_contentSize together.
 * The two attribute lookups read only m_frames, so they reflect the last prepareLayout and find
 * nothing before the first one. Each setter stores its value and invalidates the layout, leaving
 * the old frames in place until prepareLayout runs again.
 */
#include "platform/uikit/UICollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN, infinities and negative numbers become 0. One such value would otherwise spread through the
// running position to every later frame.
CGFloat sane(CGFloat v) { return std::isfinite(v) && v > 0 ? v : 0; }

UIEdgeInsets sane(UIEdgeInsets i) { return { sane(i.top), sane(i.left), sane(i.bottom), sane(i.right) }; }

} // namespace

void UICollectionViewFlowLayout::setItemSize(CGSize size)
{
    // Cleaned before it is stored, so itemSize() can differ from what was passed: a width of -5
    // reads back as 0.
    m_itemSize = { sane(size.width), sane(size.height) };
    invalidateLayout();
}

void UICollectionViewFlowLayout::setMinimumLineSpacing(CGFloat spacing)
{
    m_minimumLineSpacing = sane(spacing);
    invalidateLayout();
}

void UICollectionViewFlowLayout::setMinimumInteritemSpacing(CGFloat spacing)
{
    m_minimumInteritemSpacing = sane(spacing);
    invalidateLayout();
}

void UICollectionViewFlowLayout::setSectionInset(UIEdgeInsets insets)
{
    m_sectionInset = sane(insets);
    invalidateLayout();
}

void UICollectionViewFlowLayout::setScrollDirection(UICollectionViewScrollDirection direction)
{
    m_scrollDirection = direction;
    invalidateLayout();
}

void UICollectionViewFlowLayout::prepareLayout()
{
    // Cleared before the view is checked, so a layout without a view ends up with no items and a
    // zero content size.
    m_frames.clear();
    m_contentSize = {};
    auto view = collectionView();
    if (!view)
        return;
    // Null when the delegate does not implement the flow layout's interface; the properties then
    // apply to every section and item.
    auto delegate = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(view->delegate());
    bool horizontal = m_scrollDirection == UICollectionViewScrollDirection::Horizontal;
    CGSize box = view->bounds().size;
    // Worked out with lines running across (x) and stacking along the scroll direction (y), then turned for a
    // sideways scroll.
    CGFloat across = horizontal ? box.height : box.width;
    auto place = [horizontal](CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
        return horizontal ? CGRectMake(y, x, h, w) : CGRectMake(x, y, w, h);
    };
    CGFloat position = 0;
    long sections = view->numberOfSections();
    for (long s = 0; s < sections; ++s) {
        UIEdgeInsets inset = m_sectionInset;
        CGFloat lineSpacing = m_minimumLineSpacing, interitem = m_minimumInteritemSpacing;
        // The inset and the spacings start from the properties again for each section, so an
        // answer holds for that section alone. An answer of 0 counts as an answer; only nullopt
        // keeps the property.
        if (delegate) {
            if (auto answered = delegate->collectionViewLayoutInsetForSectionAtIndex(*view, *this, s))
                inset = sane(*answered);
            if (auto answered = delegate->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*view, *this, s))
                lineSpacing = sane(*answered);
            if (auto answered = delegate->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*view, *this, s))
                interitem = sane(*answered);
        }
        // leading and trailing lie along the scroll direction, start and end across it. In a
        // sideways scroll the left inset therefore moves position, while the top inset is where
        // each line begins.
        CGFloat leading = horizontal ? inset.left : inset.top, trailing = horizontal ? inset.right : inset.bottom;
        CGFloat start = horizontal ? inset.top : inset.left, end = horizontal ? inset.bottom : inset.right;
        CGFloat room = std::max<CGFloat>(0, across - start - end);
        long count = view->numberOfItemsInSection(s);
        std::vector<CGSize> sizes(static_cast<size_t>(count));
        for (long i = 0; i < count; ++i) {
            CGSize size = m_itemSize;
            if (delegate)
                if (auto answered = delegate->collectionViewLayoutSizeForItemAtIndexPath(*view, *this, { s, i }))
                    size = *answered;
            size = { sane(size.width), sane(size.height) };
            // Swapped for a sideways scroll so that width means "across" in the line breaking
            // below; place() swaps it back.
            sizes[size_t(i)] = horizontal ? CGSize { size.height, size.width } : size;
        }
        position += leading;
        std::vector<CGRect> frames(static_cast<size_t>(count));
        long i = 0;
        bool firstLine = true;
        while (i < count) {
            CGFloat itemsWidth = sizes[size_t(i)].width;
            long j = i + 1;
            // The first item is taken without a test, so one wider than the room still gets a line
            // and i moves on. With room 320, spacing 10 and items 100 wide, the third fits exactly
            // (200 + 20 + 100 = 320) and the fourth does not. The 1e-9 keeps rounding from
            // breaking such an exact fit.
            while (j < count && itemsWidth + CGFloat(j - i) * interitem + sizes[size_t(j)].width <= room + 1e-9) {
                itemsWidth += sizes[size_t(j)].width;
                ++j;
            }
            long inLine = j - i;
            bool lastLine = j >= count;
            CGFloat gap = interitem;
            // Room 320 with three items 90 wide gives a gap of (320 - 270) / 2 = 25 instead of 10,
            // so the last item ends at the far inset. The test for more than one item also avoids
            // dividing by zero.
            if (!lastLine && inLine > 1)
                gap = std::max(interitem, (room - itemsWidth) / CGFloat(inLine - 1));
            CGFloat thickness = 0;
            for (long k = i; k < j; ++k)
                thickness = std::max(thickness, sizes[size_t(k)].height);
            if (!firstLine)
                position += lineSpacing;
            CGFloat x = start;
            for (long k = i; k < j; ++k) {
                CGSize size = sizes[size_t(k)];
                frames[size_t(k)] = place(x, position + (thickness - size.height) / 2, size.width, size.height);
                x += size.width + gap;
            }
            position += thickness;
            firstLine = false;
            i = j;
        }
        // A section without items still adds both of its insets and an empty entry, which keeps
        // the index into m_frames equal to the section number.
        position += trailing;
        m_frames.push_back(std::move(frames));
    }
    // Across the scroll direction the content is as large as the bounds, even when an oversized
    // item reaches past them.
    m_contentSize = horizontal ? CGSize { position, box.height } : CGSize { box.width, position };
}

std::vector<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(
    CGRect rect) const
{
    std::vector<UICollectionViewLayoutAttributes> result;
    // Tests every stored frame, so the cost grows with all items and not just the visible ones.
    for (size_t s = 0; s < m_frames.size(); ++s)
        for (size_t i = 0; i < m_frames[s].size(); ++i)
            if (CGRectIntersectsRect(m_frames[s][i], rect))
                result.push_back({ { long(s), long(i) }, m_frames[s][i] });
    return result;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& indexPath) const
{
    // The section is checked first because the last test uses it to index m_frames.
    if (indexPath.section() < 0 || indexPath.section() >= long(m_frames.size()) || indexPath.item() < 0
        || indexPath.item() >= long(m_frames[size_t(indexPath.section())].size()))
        return std::nullopt;
    return UICollectionViewLayoutAttributes { indexPath,
        m_frames[size_t(indexPath.section())][size_t(indexPath.item())] };
}
