/*
 * Keeps a tile's title and icon shape in step with its ratio object. Both a new ratio and a turn
 * end in refreshViews, which reads everything afresh from the ratio.
 */
#include "editor/tools/clipping/QVRatioMenuItem.h"

#include "editor/tools/clipping/QVRatio.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

void QVRatioMenuItem::setRatio(std::shared_ptr<QVRatio> ratio)
{
    if (ratio == m_ratio)
        return;
    m_ratio = std::move(ratio);
    refreshViews();
}

void QVRatioMenuItem::refreshViews()
{
    setTitle(m_ratio ? m_ratio->description() : std::string());
    const auto& icon = iconView();
    if (!icon)
        return;
    // Taken before the frame changes, so the icon grows or shrinks in place.
    const CGPoint center = icon->center();
    const double r = m_ratio ? m_ratio->ratio() : 0;
    CGSize size = CGSizeMake(kIconSide, kIconSide);
    if (r != 0) {
        // The longer edge stays 50: a 4 : 3 ratio gives 50 x 37.5 in landscape and 37.5 x 50 in
        // portrait.
        size = m_ratio->isLandscape() ? CGSizeMake(kIconSide, kIconSide * r) : CGSizeMake(kIconSide / r, kIconSide);
    } else if (auto image = icon->image()) {
        const CGSize imageSize = image->size();
        const CGFloat longest = std::max(imageSize.width, imageSize.height);
        if (longest > 0)
            size = CGSizeMake(imageSize.width * kIconSide / longest, imageSize.height * kIconSide / longest);
    }
    icon->setFrame(CGRectMake(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height));
}

void QVRatioMenuItem::changeOrientation()
{
    if (m_ratio)
        m_ratio->setIsLandscape(!m_ratio->isLandscape());
    // The weak pointer keeps the animation block from extending the tile's life.
    std::weak_ptr<QVRatioMenuItem> weak = sharedAs<QVRatioMenuItem>();
    UIView::animateWithDuration(0.2, [weak] {
        if (auto tile = weak.lock())
            tile->refreshViews();
    });
}
