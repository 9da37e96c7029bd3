/*
 * Stores the row a settings cell stands for, taken either by the constructor or by the init calls,
 * where initWithSpecifier goes through the virtual initWithStyle, so an override of that one
 * serves both.
 */
#include "platform/services/PSTableCell.h"

#include "platform/services/PSSpecifier.h"

PSTableCell::PSTableCell(
    UITableViewCellStyle style, std::string reuseIdentifier, std::shared_ptr<PSSpecifier> specifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
    , m_specifier(std::move(specifier))
{
}

bool PSTableCell::initWithStyle(UITableViewCellStyle, const std::string&, std::shared_ptr<PSSpecifier> specifier)
{
    m_specifier = std::move(specifier);
    return true;
}

bool PSTableCell::initWithSpecifier(std::shared_ptr<PSSpecifier> specifier)
{
    return initWithStyle(UITableViewCellStyle::Default, {}, std::move(specifier));
}

CGFloat PSTableCell::preferredHeightForWidth(CGFloat) { return kDefaultHeight; }
