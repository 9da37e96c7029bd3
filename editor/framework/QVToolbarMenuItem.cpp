/*
 * Builds a menu tile from an icon view and a label that exist from construction but join the tile
 * later, once a shared pointer owns it. Attaching is therefore retried by the superview hook, the
 * view accessors, the tap setup and the title and icon setters. The tool node is stored on the
 * view itself, while title and icon are kept only in the two subviews.
 */
#include "editor/framework/QVToolbarMenuItem.h"

#include "editor/framework/QVImageEditorTheme.h"
#include "editor/framework/QVImageToolInfo.h"
#include "editor/framework/QVPreferences.h"
#include "editor/framework/UIColor+Quillora8.h"
#include "editor/framework/UIView+QVImageToolInfo.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITapGestureRecognizer.h"

QVToolbarMenuItem::QVToolbarMenuItem()
    : QVToolbarMenuItem(CGRectZero)
{
}

QVToolbarMenuItem::QVToolbarMenuItem(CGRect frame)
    : UIView(frame)
{
    layoutTile(frame.size.width);
}

void QVToolbarMenuItem::layoutTile(CGFloat width)
{
    // Read once per tile, so a colour changed in the settings shows in the next menu built.
    Value preferences = QVPreferences::dictionary();
    auto tint = QVPreferences::colorText(preferences, QVPreferences::kImageTint);
    bool colors = QVPreferences::boolValue(preferences, QVPreferences::kEnableColors);

    // Only the width drives the layout. A width of 70 gives a 50 point icon at (10, 5) and a title
    // from y 60 to 75.
    const CGFloat side = width - 20;
    m_iconView = std::make_shared<UIImageView>(CGRectMake(10, 5, side, side));
    // Needed for the rounded corners to cut the picture, and to hide the parts that aspect fill
    // pushes outside the square.
    m_iconView->setClipsToBounds(true);
    m_iconView->layer()->setCornerRadius(5);
    m_iconView->setContentMode(UIViewContentMode::ScaleAspectFill);

    m_titleLabel = std::make_shared<UILabel>(CGRectMake(0, 5 + side + 5, width, 15));
    m_titleLabel->setBackgroundColor(UIColor::clearColor());
    // With custom colours on and no stored tint, the colour parser gets null; the theme's text
    // colour is used only when custom colours are off.
    m_titleLabel->setTextColor(
        colors ? quilloraColorWithHex(tint ? tint->c_str() : nullptr) : QVImageEditorTheme::sharedToolbarTextColor());
    m_titleLabel->setFont(QVImageEditorTheme::sharedToolbarTextFont());
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
}

void QVToolbarMenuItem::attachSubviews()
{
    // Expired while the constructor runs and for a tile no shared pointer owns. Nothing is added
    // then, and a later call tries again.
    if (weak_from_this().expired())
        return;
    // The superview checks make repeated calls harmless: a subview already in the tile is left in
    // place, and one that was moved elsewhere is added again.
    if (m_iconView->superview().get() != this)
        addSubview(m_iconView);
    if (m_titleLabel->superview().get() != this)
        addSubview(m_titleLabel);
}

void QVToolbarMenuItem::didMoveToSuperview()
{
    UIView::didMoveToSuperview();
    attachSubviews();
}

const std::shared_ptr<UIImageView>& QVToolbarMenuItem::iconView() const
{
    // The cast lets a const getter attach the subviews, so merely asking for the icon view can
    // change the view tree.
    const_cast<QVToolbarMenuItem*>(this)->attachSubviews();
    return m_iconView;
}

const std::shared_ptr<UILabel>& QVToolbarMenuItem::titleLabel() const
{
    const_cast<QVToolbarMenuItem*>(this)->attachSubviews();
    return m_titleLabel;
}

// Each call adds one more recogniser and leaves those added earlier in place.
void QVToolbarMenuItem::addTapTarget(const std::weak_ptr<NSObject>& target, Action action)
{
    attachSubviews();
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget(target, std::move(action));
    addGestureRecognizer(tap);
}

void QVToolbarMenuItem::setToolInfo(std::shared_ptr<QVImageToolInfo> info)
{
    ::setToolInfo(*this, info);
    setTitle(info ? info->title() : std::string());
    // The icon path decides, not whether the node could produce an icon.
    setIconImage(info && info->iconImagePath() ? info->iconImage() : nullptr);
}

// The leading :: picks the free function; without it the name would find this member and not the
// one that takes a view.
std::shared_ptr<QVImageToolInfo> QVToolbarMenuItem::toolInfo() const { return ::toolInfo(*this); }

std::string QVToolbarMenuItem::title() const { return m_titleLabel->text(); }

void QVToolbarMenuItem::setTitle(const std::string& title)
{
    attachSubviews();
    m_titleLabel->setText(title);
}

std::shared_ptr<UIImage> QVToolbarMenuItem::iconImage() const { return m_iconView->image(); }

void QVToolbarMenuItem::setIconImage(std::shared_ptr<UIImage> image)
{
    attachSubviews();
    m_iconView->setImage(std::move(image));
}

void QVToolbarMenuItem::setSelected(bool selected)
{
    // Setting the same state again leaves the background alone, so a new tile told to be
    // unselected keeps whatever background it has.
    if (selected == m_selected)
        return;
    m_selected = selected;
    setBackgroundColor(selected ? QVImageEditorTheme::sharedToolbarSelectedButtonColor() : UIColor::clearColor());
}

void QVToolbarMenuItem::setUserInteractionEnabled(bool enabled)
{
    UIView::setUserInteractionEnabled(enabled);
    setAlpha(enabled ? 1.0 : 0.3);
}
