/*
 * Keeps a picture view over a table's blank header and enlarges it as the table is pulled down.
 * The frame taken at installation is the base each scroll computes from, so stretching does not
 * accumulate; resizeView replaces its width.
 */
#include "platform/uikit/StretchableTableHeader.h"

#include "platform/uikit/UITableView.h"

#include <cmath>

void StretchableTableHeader::stretchHeaderForTableView(
    const std::shared_ptr<UITableView>& tableView, const std::shared_ptr<UIView>& view)
{
    if (!tableView || !view)
        return;
    m_tableView = tableView;
    m_view = view;
    m_initialFrame = view->frame();
    // The blank view alone reserves the space, so resizing the picture later does not move the
    // rows.
    tableView->setTableHeaderView(std::make_shared<UIView>(m_initialFrame));
    tableView->addSubview(view);
}

void StretchableTableHeader::scrollViewDidScroll(UIScrollView& scrollView)
{
    if (!m_view)
        return;
    const CGFloat pull = -(scrollView.contentOffset().y + scrollView.contentInset().top);
    // The negated comparison also catches NaN, and the height check keeps the division below from
    // dividing by zero.
    if (!(pull > 0) || !std::isfinite(pull) || !(m_initialFrame.size.height > 0)) {
        m_view->setFrame(m_initialFrame);
        return;
    }
    // With a frame of 320 by 160 at the origin, a top inset of 64 and an offset of -104, pull is
    // 40: height 200, width 400, origin (-40, -40).
    const CGFloat height = m_initialFrame.size.height + pull;
    const CGFloat width = m_initialFrame.size.width * height / m_initialFrame.size.height;
    m_view->setFrame(
        CGRectMake(CGRectGetMidX(m_initialFrame) - width / 2, m_initialFrame.origin.y - pull, width, height));
}

void StretchableTableHeader::resizeView()
{
    auto table = m_tableView.lock();
    if (!table || !m_view)
        return;
    // The height stays, and any stretch in progress is dropped until the next scroll.
    m_initialFrame.size.width = table->bounds().size.width;
    m_view->setFrame(m_initialFrame);
}
