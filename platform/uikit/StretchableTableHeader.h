#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/runtime/NSObject.h"

#include <memory>

class UIScrollView;
class UITableView;
class UIView;

// A picture header for a table that stretches while the table is pulled down past its top. Installing it gives the
// table a blank header view of the view's size (so the rows start below it) and lays the view over that space.
// The stretching needs its owner to keep the component and pass on the table's scrolls; a component that is not
// kept still installs the header, which then simply scrolls with the rows.
class StretchableTableHeader : public NSObject {
    QV_OBJECT(StretchableTableHeader, NSObject)
public:
    void stretchHeaderForTableView(const std::shared_ptr<UITableView>& tableView, const std::shared_ptr<UIView>& view);

    // While the table is pulled down past its top the header grows to fill the gap, widening about its centre to
    // keep its proportions; back at the top it has its own size again.
    void scrollViewDidScroll(UIScrollView& scrollView);
    // After the table's width changed: the header takes the new width at its own height.
    void resizeView();

    std::shared_ptr<UITableView> tableView() const { return m_tableView.lock(); }
    const std::shared_ptr<UIView>& view() const { return m_view; }

private:
    std::weak_ptr<UITableView> m_tableView;
    std::shared_ptr<UIView> m_view;
    CGRect m_initialFrame {};
};
