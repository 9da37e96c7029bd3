/*
 * Builds a table cell in one of two forms: a styled subtitle cell, or a version cell with two
 * labels of its own. In the second form initWithSpecifier adds the labels and starts a query whose
 * answer fills the right one later. layoutSubviews then places both, and it copes with either
 * label being absent, as in the styled form.
 */
#include "settings/OVTInfoCell.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/text/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "settings/UIColor+Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

std::shared_ptr<UILabel> versionCellLabel(CGRect frame, const std::string& text, bool bold)
{
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    // The device's faces where this one has them, else the system face of the same weight.
    auto font = UIFont::fontWithName(bold ? "HelveticaNeue-Bold" : "HelveticaNeue-Light", 17);
    label->setFont(font ? font : bold ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignment::Center);
    // Shrinks the frame to the text, so the widths passed in are only starting values;
    // layoutSubviews works from the fitted size.
    label->sizeToFit();
    return label;
}

} // namespace

// The style argument is ignored here and Subtitle used, whereas initWithStyle passes on the style
// it is given.
OVTInfoCell::OVTInfoCell(UITableViewCellStyle, std::string reuseIdentifier, std::shared_ptr<PSSpecifier> specifier)
    : PSTableCell(UITableViewCellStyle::Subtitle, std::move(reuseIdentifier), std::move(specifier))
{
    applyStyleLook();
}

bool OVTInfoCell::initWithStyle(
    UITableViewCellStyle style, const std::string& reuseIdentifier, std::shared_ptr<PSSpecifier> specifier)
{
    if (!PSTableCell::initWithStyle(style, reuseIdentifier, std::move(specifier)))
        return false;
    applyStyleLook();
    return true;
}

void OVTInfoCell::applyStyleLook()
{
    // Both labels are tested because not every cell style has a detail label.
    if (auto title = textLabel())
        title->setTextColor(UIColor::colorWithRed(1, 69 / 255.0, 0, 1));
    if (auto detail = detailTextLabel())
        detail->setTextColor(UIColor::darkGrayColor());
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
}

bool OVTInfoCell::initWithSpecifier(std::shared_ptr<PSSpecifier> specifier)
{
    if (!PSTableCell::initWithStyle(UITableViewCellStyle::Default, "versionCell", std::move(specifier)))
        return false;
    m_versionLabel = versionCellLabel(CGRectMake(kMargin, 12, 60, 20.5), "Version:", true);
    addSubview(m_versionLabel);
    m_textLabel = versionCellLabel(CGRectMake(bounds().size.width - kMargin, 12, 100, 21), "", false);
    addSubview(m_textLabel);
    // The cell owns the query, so a strong capture could keep the cell alive through its own
    // callback.
    std::weak_ptr<OVTInfoCell> weak = sharedAs<OVTInfoCell>();
    m_versionQuery.start([weak](const std::string& version) {
        auto cell = weak.lock();
        if (!cell || !cell->m_textLabel)
            return;
        cell->m_textLabel->setText(version);
        cell->m_textLabel->sizeToFit();
        // The new text has a new width, and the label's left edge depends on it, so it must be
        // placed again.
        cell->setNeedsLayout();
    });
    return true;
}

CGFloat OVTInfoCell::preferredHeightForWidth(CGFloat) { return 44; }

void OVTInfoCell::layoutSubviews()
{
    PSTableCell::layoutSubviews();
    const CGRect b = bounds();
    // Worked out at each layout, so the ink follows a changed background.
    auto ink = contrastingTextColor(*this);
    if (m_versionLabel) {
        CGRect f = m_versionLabel->frame();
        // Rounded to whole points: a label 21 high in a cell 44 high starts at 12, not 11.5.
        f.origin = CGPointMake(kMargin, std::round((b.size.height - f.size.height) / 2));
        m_versionLabel->setFrame(f);
        m_versionLabel->setTextColor(ink);
    }
    if (m_textLabel) {
        CGRect f = m_textLabel->frame();
        // The left label has to be placed first, since the room for the version starts 8 points
        // after its right edge.
        const CGFloat left = m_versionLabel ? CGRectGetMaxX(m_versionLabel->frame()) + 8 : kMargin;
        // A long version is narrowed to the room left, and the lower bound of 0 keeps a very
        // narrow cell from giving a negative width.
        f.size.width = std::min(f.size.width, std::max<CGFloat>(0, b.size.width - kMargin - left));
        f.origin = CGPointMake(b.size.width - kMargin - f.size.width, std::round((b.size.height - f.size.height) / 2));
        m_textLabel->setFrame(f);
        m_textLabel->setTextColor(ink);
    }
}
