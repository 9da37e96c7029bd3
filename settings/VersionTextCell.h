#pragma once

#include "platform/services/PSTableCell.h"
#include "settings/OVTVersionQuery.h"

#include <memory>
#include <optional>
#include <string>

class UILabel;

// A spare version cell: its detail text shows the installed version, and it has no image view. The cell takes the
// title-and-value style so it has a detail label to show it in.
class VersionTextCell : public PSTableCell {
    QV_OBJECT(VersionTextCell, PSTableCell)
public:
    VersionTextCell();
    VersionTextCell(UITableViewCellStyle style, std::string reuseIdentifier, std::shared_ptr<PSSpecifier> specifier);

    std::shared_ptr<UIImageView> imageView() const override { return nullptr; }
    const std::shared_ptr<UILabel>& versionLabel() const { return m_versionLabel; }
    const std::shared_ptr<UILabel>& versionTextLabel() const { return m_textLabel; }
    bool isReadingVersion() const { return m_versionQuery.isRunning(); }

    // Shows the version, asked for once on the first layout rather than on every pass, in a colour that reads on
    // the cell's background.
    void layoutSubviews() override;

private:
    std::shared_ptr<UILabel> m_versionLabel;
    std::shared_ptr<UILabel> m_textLabel;
    std::optional<std::string> m_version;
    OVTVersionQuery m_versionQuery;
};
