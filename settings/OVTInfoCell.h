#pragma once

#include "platform/services/PSTableCell.h"
#include "settings/OVTVersionQuery.h"

#include <memory>

class UILabel;

// A spare version cell for a settings list: "Version:" on the left and the installed version on the right. Made
// with a style it takes the subtitle style, an orange-red title, a dark grey detail and a disclosure indicator.
class OVTInfoCell : public PSTableCell {
    QV_OBJECT(OVTInfoCell, PSTableCell)
public:
    OVTInfoCell() = default;
    OVTInfoCell(UITableViewCellStyle style, std::string reuseIdentifier, std::shared_ptr<PSSpecifier> specifier);

    bool initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier,
        std::shared_ptr<PSSpecifier> specifier) override;
    // Builds the two labels and asks for the version, which shows once it arrives.
    bool initWithSpecifier(std::shared_ptr<PSSpecifier> specifier) override;
    CGFloat preferredHeightForWidth(CGFloat width) override;

    const std::shared_ptr<UILabel>& versionLabel() const { return m_versionLabel; }
    const std::shared_ptr<UILabel>& versionTextLabel() const { return m_textLabel; }
    bool isReadingVersion() const { return m_versionQuery.isRunning(); }

    // The labels stay inside the cell (the version against its right margin) and in a colour that reads on the
    // cell's background.
    void layoutSubviews() override;

private:
    void applyStyleLook();

    std::shared_ptr<UILabel> m_versionLabel;
    std::shared_ptr<UILabel> m_textLabel;
    OVTVersionQuery m_versionQuery;
};
