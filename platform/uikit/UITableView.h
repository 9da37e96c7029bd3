#pragma once

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIScrollView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UILabel;
class UITableView;
class UITableViewCell;

// The device's numbers.
enum class UITableViewStyle { Plain = 0, Grouped = 1 };
enum class UITableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class UITableViewCellSeparatorStyle { None = 0, SingleLine = 1, SingleLineEtched = 2 };

// Where a table's rows come from. The row count and the cells are required; the rest is optional. A title that is
// not answered (nullopt) means the section has none.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long tableViewNumberOfRowsInSection(UITableView& tableView, long section) = 0;
    // A data source that answers no cell gets an empty default-style cell in its place.
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(
        UITableView& tableView, const NSIndexPath& indexPath)
        = 0;
    virtual long numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, long section)
    {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(UITableView&, long section)
    {
        (void)section;
        return std::nullopt;
    }
};

// What a table asks of and tells its delegate, besides the scroll view's calls. Heights that are not answered
// (nullopt) fall back to the table's own; a header or footer view that is not answered falls back to the title.
class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<CGFloat> tableViewHeightForHeaderInSection(UITableView&, long section)
    {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<CGFloat> tableViewHeightForFooterInSection(UITableView&, long section)
    {
        (void)section;
        return std::nullopt;
    }
    virtual std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView&, long section)
    {
        (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView&, long section)
    {
        (void)section;
        return nullptr;
    }
    // Each time a cell comes into view, after it has its frame and before it shows.
    virtual void tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath& indexPath)
    {
        (void)cell;
        (void)indexPath;
    }
    virtual bool tableViewShouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }
    // The row a tap selects: the tapped one by default, another, or none (nullopt) to refuse.
    virtual std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
    {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) { (void)indexPath; }
    virtual void tableViewDidDeselectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) { (void)indexPath; }
};

// A vertical list of rows in sections, plain or grouped. Only the rows in view have cells; cells that leave the
// view wait in a pool by reuse identifier for dequeueReusableCellWithIdentifier. A tap on a row (not a drag)
// selects it and tells the delegate; selecting or deselecting by code tells no one.
class UITableView : public UIScrollView {
    QV_OBJECT(UITableView, UIScrollView)
public:
    static constexpr CGFloat kDefaultRowHeight = 44;
    // A section height of this value is worked out from the style and the section's title or view.
    static constexpr CGFloat kAutomaticDimension = -1;
    // Data sources that answer absurd counts are cut to these.
    static constexpr long kMaximumSections = 100000;
    static constexpr long kMaximumRowsPerSection = 1000000;

    UITableView();
    explicit UITableView(CGRect frame, UITableViewStyle style = UITableViewStyle::Plain);
    ~UITableView() override;

    UITableViewStyle style() const { return m_style; }

    // Both held weakly.
    std::shared_ptr<UITableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource);
    std::shared_ptr<UITableViewDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);
    void setDelegate(std::nullptr_t) { UIScrollView::setDelegate(nullptr); }

    CGFloat rowHeight() const { return m_rowHeight; }
    void setRowHeight(CGFloat height);
    CGFloat sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(CGFloat height);
    CGFloat sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(CGFloat height);

    UITableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    std::shared_ptr<UIColor> separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(std::shared_ptr<UIColor> color);

    // Views above the first section and below the last; they scroll with the rows.
    const std::shared_ptr<UIView>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<UIView> view);

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool value) { m_allowsSelection = value; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool value) { m_allowsSelectionDuringEditing = value; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool value) { m_allowsMultipleSelection = value; }

    // Reads the data again: every cell goes back to the pool and the selection is cleared.
    void reloadData();

    long numberOfSections();
    // 0 for a section out of range.
    long numberOfRowsInSection(long section);
    // CGRectZero for rows and sections out of range. Content coordinates.
    CGRect rectForSection(long section);
    CGRect rectForHeaderInSection(long section);
    CGRect rectForFooterInSection(long section);
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell);
    // In row order.
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    // The row's cell while it is in view, else none.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    // The section's header or footer view (the delegate's or the one made for its title), if any.
    std::shared_ptr<UIView> headerViewForSection(long section);
    std::shared_ptr<UIView> footerViewForSection(long section);
    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated);

    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    std::optional<NSIndexPath> indexPathForSelectedRow() const;
    // In row order.
    std::vector<NSIndexPath> indexPathsForSelectedRows() const;
    // nullopt deselects every row. Rows out of range are ignored.
    void selectRowAtIndexPath(
        const std::optional<NSIndexPath>& indexPath, bool animated, UITableViewScrollPosition position);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

protected:
    void contentOffsetDidChange() override;

private:
    struct Section {
        CGFloat top { 0 };
        CGFloat headerHeight { 0 };
        // Row tops, with the end of the last row appended.
        std::vector<CGFloat> rowEdges;
        CGFloat footerHeight { 0 };
        std::shared_ptr<UIView> headerView;
        std::shared_ptr<UIView> footerView;
        CGFloat bottom() const { return (rowEdges.empty() ? top + headerHeight : rowEdges.back()) + footerHeight; }
    };

    void ensureGeometry();
    void buildGeometry();
    void tile();
    bool isValid(const NSIndexPath& indexPath);
    void enqueue(const std::shared_ptr<UITableViewCell>& cell);
    void configureSeparator(UITableViewCell& cell, const NSIndexPath& indexPath) const;
    std::shared_ptr<UIView> makeTitleView(const std::string& title, bool header) const;
    CGFloat headerHeightFor(long section, const std::shared_ptr<UIView>& view, bool titled);
    CGFloat footerHeightFor(long section, const std::shared_ptr<UIView>& view, const std::optional<std::string>& title);
    void userSelect(const NSIndexPath& indexPath);
    void setRowSelected(const NSIndexPath& indexPath, bool selected, bool animated);

    UITableViewStyle m_style { UITableViewStyle::Plain };
    std::weak_ptr<UITableViewDataSource> m_dataSource;
    std::vector<Section> m_sections;
    // Where the footer view starts: the end of the last section.
    CGFloat m_sectionsBottom { 0 };
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> m_visibleCells;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> m_reusePool;
    std::vector<NSIndexPath> m_selected;
    std::shared_ptr<UIView> m_tableHeaderView;
    std::shared_ptr<UIView> m_tableFooterView;
    std::shared_ptr<UIColor> m_separatorColor;
    std::weak_ptr<UITouch> m_trackedTouch;
    std::optional<NSIndexPath> m_pressedRow;
    CGFloat m_rowHeight { kDefaultRowHeight };
    CGFloat m_sectionHeaderHeight { kAutomaticDimension };
    CGFloat m_sectionFooterHeight { kAutomaticDimension };
    CGFloat m_laidOutWidth { -1 };
    UITableViewCellSeparatorStyle m_separatorStyle { UITableViewCellSeparatorStyle::SingleLine };
    bool m_geometryValid { false };
    bool m_tiling { false };
    bool m_editing { false };
    bool m_allowsSelection { true };
    bool m_allowsSelectionDuringEditing { false };
    bool m_allowsMultipleSelection { false };
};
