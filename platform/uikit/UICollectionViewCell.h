#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class UICollectionView;

// One item of a collection view: a content view for the caller's subviews over optional backgrounds, the second
// of which shows while the item is selected or highlighted.
class UICollectionViewCell : public UIView {
    QV_OBJECT(UICollectionViewCell, UIView)
public:
    UICollectionViewCell();
    explicit UICollectionViewCell(CGRect frame);
    ~UICollectionViewCell() override;

    // Add subviews here rather than to the cell.
    const std::shared_ptr<UIView>& contentView();
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

    const std::shared_ptr<UIView>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<UIView> view);

    // Before a dequeued cell is handed out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;

private:
    friend class UICollectionView;
    // Subviews need the cell's own shared pointer, so they join on first use rather than in the constructor.
    void attachSubviews();
    void updateSelectionLook();

    std::string m_reuseIdentifier;
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<UIView> m_backgroundView;
    std::shared_ptr<UIView> m_selectedBackgroundView;
    bool m_selected { false };
    bool m_highlighted { false };
};
