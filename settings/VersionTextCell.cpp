/*
 * Shows the installed version in the cell's detail label, fetching it asynchronously and laying
 * out again when it arrives.
 */
#include "settings/VersionTextCell.h"

#include "platform/uikit/UILabel.h"
#include "settings/UIColor+Contrast.h"

VersionTextCell::VersionTextCell()
    : PSTableCell(UITableViewCellStyle::Value1, {}, nullptr)
{
}

VersionTextCell::VersionTextCell(
    UITableViewCellStyle style, std::string reuseIdentifier, std::shared_ptr<PSSpecifier> specifier)
    : PSTableCell(style == UITableViewCellStyle::Default ? UITableViewCellStyle::Value1 : style,
        std::move(reuseIdentifier), std::move(specifier))
{
}

void VersionTextCell::layoutSubviews()
{
    // Layout can run again before the answer comes, and the running check prevents a second query.
    if (!m_version && !m_versionQuery.isRunning()) {
        // The weak pointer keeps a pending query from prolonging the cell's life; an answer for a
        // vanished cell is dropped.
        std::weak_ptr<VersionTextCell> weak = sharedAs<VersionTextCell>();
        m_versionQuery.start([weak](const std::string& version) {
            if (auto cell = weak.lock()) {
                cell->m_version = version;
                cell->setNeedsLayout();
            }
        });
    }
    if (auto detail = detailTextLabel()) {
        detail->setText(m_version.value_or(""));
        detail->setTextColor(contrastingTextColor(*this));
    }
    PSTableCell::layoutSubviews();
}
