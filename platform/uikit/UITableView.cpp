/*
 * Stacks sections and rows into running y positions and keeps cells just for the rows that meet
 * the visible area. Changes to heights, data source or header views mark those positions stale;
 * buildGeometry later asks the data source and delegate again and stores the result in m_sections.
 * Layout and scrolling then lead to tile, which recycles cells that left the view before asking
 * for new ones. Touches are mapped back to a row through the same positions and end in userSelect.
 * The binary searches throughout need the row edges, m_selected and the list of needed rows in
 * ascending order.
 */
#include "platform/uikit/UITableView.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITouch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Also the starting height of the views made for titles, before tile gives them their final frame.
constexpr CGFloat kPlainSectionHeight = 22;
constexpr CGFloat kGroupedTitledHeaderHeight = 38;
constexpr CGFloat kGroupedSpacing = 18;
constexpr CGFloat kTitleMargin = 15;
// Lets footerHeightFor find the label again inside a view built by makeTitleView.
constexpr int kTitleLabelTag = 0x7161;

// A height as given by a delegate: usable only when finite and not negative.
std::optional<CGFloat> usable(std::optional<CGFloat> height)
{
    // Heights are summed into running positions, so one NaN or infinity would spoil the positions
    // after it, and a negative height would break the ascending order the row searches need.
    if (height && std::isfinite(*height) && *height >= 0)
        return height;
    return std::nullopt;
}

// A negative count becomes 0, so the loops over it do not run and the cast to size_t for reserve
// cannot wrap to a huge number.
long clampCount(long count, long maximum) { return std::clamp(count, 0L, maximum); }

} // namespace

UITableView::UITableView()
    : UITableView(CGRectZero)
{
}

UITableView::UITableView(CGRect frame, UITableViewStyle style)
    : UIScrollView(frame)
    , m_style(style)
{
    setAlwaysBounceVertical(true);
    UIView::setBackgroundColor(style == UITableViewStyle::Grouped
            ? UIColor::colorWithRed(239.0 / 255, 239.0 / 255, 244.0 / 255, 1)
            : UIColor::whiteColor());
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource)
{
    m_dataSource = dataSource;
    // Cells already shown for rows still in view stay as they are; reloadData is what replaces
    // them.
    m_geometryValid = false;
    setNeedsLayout();
}

std::shared_ptr<UITableViewDelegate> UITableView::delegate() const
{
    // The base class holds the one delegate. A plain scroll view delegate set through the base
    // makes the cast fail, and the table then acts as if it had none.
    return std::dynamic_pointer_cast<UITableViewDelegate>(UIScrollView::delegate());
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate)
{
    UIScrollView::setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(delegate));
    m_geometryValid = false;
    setNeedsLayout();
}

void UITableView::setRowHeight(CGFloat height)
{
    if (!std::isfinite(height) || height < 0)
        return;
    m_rowHeight = height;
    m_geometryValid = false;
    setNeedsLayout();
}

void UITableView::setSectionHeaderHeight(CGFloat height)
{
    if (!std::isfinite(height))
        return;
    // Any negative height is stored as the one automatic value, so headerHeightFor can tell an
    // explicit height by testing for >= 0. An explicit 0 is kept.
    m_sectionHeaderHeight = height < 0 ? kAutomaticDimension : height;
    m_geometryValid = false;
    setNeedsLayout();
}

void UITableView::setSectionFooterHeight(CGFloat height)
{
    if (!std::isfinite(height))
        return;
    m_sectionFooterHeight = height < 0 ? kAutomaticDimension : height;
    m_geometryValid = false;
    setNeedsLayout();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style)
{
    m_separatorStyle = style;
    // Cells in view are restyled in place; those that come into view later get the style in tile.
    for (auto& [indexPath, cell] : m_visibleCells)
        configureSeparator(*cell, indexPath);
}

void UITableView::setSeparatorColor(std::shared_ptr<UIColor> color)
{
    m_separatorColor = std::move(color);
    for (auto& [indexPath, cell] : m_visibleCells)
        configureSeparator(*cell, indexPath);
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view)
{
    // The old view may have been given another parent meanwhile, and must not be pulled out of
    // there. The new view is added by tile, not here.
    if (m_tableHeaderView && m_tableHeaderView->superview().get() == this)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    m_geometryValid = false;
    setNeedsLayout();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view)
{
    if (m_tableFooterView && m_tableFooterView->superview().get() == this)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    m_geometryValid = false;
    setNeedsLayout();
}

// Nothing is redrawn or animated; the flag matters in touchesBegan, where it can block selection.
void UITableView::setEditing(bool editing, bool) { m_editing = editing; }

// Geometry

void UITableView::ensureGeometry()
{
    // Geometry is built on demand, so several setters in a row cost one rebuild.
    if (!m_geometryValid)
        buildGeometry();
}

std::shared_ptr<UIView> UITableView::makeTitleView(const std::string& title, bool header) const
{
    // At least both margins wide (30 points), so the label's width cannot go below 0 while the
    // table has no width yet.
    CGFloat width = std::max<CGFloat>(bounds().size.width, 2 * kTitleMargin);
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, width, kPlainSectionHeight));
    auto label = std::make_shared<UILabel>(CGRectMake(kTitleMargin, 0, width - 2 * kTitleMargin, kPlainSectionHeight));
    label->setTag(kTitleLabelTag);
    label->setText(title);
    label->setBackgroundColor(nullptr);
    // The label follows when tile gives the surrounding view its real width and height.
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (m_style == UITableViewStyle::Plain) {
        view->setBackgroundColor(UIColor::colorWithRed(247.0 / 255, 247.0 / 255, 247.0 / 255, 1));
        label->setFont(UIFont::boldSystemFontOfSize(14));
        label->setTextColor(UIColor::blackColor());
    } else {
        label->setFont(UIFont::systemFontOfSize(header ? 14 : 13));
        label->setTextColor(UIColor::colorWithRed(109.0 / 255, 109.0 / 255, 114.0 / 255, 1));
        // Zero means no line limit, which lets a long footer note wrap to the height
        // footerHeightFor measures.
        label->setNumberOfLines(0);
    }
    view->addSubview(label);
    return view;
}

CGFloat UITableView::headerHeightFor(long section, const std::shared_ptr<UIView>& view, bool titled)
{
    // The first usable answer wins: the delegate's height, then the height set on the table, then
    // one worked out from the view and the style.
    if (auto d = delegate())
        if (auto answered = usable(d->tableViewHeightForHeaderInSection(*this, section)))
            return *answered;
    bool plain = m_style == UITableViewStyle::Plain;
    // In the plain style a section without a header view takes no room, even when a header height
    // is set. The grouped style keeps the space.
    if (m_sectionHeaderHeight >= 0)
        return plain && !view ? 0 : m_sectionHeaderHeight;
    // A view made for a title has just its placeholder height of 22, so its own height counts for
    // nothing here; a delegate's view is taken at its frame height.
    CGFloat own = view && !titled ? view->frame().size.height : 0;
    if (plain)
        return view ? (own > 0 ? own : kPlainSectionHeight) : 0;
    if (titled)
        return kGroupedTitledHeaderHeight;
    return own > 0 ? own : kGroupedSpacing;
}

CGFloat UITableView::footerHeightFor(
    long section, const std::shared_ptr<UIView>& view, const std::optional<std::string>& title)
{
    if (auto d = delegate())
        if (auto answered = usable(d->tableViewHeightForFooterInSection(*this, section)))
            return *answered;
    bool plain = m_style == UITableViewStyle::Plain;
    if (m_sectionFooterHeight >= 0)
        return plain && !view ? 0 : m_sectionFooterHeight;
    // A title is passed in when the view was made from it, so its placeholder height is ignored in
    // favour of the measured text below.
    CGFloat own = view && !title ? view->frame().size.height : 0;
    if (plain)
        return view ? (own > 0 ? own : kPlainSectionHeight) : 0;
    if (title && view) {
        // A footer note wraps: as tall as its lines, with room around them.
        auto label = std::dynamic_pointer_cast<UILabel>(view->viewWithTag(kTitleLabelTag));
        // The same width the label has inside its margins, so lines break here as they will on
        // screen; at least 1 for a very narrow table.
        CGFloat width = std::max<CGFloat>(bounds().size.width - 2 * kTitleMargin, 1);
        CGFloat text = label ? std::ceil(label->sizeThatFits({ width, 10000 }).height) : kPlainSectionHeight;
        // Eight points above and below the text, with a floor of 38: text 17 high gives max(38,
        // 33) = 38, text 34 high gives 50.
        return std::max(kGroupedTitledHeaderHeight, text + 2 * 8);
    }
    return own > 0 ? own : kGroupedSpacing;
}

void UITableView::buildGeometry()
{
    // Set before the callbacks below, so a data source or delegate that asks the table for a count
    // or rect gets the previous geometry instead of starting this build again. A setter called
    // from a callback clears the flag, and the next request rebuilds.
    m_geometryValid = true;
    // Old header and footer views leave the table first, as the delegate may answer different
    // ones; tile adds the new ones.
    for (auto& section : m_sections) {
        for (auto& view : { section.headerView, section.footerView })
            if (view && view->superview().get() == this)
                view->removeFromSuperview();
    }
    auto ds = dataSource();
    auto d = delegate();
    // Filled on the side and swapped in at the end, so callbacks never see a half-built list.
    std::vector<Section> sections;
    long count = ds ? clampCount(ds->numberOfSectionsInTableView(*this), kMaximumSections) : 0;
    // The running position in content coordinates; the sections start below the table's header
    // view.
    CGFloat y = m_tableHeaderView ? std::max<CGFloat>(0, m_tableHeaderView->frame().size.height) : 0;
    for (long s = 0; s < count; ++s) {
        Section section;
        section.top = y;
        auto title = ds->tableViewTitleForHeaderInSection(*this, s);
        section.headerView = d ? d->tableViewViewForHeaderInSection(*this, s) : nullptr;
        // The delegate's view wins over the title, which then goes unused.
        bool titled = !section.headerView && title;
        if (titled)
            section.headerView = makeTitleView(*title, true);
        section.headerHeight = headerHeightFor(s, section.headerView, titled);
        y += section.headerHeight;
        long rows = clampCount(ds->tableViewNumberOfRowsInSection(*this, s), kMaximumRowsPerSection);
        section.rowEdges.reserve(size_t(rows) + 1);
        // One more edge than there are rows: a header of 22 at the top and two rows of 44 give 22,
        // 66, 110. A section without rows still has one edge, so front() and back() are valid, and
        // back() is where the footer starts.
        section.rowEdges.push_back(y);
        for (long r = 0; r < rows; ++r) {
            std::optional<CGFloat> height;
            if (d)
                height = usable(d->tableViewHeightForRowAtIndexPath(*this, { s, r }));
            y += height.value_or(m_rowHeight);
            section.rowEdges.push_back(y);
        }
        auto footerTitle = ds->tableViewTitleForFooterInSection(*this, s);
        section.footerView = d ? d->tableViewViewForFooterInSection(*this, s) : nullptr;
        // Stays empty when the delegate supplied the footer, which tells footerHeightFor to use
        // that view's own height.
        std::optional<std::string> madeTitle;
        if (!section.footerView && footerTitle) {
            section.footerView = makeTitleView(*footerTitle, false);
            madeTitle = footerTitle;
        }
        section.footerHeight = footerHeightFor(s, section.footerView, madeTitle);
        y += section.footerHeight;
        sections.push_back(std::move(section));
    }
    m_sections = std::move(sections);
    m_sectionsBottom = y;
    CGFloat footer = m_tableFooterView ? std::max<CGFloat>(0, m_tableFooterView->frame().size.height) : 0;
    // Comes after m_sections is stored: if the new size moves the offset, contentOffsetDidChange
    // tiles from the new sections.
    setContentSize({ bounds().size.width, y + footer });
}

bool UITableView::isValid(const NSIndexPath& indexPath)
{
    ensureGeometry();
    // The list of edges is one longer than the rows, hence the + 1: with 3 rows and 4 edges, row 2
    // passes (3 < 4) and row 3 fails (4 < 4).
    return indexPath.section() >= 0 && indexPath.section() < long(m_sections.size()) && indexPath.row() >= 0
        && indexPath.row() + 1 < long(m_sections[size_t(indexPath.section())].rowEdges.size());
}

long UITableView::numberOfSections()
{
    ensureGeometry();
    return long(m_sections.size());
}

long UITableView::numberOfRowsInSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return 0;
    return long(m_sections[size_t(section)].rowEdges.size()) - 1;
}

CGRect UITableView::rectForSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return CGRectZero;
    auto& s = m_sections[size_t(section)];
    return CGRectMake(0, s.top, bounds().size.width, s.bottom() - s.top);
}

CGRect UITableView::rectForHeaderInSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return CGRectZero;
    auto& s = m_sections[size_t(section)];
    return CGRectMake(0, s.top, bounds().size.width, s.headerHeight);
}

CGRect UITableView::rectForFooterInSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return CGRectZero;
    auto& s = m_sections[size_t(section)];
    return CGRectMake(0, s.rowEdges.back(), bounds().size.width, s.footerHeight);
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath)
{
    if (!isValid(indexPath))
        return CGRectZero;
    auto& edges = m_sections[size_t(indexPath.section())].rowEdges;
    size_t r = size_t(indexPath.row());
    return CGRectMake(0, edges[r], bounds().size.width, edges[r + 1] - edges[r]);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point)
{
    ensureGeometry();
    // The finite test matters because NaN passes the range comparisons and would make the searches
    // below meaningless.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || point.x < 0 || point.x >= bounds().size.width)
        return std::nullopt;
    // Finds the first section that starts below the point; the one before it holds the point. No
    // section before it means the point lies above them all, for example in the table's header
    // view.
    auto it = std::upper_bound(
        m_sections.begin(), m_sections.end(), point.y, [](CGFloat y, const Section& s) { return y < s.top; });
    if (it == m_sections.begin())
        return std::nullopt;
    --it;
    auto& edges = it->rowEdges;
    // Inside the section but on its header or footer, or in a section without rows.
    if (point.y < edges.front() || point.y >= edges.back())
        return std::nullopt;
    // A point on a shared edge belongs to the lower row: with edges 22, 66, 110 and y = 66 the
    // search stops at index 2, giving row 1. Rows of zero height are passed over the same way.
    auto row = std::upper_bound(edges.begin(), edges.end(), point.y) - edges.begin() - 1;
    return NSIndexPath(long(it - m_sections.begin()), long(row));
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell)
{
    for (auto& [indexPath, visible] : m_visibleCells)
        if (visible.get() == cell)
            return indexPath;
    return std::nullopt;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows()
{
    // Brings the cells up to date first. When called from a callback inside tile this returns at
    // once, and the answer is the cells placed so far.
    tile();
    std::vector<NSIndexPath> result;
    for (auto& [indexPath, cell] : m_visibleCells)
        result.push_back(indexPath);
    return result;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells()
{
    tile();
    std::vector<std::shared_ptr<UITableViewCell>> result;
    for (auto& [indexPath, cell] : m_visibleCells)
        result.push_back(cell);
    return result;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath)
{
    tile();
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(long section)
{
    // These views exist as soon as the geometry is built, so no tiling is needed; the view may not
    // have been added to the table yet.
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return nullptr;
    return m_sections[size_t(section)].headerView;
}

std::shared_ptr<UIView> UITableView::footerViewForSection(long section)
{
    ensureGeometry();
    if (section < 0 || section >= long(m_sections.size()))
        return nullptr;
    return m_sections[size_t(section)].footerView;
}

void UITableView::scrollToRowAtIndexPath(
    const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated)
{
    if (!isValid(indexPath))
        return;
    CGRect row = rectForRowAtIndexPath(indexPath);
    CGRect visible = bounds();
    CGFloat y = visible.origin.y;
    switch (position) {
    case UITableViewScrollPosition::Top:
        y = row.origin.y;
        break;
    case UITableViewScrollPosition::Middle:
        y = CGRectGetMidY(row) - visible.size.height / 2;
        break;
    case UITableViewScrollPosition::Bottom:
        y = CGRectGetMaxY(row) - visible.size.height;
        break;
    case UITableViewScrollPosition::None:
        // Moves as little as possible, and not at all for a row fully in view: with 100 to 500
        // visible, a row from 480 to 524 gives y = 524 - 400 = 124.
        if (row.origin.y < visible.origin.y)
            y = row.origin.y;
        else if (CGRectGetMaxY(row) > CGRectGetMaxY(visible))
            y = CGRectGetMaxY(row) - visible.size.height;
        break;
    }
    // Rows near either end cannot reach the asked position, so the target is held to the range the
    // scroll view allows.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    if (y != visible.origin.y)
        setContentOffset({ contentOffset().x, y }, animated);
}

// Cells

void UITableView::enqueue(const std::shared_ptr<UITableViewCell>& cell)
{
    if (cell->superview().get() == this)
        cell->removeFromSuperview();
    // Without an identifier the cell could not be asked for again, so it is let go.
    if (cell->reuseIdentifier().empty())
        return;
    auto& pool = m_reusePool[cell->reuseIdentifier()];
    // A cell pooled twice could be handed out for two rows at once.
    if (std::find(pool.begin(), pool.end(), cell) == pool.end())
        pool.push_back(cell);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = m_reusePool.find(identifier);
    if (it == m_reusePool.end() || it->second.empty())
        return nullptr;
    // Taken out of the pool before it is handed over, so the next request gets a different cell.
    // The most recently pooled cell goes first.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void UITableView::configureSeparator(UITableViewCell& cell, const NSIndexPath& indexPath) const
{
    bool hidden = m_separatorStyle == UITableViewCellSeparatorStyle::None;
    // Grouped sections end without a line under their last row.
    if (m_style == UITableViewStyle::Grouped && indexPath.section() < long(m_sections.size())
        && indexPath.row() + 2 == long(m_sections[size_t(indexPath.section())].rowEdges.size()))
        hidden = true;
    cell.setSeparatorHidden(hidden);
    // Without a table colour the cell keeps the one it has.
    if (m_separatorColor)
        cell.setSeparatorColor(m_separatorColor);
}

void UITableView::tile()
{
    // The steps below can lead back here, through an offset change or a callback that asks for
    // visible cells. A nested pass would change m_visibleCells under the loops of this one.
    if (m_tiling)
        return;
    m_tiling = true;
    // Holds the table for the whole pass, as a callback may drop the last other reference to it.
    auto keep = sharedAs<UITableView>();
    ensureGeometry();
    CGRect visible = bounds();
    CGFloat width = visible.size.width;
    if (contentSize().width != width)
        setContentSize({ width, contentSize().height });

    if (m_tableHeaderView) {
        m_tableHeaderView->setFrame(CGRectMake(0, 0, width, m_tableHeaderView->frame().size.height));
        if (m_tableHeaderView->superview().get() != this)
            addSubview(m_tableHeaderView);
    }
    if (m_tableFooterView) {
        m_tableFooterView->setFrame(CGRectMake(0, m_sectionsBottom, width, m_tableFooterView->frame().size.height));
        if (m_tableFooterView->superview().get() != this)
            addSubview(m_tableFooterView);
    }
    // Unlike cells, the headers and footers of all sections are placed, in view or not.
    for (auto& section : m_sections) {
        if (section.headerView) {
            section.headerView->setFrame(CGRectMake(0, section.top, width, section.headerHeight));
            if (section.headerView->superview().get() != this)
                addSubview(section.headerView);
        }
        if (section.footerView) {
            section.footerView->setFrame(CGRectMake(0, section.rowEdges.back(), width, section.footerHeight));
            if (section.footerView->superview().get() != this)
                addSubview(section.footerView);
        }
    }

    // The rows that meet the visible area.
    std::vector<NSIndexPath> needed;
    // Half-open on both sides: a row that ends exactly at the top or starts exactly at the bottom
    // is not needed.
    CGFloat top = CGRectGetMinY(visible), bottom = CGRectGetMaxY(visible);
    if (visible.size.height > 0) {
        for (size_t s = 0; s < m_sections.size(); ++s) {
            auto& edges = m_sections[s].rowEdges;
            if (edges.back() <= top || edges.front() >= bottom)
                continue;
            long rows = long(edges.size()) - 1;
            // Starts at the row that holds the top edge: with edges 22, 66, 110, 154 and a visible
            // area from 66 to 120, the search gives index 2, so row 1 is first and row 2 (110 <
            // 120) last. A top above the first edge gives -1, raised to 0.
            long r = std::max<long>(0, long(std::upper_bound(edges.begin(), edges.end(), top) - edges.begin()) - 1);
            for (; r < rows && edges[size_t(r)] < bottom; ++r)
                needed.emplace_back(long(s), r);
        }
    }
    // Cells that left the view are pooled before new ones are asked for, so the data source can
    // dequeue them in this same pass.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (std::binary_search(needed.begin(), needed.end(), it->first)) {
            ++it;
            continue;
        }
        // A copy of the pointer, since erasing the entry drops the map's own reference.
        auto cell = it->second;
        it = m_visibleCells.erase(it);
        cell->setHighlighted(false);
        enqueue(cell);
    }
    auto ds = dataSource();
    for (auto& indexPath : needed) {
        // Looked up anew for each row, because a callback for an earlier one may have changed the
        // geometry.
        CGRect frame = rectForRowAtIndexPath(indexPath);
        auto found = m_visibleCells.find(indexPath);
        if (found != m_visibleCells.end()) {
            // A row that stays in view keeps its cell and just moves; neither the data source nor
            // the delegate is asked.
            found->second->setFrame(frame);
            continue;
        }
        std::shared_ptr<UITableViewCell> cell;
        if (ds)
            cell = ds->tableViewCellForRowAtIndexPath(*this, indexPath);
        // One cell cannot stand in two places; accepting it again would leave two rows pointing at
        // the same view.
        bool shownElsewhere = cell
            && std::any_of(m_visibleCells.begin(), m_visibleCells.end(), [&](auto& v) { return v.second == cell; });
        if (!cell || shownElsewhere) {
            qv::logLine("UITableView: the data source gave no usable cell for row " + indexPath.description());
            cell = std::make_shared<UITableViewCell>();
        }
        cell->setFrame(frame);
        // Selection is kept by row in m_selected, not in the cell, so a recycled cell must be
        // brought in line with its new row.
        bool selected = std::binary_search(m_selected.begin(), m_selected.end(), indexPath);
        if (cell->isSelected() != selected)
            cell->setSelected(selected);
        configureSeparator(*cell, indexPath);
        // Registered before the delegate is told, so that indexPathForCell and similar calls from
        // the callback find it.
        m_visibleCells[indexPath] = cell;
        if (auto d = delegate())
            d->tableViewWillDisplayCell(*this, *cell, indexPath);
        // The delegate may have reloaded the table meanwhile.
        if (m_visibleCells.find(indexPath) == m_visibleCells.end() || m_visibleCells[indexPath] != cell)
            continue;
        // At the back, so section headers and footers stay in front of the rows.
        insertSubviewAtIndex(cell, 0);
        // Laid out right away, so the cell's contents fit its new frame when it first shows.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
    }
    m_tiling = false;
}

void UITableView::reloadData()
{
    auto keep = sharedAs<UITableView>();
    // The map is emptied first and the cells are pooled from the old copy, ready for the data
    // source to dequeue in the tile call below.
    auto cells = std::exchange(m_visibleCells, {});
    for (auto& [indexPath, cell] : cells) {
        cell->setHighlighted(false);
        enqueue(cell);
    }
    m_selected.clear();
    // A finger still down is forgotten too: touchesEnded then finds no tracked touch and selects
    // nothing, as its row may now hold other data.
    m_pressedRow.reset();
    m_trackedTouch.reset();
    // Built outright, without looking at the valid flag, because the data may have changed with no
    // setter called.
    buildGeometry();
    tile();
}

void UITableView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    // The stored width starts at -1, so the first layout counts as a change. Later passes at the
    // same width reuse the geometry.
    if (m_laidOutWidth != bounds().size.width) {
        // Title footers wrap differently at another width.
        m_laidOutWidth = bounds().size.width;
        m_geometryValid = false;
    }
    tile();
}

void UITableView::contentOffsetDidChange()
{
    // The path taken while scrolling. Stale geometry is left to the next layout pass instead of
    // being rebuilt from inside an offset change.
    if (m_geometryValid)
        tile();
}

// Selection

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const
{
    if (m_selected.empty())
        return std::nullopt;
    // The topmost selected row, not the one selected last, since the list is kept in row order.
    return m_selected.front();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const { return m_selected; }

void UITableView::setRowSelected(const NSIndexPath& indexPath, bool selected, bool animated)
{
    // Gives both the membership test and the place to insert, which keeps the list sorted and free
    // of duplicates. Calling again with the same state leaves the list unchanged.
    auto it = std::lower_bound(m_selected.begin(), m_selected.end(), indexPath);
    bool present = it != m_selected.end() && *it == indexPath;
    if (selected && !present)
        m_selected.insert(it, indexPath);
    else if (!selected && present)
        m_selected.erase(it);
    // A row out of view has no cell to update; tile applies the state when it comes back.
    auto cell = m_visibleCells.find(indexPath);
    if (cell != m_visibleCells.end())
        cell->second->setSelected(selected, animated);
}

void UITableView::selectRowAtIndexPath(
    const std::optional<NSIndexPath>& indexPath, bool animated, UITableViewScrollPosition position)
{
    if (!indexPath) {
        // Loops over a copy, because setRowSelected erases from m_selected.
        for (auto& selected : std::vector<NSIndexPath>(m_selected))
            setRowSelected(selected, false, animated);
        return;
    }
    if (!isValid(*indexPath))
        return;
    // The row being selected is skipped, so it is not switched off and on again if it was selected
    // already.
    if (!m_allowsMultipleSelection)
        for (auto& selected : std::vector<NSIndexPath>(m_selected))
            if (selected != *indexPath)
                setRowSelected(selected, false, animated);
    setRowSelected(*indexPath, true, animated);
    if (position != UITableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated)
{
    setRowSelected(indexPath, false, animated);
}

void UITableView::userSelect(const NSIndexPath& tapped)
{
    auto keep = sharedAs<UITableView>();
    auto d = delegate();
    // The delegate may answer a different row from the one tapped, so the answer is range-checked
    // before use.
    std::optional<NSIndexPath> target = d ? d->tableViewWillSelectRowAtIndexPath(*this, tapped) : tapped;
    if (!target || !isValid(*target))
        return;
    bool selected = std::binary_search(m_selected.begin(), m_selected.end(), *target);
    // With multiple selection, a tap on a selected row switches it off and goes no further.
    if (m_allowsMultipleSelection && selected) {
        setRowSelected(*target, false, false);
        if (d)
            d->tableViewDidDeselectRowAtIndexPath(*this, *target);
        return;
    }
    if (!m_allowsMultipleSelection) {
        // Others are deselected, and the delegate told, before the new row is selected. Tapping
        // the row already selected deselects nothing but still sends the did-select call.
        for (auto& other : std::vector<NSIndexPath>(m_selected)) {
            if (other == *target)
                continue;
            setRowSelected(other, false, false);
            if (d)
                d->tableViewDidDeselectRowAtIndexPath(*this, other);
        }
    }
    setRowSelected(*target, true, false);
    if (d)
        d->tableViewDidSelectRowAtIndexPath(*this, *target);
}

// Touches that reach the table (from its cells or its own area) select rows; a drag that turns into a scroll takes
// them back before they end, so it selects nothing.

void UITableView::touchesBegan(const UITouchSet& touches, UIEvent*)
{
    // One touch is followed at a time. The weak reference expires when the touch object is gone,
    // so a touch that never reported its end does not block later ones.
    if (!m_trackedTouch.expired() || touches.empty())
        return;
    if (!m_allowsSelection || (m_editing && !m_allowsSelectionDuringEditing))
        return;
    auto& touch = touches.front();
    auto indexPath = indexPathForRowAtPoint(touch->locationInView(this));
    if (!indexPath)
        return;
    m_trackedTouch = touch;
    m_pressedRow = indexPath;
    auto d = delegate();
    if (d && !d->tableViewShouldHighlightRowAtIndexPath(*this, *indexPath))
        return;
    if (auto cell = cellForRowAtIndexPath(*indexPath))
        cell->setHighlighted(true);
}

// Movement needs no handling, because touchesEnded checks where the finger lifts.
void UITableView::touchesMoved(const UITouchSet&, UIEvent*) { }

void UITableView::touchesEnded(const UITouchSet& touches, UIEvent*)
{
    auto tracked = m_trackedTouch.lock();
    if (!tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end())
        return;
    // The press is cleared before the delegate is called, so a reload or a new touch during the
    // callbacks starts from a clean state.
    auto pressed = std::exchange(m_pressedRow, std::nullopt);
    m_trackedTouch.reset();
    if (!pressed)
        return;
    // Gives no cell if the row is no longer in view; tile has then already taken the highlight
    // off.
    if (auto cell = cellForRowAtIndexPath(*pressed))
        cell->setHighlighted(false);
    // The finger must lift on the row it pressed; sliding to another row, a header or outside the
    // rows selects nothing.
    if (indexPathForRowAtPoint(tracked->locationInView(this)) == pressed)
        userSelect(*pressed);
}

void UITableView::touchesCancelled(const UITouchSet& touches, UIEvent*)
{
    auto tracked = m_trackedTouch.lock();
    if (!tracked || std::find(touches.begin(), touches.end(), tracked) == touches.end())
        return;
    // Takes back the highlight and forgets the press, without reaching userSelect.
    if (m_pressedRow)
        if (auto cell = cellForRowAtIndexPath(*m_pressedRow))
            cell->setHighlighted(false);
    m_pressedRow.reset();
    m_trackedTouch.reset();
}
