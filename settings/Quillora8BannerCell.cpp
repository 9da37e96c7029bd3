/*
 * Shows one picture across the cell at a fixed height: bannerHeight feeds both the frame set
 * during layout and the height reported to the table, so the two agree at any width.
 */
#include "settings/Quillora8BannerCell.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"

namespace {

CGFloat bannerHeight()
{
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad ? 384 : 192;
}

} // namespace

bool Quillora8BannerCell::initWithSpecifier(std::shared_ptr<PSSpecifier> specifier)
{
    if (!initWithStyle(UITableViewCellStyle::Default, "headerCell", std::move(specifier)))
        return false;
    m_imageView = std::make_shared<UIImageView>(UIImage::imageWithContentsOfFile(
        "/Library/PreferenceBundles/Quillora8Prefs.bundle/Images/Quillora8Header.png"));
    // The frame follows the cell's width while its height stays fixed, so the picture is
    // stretched, not kept in proportion.
    m_imageView->setContentMode(UIViewContentMode::ScaleToFill);
    m_imageView->setAutoresizesSubviews(false);
    addSubview(m_imageView);
    return true;
}

void Quillora8BannerCell::layoutSubviews()
{
    // The 255.0 keeps the division in floating point; 13 / 255 in integers would give 0.
    setBackgroundColor(UIColor::colorWithRed(13 / 255.0, 88 / 255.0, 157 / 255.0, 1));
    if (m_imageView)
        m_imageView->setFrame(CGRectMake(0, 0, bounds().size.width, bannerHeight()));
}

CGFloat Quillora8BannerCell::preferredHeightForWidth(CGFloat) { return bannerHeight(); }
