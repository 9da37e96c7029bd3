#pragma once

#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <string>

class PSSpecifier;

// The settings framework's cell: a table cell that knows its row. Header cells named by a group's
// "headerCellClass" are made by class name through the runtime and set up with initWithSpecifier.
class PSTableCell : public UITableViewCell {
    QV_OBJECT(PSTableCell, UITableViewCell)
public:
    PSTableCell() = default;
    PSTableCell(UITableViewCellStyle style, std::string reuseIdentifier, std::shared_ptr<PSSpecifier> specifier);

    // [initWithStyle:reuseIdentifier:specifier:] on a cell the runtime made: takes the row. The style and the
    // reuse identifier of such a cell are fixed when it is made; answers whether the cell is usable.
    virtual bool initWithStyle(
        UITableViewCellStyle style, const std::string& reuseIdentifier, std::shared_ptr<PSSpecifier> specifier);
    // How a header cell made by class name is set up; the base takes the row with the default style.
    virtual bool initWithSpecifier(std::shared_ptr<PSSpecifier> specifier);
    // The height a header cell asks for at a table width.
    virtual CGFloat preferredHeightForWidth(CGFloat width);

    const std::shared_ptr<PSSpecifier>& specifier() const { return m_specifier; }
    void setSpecifier(std::shared_ptr<PSSpecifier> specifier) { m_specifier = std::move(specifier); }

private:
    std::shared_ptr<PSSpecifier> m_specifier;
};
