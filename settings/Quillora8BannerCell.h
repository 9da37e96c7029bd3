#pragma once

#include "platform/services/PSTableCell.h"

class UIImageView;

// The header of the list's first group: the bundle's banner picture across the cell.
class Quillora8BannerCell : public PSTableCell {
    QV_OBJECT(Quillora8BannerCell, PSTableCell)
public:
    Quillora8BannerCell() = default;

    bool initWithSpecifier(std::shared_ptr<PSSpecifier> specifier) override;
    void layoutSubviews() override;
    CGFloat preferredHeightForWidth(CGFloat width) override;

    const std::shared_ptr<UIImageView>& bannerView() const { return m_imageView; }

private:
    std::shared_ptr<UIImageView> m_imageView;
};
