/*
 * Stacks background, selected background and content view from back to front at the cell's size,
 * showing the second while either state flag is set. The views are held from the start but join
 * the cell in attachSubviews, which the content getter, the background setters and layout all call
 * and which does nothing for views already in place.
 */
#include "platform/uikit/UICollectionViewCell.h"

UICollectionViewCell::UICollectionViewCell()
    : UICollectionViewCell(CGRectZero)
{
}

UICollectionViewCell::UICollectionViewCell(CGRect frame)
    : UIView(frame)
    , m_contentView(std::make_shared<UIView>(CGRectMake(0, 0, frame.size.width, frame.size.height)))
{
    m_contentView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

UICollectionViewCell::~UICollectionViewCell() = default;

const std::shared_ptr<UIView>& UICollectionViewCell::contentView()
{
    attachSubviews();
    return m_contentView;
}

void UICollectionViewCell::attachSubviews()
{
    // Nothing owns the cell yet, as during construction; a later call attaches the views.
    if (weak_from_this().expired())
        return;
    if (m_backgroundView && m_backgroundView->superview().get() != this)
        insertSubviewAtIndex(m_backgroundView, 0);
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() != this) {
        if (m_backgroundView)
            insertSubviewAboveSubview(m_selectedBackgroundView, m_backgroundView);
        else
            insertSubviewAtIndex(m_selectedBackgroundView, 0);
    }
    if (m_contentView->superview().get() != this) {
        // The content goes above the topmost background present, so the order holds whichever
        // views are missing.
        auto below = m_selectedBackgroundView ? m_selectedBackgroundView : m_backgroundView;
        if (below)
            insertSubviewAboveSubview(m_contentView, below);
        else
            insertSubviewAtIndex(m_contentView, 0);
    }
}

void UICollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    updateSelectionLook();
}

void UICollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateSelectionLook();
}

void UICollectionViewCell::setBackgroundView(std::shared_ptr<UIView> view)
{
    // A view since moved to another parent is left there.
    if (m_backgroundView && m_backgroundView->superview().get() == this)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    setNeedsLayout();
    attachSubviews();
}

void UICollectionViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view)
{
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() == this)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    // Run before attaching, so a view given to a selected cell shows at once and one given to an
    // idle cell starts hidden.
    updateSelectionLook();
    setNeedsLayout();
    attachSubviews();
}

void UICollectionViewCell::prepareForReuse()
{
    // Sets the fields directly, so overrides of the two setters do not run.
    m_highlighted = false;
    m_selected = false;
    updateSelectionLook();
}

void UICollectionViewCell::updateSelectionLook()
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
}

void UICollectionViewCell::layoutSubviews()
{
    attachSubviews();
    CGRect b = bounds();
    m_contentView->setFrame(b);
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);
}
